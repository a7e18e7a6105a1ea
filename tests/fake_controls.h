#pragma once

#include "controls.h"

#include <array>
#include <string>
#include <vector>

// Controls kept in memory, behaving as the real ones do: a set text is kept whole and lines stay
// in the order added. Every call except the separator query is logged, to check the order.
class FakeControls : public Controls {
public:
    std::array<std::string, 3> texts;
    std::array<bool, 3> locked{false, false, true};
    std::vector<std::string> lines;
    std::string separator = ".";
    mutable std::vector<std::string> calls;

    std::string Text(int text2Index) const override
    {
        calls.push_back("Text(" + std::to_string(text2Index) + ")");
        return texts.at(text2Index);
    }
    void SetText(int text2Index, const std::string &text) override
    {
        calls.push_back("SetText(" + std::to_string(text2Index) + ", \"" + text + "\")");
        texts.at(text2Index) = text;
    }
    void SetLocked(int text2Index, bool isLocked) override
    {
        calls.push_back("SetLocked(" + std::to_string(text2Index) + ", " +
                        (isLocked ? "true" : "false") + ")");
        locked.at(text2Index) = isLocked;
    }
    void Clear() override
    {
        calls.push_back("Clear()");
        lines.clear();
    }
    void AddItem(const std::string &line) override
    {
        calls.push_back("AddItem(\"" + line + "\")");
        lines.push_back(line);
    }
    std::string DecimalSeparator() const override { return separator; }
};
