#pragma once

#include "cases.h"
#include "rules.h"

#include <string>
#include <vector>

namespace cases {

// What a front end's test does on its real window, as a user would. The driver starts the
// window with the case's decimal separator in force.
class Driver {
public:
    virtual ~Driver() = default;

    virtual void Type(const layout::Control &field, const std::string &text) = 0;
    virtual void TypeAt(const layout::Control &field, int cursor, const std::string &text) = 0;
    virtual void Erase(const layout::Control &field) = 0;
    virtual void Paste(const layout::Control &field, int cursor, const std::string &text) = 0;
    virtual void Press(const layout::Control &button) = 0;
    virtual void Enter(const layout::Control &focused, bool keypad) = 0;

    virtual Fields ShownFields() = 0;
    virtual std::vector<std::string> ShownLines() = 0;
    // Every message shown since the last call, in order; each was closed as a user does.
    virtual std::vector<std::string> TakeMessages() = 0;
    virtual std::string FocusedName() = 0; // rules::Name of the focused control, or ""
};

inline std::string Joined(const auto &texts)
{
    std::string joined = "[";
    for (const auto &text : texts)
        joined.append(joined.size() > 1 ? ", \"" : "\"").append(text).append("\"");
    return joined.append("]");
}

// Runs the case's steps and gives what the window showed otherwise than the case expects.
inline std::vector<std::string> Run(Driver &driver, const Case &c)
{
    std::vector<std::string> messages;
    for (const Step &step : c.steps) {
        const layout::Control *target = rules::Named(step.target);
        if (!target)
            return {std::string("no control ").append(step.target)};
        switch (step.action) {
        case Action::Type:
            driver.Type(*target, step.text);
            break;
        case Action::TypeAt:
            driver.TypeAt(*target, step.cursor, step.text);
            break;
        case Action::Erase:
            driver.Erase(*target);
            break;
        case Action::Paste:
            driver.Paste(*target, step.cursor, step.text);
            break;
        case Action::Press:
            driver.Press(*target);
            break;
        case Action::Enter:
        case Action::KeypadEnter:
            driver.Enter(*target, step.action == Action::KeypadEnter);
            break;
        }
        for (std::string &message : driver.TakeMessages())
            messages.push_back(std::move(message));
    }

    std::vector<std::string> differences;
    const auto compare = [&](const char *what, const auto &shown, const auto &expected) {
        if (shown != expected)
            differences.push_back(std::string(what)
                                      .append(": shown ")
                                      .append(Joined(shown))
                                      .append(", expected ")
                                      .append(Joined(expected)));
    };
    if (c.fields)
        compare("fields", driver.ShownFields(), *c.fields);
    if (c.lines) {
        std::vector<std::string> expected;
        for (int n : *c.lines)
            expected.push_back(Line(n));
        compare("lines", driver.ShownLines(), expected);
    }
    std::vector<std::string> expectedMessages;
    for (Message message : c.messages)
        expectedMessages.emplace_back(Text(message));
    compare("messages", messages, expectedMessages);
    if (c.focused)
        compare("focus", std::vector<std::string>{driver.FocusedName()},
                std::vector<std::string>{*c.focused});
    return differences;
}

inline bool Pastes(const Case &c)
{
    for (const Step &step : c.steps)
        if (step.action == Action::Paste)
            return true;
    return false;
}

} // namespace cases
