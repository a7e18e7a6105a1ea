#pragma once

#include "cases.h"
#include "rules.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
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

// One kind of step: its name in the browser tests' JSON (tests/web/cases.mjs runs it by that
// name) and what the driver does for it, on the step's target.
struct StepKind {
    Action action;
    std::string_view name;
    void (*run)(Driver &, const layout::Control &target, const Step &);
};

// In the order of Action.
inline constexpr std::array StepKinds{
    StepKind{Action::Type, "type",
             [](Driver &d, const layout::Control &t, const Step &s) { d.Type(t, s.text); }},
    StepKind{
        Action::TypeAt, "typeAt",
        [](Driver &d, const layout::Control &t, const Step &s) { d.TypeAt(t, s.cursor, s.text); }},
    StepKind{Action::Erase, "erase",
             [](Driver &d, const layout::Control &t, const Step &) { d.Erase(t); }},
    StepKind{
        Action::Paste, "paste",
        [](Driver &d, const layout::Control &t, const Step &s) { d.Paste(t, s.cursor, s.text); }},
    StepKind{Action::Press, "press",
             [](Driver &d, const layout::Control &t, const Step &) { d.Press(t); }},
    StepKind{Action::Enter, "enter",
             [](Driver &d, const layout::Control &t, const Step &) { d.Enter(t, false); }},
    StepKind{Action::KeypadEnter, "keypadEnter",
             [](Driver &d, const layout::Control &t, const Step &) { d.Enter(t, true); }},
    StepKind{Action::Focus, "focus",
             [](Driver &d, const layout::Control &t, const Step &) { d.Focus(t); }},
    StepKind{Action::SelectLine, "selectLine",
             [](Driver &d, const layout::Control &t, const Step &s) { d.SelectLine(t, s.cursor); }},
    StepKind{Action::CopyKey, "copyKey",
             [](Driver &d, const layout::Control &t, const Step &s) { d.CopyKey(t, s.text); }},
    StepKind{
        Action::MenuItem, "menuItem",
        [](Driver &d, const layout::Control &t, const Step &s) { d.ChooseFromMenu(t, s.text); }},
};

constexpr bool EveryActionInOrder()
{
    for (std::size_t at = 0; at < StepKinds.size(); ++at)
        if (StepKinds[at].action != static_cast<Action>(at))
            return false;
    return StepKinds.size() == static_cast<std::size_t>(Action::Count);
}
static_assert(EveryActionInOrder(), "one StepKind for each Action, in the order of Action");

inline const StepKind &KindOf(Action action)
{
    return StepKinds[static_cast<std::size_t>(action)];
}

// What the steps showed on their way, besides what the window shows after them.
struct Seen {
    std::vector<std::string> messages;
    std::vector<std::string> announced;
};

using Texts = std::vector<std::string>;

template <typename Each> Texts AsTexts(const auto &items, Each each)
{
    Texts texts;
    for (const auto &item : items)
        texts.emplace_back(each(item));
    return texts;
}
inline Texts AsTexts(const auto &items)
{
    return Texts(items.begin(), items.end());
}
inline Texts AsTexts(const std::string &text)
{
    return {text};
}
// A member a row leaves empty is not checked.
inline std::optional<Texts> IfSet(const auto &member)
{
    return member ? std::optional<Texts>(AsTexts(*member)) : std::nullopt;
}

// The clipboard's text with each of the platform's line ends as LF. A bare CR or LF where the
// platform ends a line otherwise stays seen, escaped.
inline std::string InLineFeeds(const std::string &text, std::string_view lineEnd)
{
    if (lineEnd == "\n")
        return text;
    std::string fed;
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, lineEnd.size(), lineEnd) == 0) {
            fed += '\n';
            at += lineEnd.size();
            continue;
        }
        fed += text[at] == '\n'   ? std::string("\\n")
               : text[at] == '\r' ? std::string("\\r")
                                  : std::string(1, text[at]);
        ++at;
    }
    return fed;
}

// One kind of expectation, as texts: its key in the browser tests' JSON (tests/web/cases.mjs
// reads the page by that key), what a row expects (nothing: not checked), and the driver's
// reading after the steps.
struct Expectation {
    std::string_view kind;
    std::optional<Texts> (*expected)(const Case &);
    Texts (*shown)(Driver &, const Seen &);
};

inline constexpr std::array Expectations{
    Expectation{"fields", [](const Case &c) { return IfSet(c.fields); },
                [](Driver &d, const Seen &) { return AsTexts(d.ShownFields()); }},
    Expectation{"lines",
                [](const Case &c) {
                    return c.lines ? std::optional<Texts>(AsTexts(*c.lines, Line)) : std::nullopt;
                },
                [](Driver &d, const Seen &) { return d.ShownLines(); }},
    // Always checked: a row without messages expects none.
    Expectation{"messages",
                [](const Case &c) { return std::optional<Texts>(AsTexts(c.messages, Text)); },
                [](Driver &, const Seen &seen) { return seen.messages; }},
    Expectation{"announced", [](const Case &c) { return IfSet(c.announced); },
                [](Driver &, const Seen &seen) { return seen.announced; }},
    Expectation{"focused", [](const Case &c) { return IfSet(c.focused); },
                [](Driver &d, const Seen &) { return Texts{d.FocusedName()}; }},
    Expectation{"copied", [](const Case &c) { return IfSet(c.copied); },
                [](Driver &d, const Seen &) {
                    return Texts{InLineFeeds(d.ShownClipboard(), d.ClipboardLineEnd())};
                }},
    Expectation{"menu", [](const Case &c) { return IfSet(c.menu); },
                [](Driver &d, const Seen &) { return d.ShownMenu(*rules::Named("List1_0")); }},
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
    Seen seen;
    driver.TakeAnnouncements(); // what the start told
    if (c.copied)
        driver.SetClipboard(std::string(ClipboardBefore));
    for (const Step &step : c.steps) {
        const layout::Control *target = rules::Named(step.target);
        if (!target)
            return {std::string("no control ").append(step.target)};
        KindOf(step.action).run(driver, *target, step);
        for (std::string &message : driver.TakeMessages())
            seen.messages.push_back(std::move(message));
        for (std::string &announcement : driver.TakeAnnouncements())
            seen.announced.push_back(std::move(announcement));
    }

    std::vector<std::string> differences;
    for (const Expectation &expectation : Expectations) {
        const std::optional<Texts> expected = expectation.expected(c);
        if (!expected)
            continue;
        const Texts shown = expectation.shown(driver, seen);
        if (shown != *expected)
            differences.push_back(std::string(expectation.kind)
                                      .append(": shown ")
                                      .append(Joined(shown))
                                      .append(", expected ")
                                      .append(Joined(*expected)));
    }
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
