#pragma once

#include <string>

// What the form needs of its window: the text boxes Text2(0..2) and the result list List1(0).
// Each front end implements it on its real controls; the tests implement it in memory.
class Controls {
public:
    virtual ~Controls() = default;

    // Text2(index): the whole text the box holds now, including what the user typed.
    virtual std::string Text(int text2Index) const = 0;
    // Replaces the whole text; a program-set text is kept whole, beyond the typing limit.
    virtual void SetText(int text2Index, const std::string &text) = 0;
    // Locked: the user can select and copy but not change the text.
    virtual void SetLocked(int text2Index, bool locked) = 0;

    // List1(0): removes every line / appends one line after the last.
    virtual void Clear() = 0;
    virtual void AddItem(const std::string &line) = 0;

    // The decimal separator of the user's locale, asked afresh at every use.
    virtual std::string DecimalSeparator() const = 0;
};
