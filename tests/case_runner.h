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
    // Everything told to screen readers since the last call, in order.
    virtual std::vector<std::string> TakeAnnouncements() = 0;

    virtual void Focus(const layout::Control &control) = 0;
    virtual void SelectLine(const layout::Control &list, int line) = 0;
    virtual void CopyKey(const layout::Control &focused, const std::string &key) = 0;
    // Opens the list's menu by the Menu key and chooses the item shown as `text`: by the arrow
    // keys and Enter, then Escape if the menu is still open (an unavailable item).
    virtual void ChooseFromMenu(const layout::Control &list, const std::string &text) = 0;
    // The menu's items as the Menu key opens it, an unavailable one in parentheses; closed again
    // by Escape.
    virtual std::vector<std::string> ShownMenu(const layout::Control &list) = 0;
    virtual void SetClipboard(const std::string &text) = 0;
    virtual std::string ShownClipboard() = 0;
    virtual std::string_view ClipboardLineEnd() = 0;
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
    std::vector<std::string> announced;
    driver.TakeAnnouncements(); // what the start told
    if (c.copied)
        driver.SetClipboard(std::string(ClipboardBefore));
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
        case Action::Focus:
            driver.Focus(*target);
            break;
        case Action::SelectLine:
            driver.SelectLine(*target, step.cursor);
            break;
        case Action::CopyKey:
            driver.CopyKey(*target, step.text);
            break;
        case Action::MenuItem:
            driver.ChooseFromMenu(*target, step.text);
            break;
        }
        for (std::string &message : driver.TakeMessages())
            messages.push_back(std::move(message));
        for (std::string &announcement : driver.TakeAnnouncements())
            announced.push_back(std::move(announcement));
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
    if (c.announced)
        compare("announced", announced, *c.announced);
    if (c.focused)
        compare("focus", std::vector<std::string>{driver.FocusedName()},
                std::vector<std::string>{*c.focused});
    if (c.copied) {
        std::string expected;
        for (char character : *c.copied)
            expected.append(character == '\n' ? std::string(driver.ClipboardLineEnd())
                                              : std::string(1, character));
        compare("clipboard", std::vector<std::string>{driver.ShownClipboard()},
                std::vector<std::string>{expected});
    }
    if (c.menu)
        compare("menu", driver.ShownMenu(*rules::Named("List1_0")), *c.menu);
    return differences;
}

inline bool Pastes(const Case &c)
{
    for (const Step &step : c.steps)
        if (step.action == Action::Paste)
            return true;
    return false;
}

// A display without a clipboard cannot run these.
inline bool UsesClipboard(const Case &c)
{
    return Pastes(c) || c.copied;
}

} // namespace cases
