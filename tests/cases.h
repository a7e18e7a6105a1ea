#pragma once

#include "rules.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The window's behaviour as every front end must show it, as a user drives it: each case is a
// few steps and what the window shows after them. cases::Run (case_runner.h) runs a case through
// a front end's driver: tests/qt/case_test.cpp, WindowCaseTest in tests/win32/. The browser
// tests get the same table as JSON from tests/web/layout_table.cpp, each step and each
// expectation named by its kind, and run it in tests/web/cases.mjs.
//
// Adding a control: its place and name in ReadAloud().
// Adding a case: a row in Table(), with its expectations written out, never asked of the rules
// they check. Adding a kind of expectation (for instance what is copied): a member of Case that
// stays empty where a row does not check it; its entry in Expectations (case_runner.h), which
// gives what a row expects as texts, its name in the browser's JSON and its reading through a
// Driver method; and that method in each front end's driver (Qt, Win32, and in the browser
// the entry of that name in cases.mjs's reads). So three places, the last once per front end:
// Run, the JSON and the browser's runner follow the entry. A kind of step likewise: an
// Action, its entry in StepKinds (case_runner.h), and a method per driver (cases.mjs's steps).
namespace cases {

enum class Action {
    Type,        // replaces the field's text by typing, as after selecting all of it
    TypeAt,      // types at the caret, at `cursor` (-1: the end), over nothing
    Erase,       // Backspace at the end of the field
    Paste,       // pastes at `cursor`
    Press,       // clicks the button
    Enter,       // Return with the focus on `target`
    KeypadEnter, // the keypad's Enter with the focus on `target`
    Focus,       // gives `target` the focus, and nothing more
    SelectLine,  // the list focused, its line `cursor` selected by the keyboard from the first
    CopyKey,     // Ctrl and the key `text` ("C" or "Insert") with the focus on `target`
    MenuItem,    // opens the list's menu by the Menu key and chooses the item shown as `text`
    Count,       // not an action: how many there are
};

struct Step {
    Action action;
    std::string target; // a control's name: rules::Name
    std::string text = {};
    int cursor = -1;
};

// The decimal separator of the user's locale while the case runs.
enum class Separator { Point, Comma };

enum class Message { Overflow, Failure };

using Fields = std::array<std::string, layout::FieldCount>;

struct Case {
    std::string name;
    Separator separator = Separator::Point;
    std::vector<Step> steps = {};
    // What the window shows after the steps; an empty optional is not checked.
    std::optional<Fields> fields = {};
    std::optional<std::vector<int>> lines = {}; // the numbers listed, in order
    std::vector<Message> messages = {};         // every message the steps showed, in order
    // What screen readers were told after the steps' presses, in order.
    std::optional<std::vector<std::string>> announced = {};
    std::optional<std::string> focused = {}; // the name of the control with the focus
    // The clipboard's text after the steps, its lines ended by LF where the platform's line end
    // stands (CR LF on Windows). Before the steps the clipboard holds ClipboardBefore.
    std::optional<std::string> copied = {};
    // The list's menu opened by the Menu key after the steps: its items as shown, top to
    // bottom, an unavailable one in parentheses.
    std::optional<std::vector<std::string>> menu = {};
};

inline constexpr std::string_view ClipboardBefore = "held before";

// What a press of «Изчисли» announces when it found `count` numbers.
inline std::string Total(std::size_t count)
{
    return "Общо: " + std::to_string(count);
}
inline const std::string Cleared = "Прозорецът е изчистен.";
// What a field's refusal of a typed or pasted character tells, once for a burst of them.
inline const std::string Refused = "Полето приема най-много 4 знака.";

// The line for N = i * (i + 2), spelt out blank by blank.
inline std::string Line(int n)
{
    const int i = static_cast<int>(std::lround(std::sqrt(n + 1.0))) - 1;
    const auto s = [](int v) { return std::to_string(v); };
    return std::string(" ")
        .append(s(n))
        .append(" =  ")
        .append(s(i + 1))
        .append("* ")
        .append(s(i))
        .append(" +  ")
        .append(s(i));
}

inline std::string_view Text(Message message)
{
    return message == Message::Overflow ? rules::OverflowMessage : rules::UnexpectedErrorMessage;
}

// What a screen reader meets in the window, in reading order: every control and the name it is
// told by. Written out, as a row's expectations are, for each front end to hold its
// accessibility tree against.
struct Heard {
    std::string control; // rules::Name
    std::string name;
};
inline const std::vector<Heard> &ReadAloud()
{
    static const std::vector<Heard> order{
        {"Label1_0", "Информатика - целочислено частно и остатък"},
        {"Text1_0", "Условие на задачата"},
        {"List1_0", "Резултати"},
        {"Command1_0", "Изчисли"},
        {"Command1_1", "Изтрий"},
        {"Label1_1", "Начало:"},
        {"Text2_0", "Начало:"},
        {"Label1_2", "Край:"},
        {"Text2_1", "Край:"},
        {"Label1_3", "Общо:"},
        {"Text2_2", "Общо:"},
    };
    return order;
}

inline Step TypeInto(std::string field, std::string text)
{
    return {Action::Type, std::move(field), std::move(text)};
}
inline Step Click(std::string button)
{
    return {Action::Press, std::move(button)};
}

// Lines as the clipboard holds them: each one ended by a line break, the last one too.
inline std::string EveryLine(const std::vector<int> &numbers)
{
    std::string text;
    for (int n : numbers)
        text.append(Line(n)).append("\n");
    return text;
}

inline const std::vector<Case> &Table()
{
    using enum Action;
    const std::vector<int> from100To200{120, 143, 168, 195};
    const auto calculate = [](const std::string &start, const std::string &end) {
        return std::vector<Step>{TypeInto("Text2_0", start), TypeInto("Text2_1", end),
                                 Click("Command1_0")};
    };
    const auto typed = [&](const std::string &name, const std::string &start,
                           const std::string &end, Fields fields, std::vector<int> lines,
                           Separator separator = Separator::Point) {
        const std::size_t count = lines.size();
        return Case{.name = name,
                    .separator = separator,
                    .steps = calculate(start, end),
                    .fields = fields,
                    .lines = std::move(lines),
                    .announced = {{Total(count)}}};
    };
    // Shown after 100 to 200, then refused: nothing changes, not even a typed total.
    const auto overflow = [&](const std::string &name, const std::string &end,
                              const std::string &shownEnd, bool refusesTyping = false) {
        std::vector<Step> steps = calculate("100", "200");
        steps.insert(steps.end(), {TypeInto("Text2_0", "7"), TypeInto("Text2_1", end),
                                   TypeInto("Text2_2", "77"), Click("Command1_0")});
        return Case{.name = name,
                    .steps = std::move(steps),
                    .fields = {{"7", shownEnd, "77"}},
                    .lines = from100To200,
                    .messages = {Message::Overflow},
                    // The refused press tells nothing but its message.
                    .announced = refusesTyping ? std::vector<std::string>{Total(4), Refused}
                                               : std::vector<std::string>{Total(4)},
                    // Closed, the message gives the focus back to the button pressed.
                    .focused = "Command1_0"};
    };
    // Enter presses the focused button, and «Изчисли» from anywhere else.
    const auto enter = [&](const layout::Control &on, Action key) {
        const bool clears = rules::Name(on) == "Command1_1";
        std::vector<Step> steps = calculate("100", "200");
        if (!clears)
            steps.pop_back();
        steps.push_back({key, rules::Name(on)});
        return Case{.name = std::string(key == Enter ? "Return on " : "keypad Enter on ")
                                .append(rules::Name(on)),
                    .steps = std::move(steps),
                    .fields = clears ? Fields{"", "", ""} : Fields{"100", "200", "4"},
                    .lines = clears ? std::vector<int>{} : from100To200,
                    .announced = clears ? std::vector<std::string>{Total(4), Cleared}
                                        : std::vector<std::string>{Total(4)},
                    // From a multi-line box a dialog on Windows moves the focus to the button.
                    .focused = on.kind == layout::Kind::MultiLineText
                                   ? std::nullopt
                                   : std::optional<std::string>(rules::Name(on))};
    };
    const auto typedPastTheLimit = [](const std::string &field, Fields f) {
        return Case{.name = std::string("a fifth character typed into ").append(field),
                    // Typing at the start of a full field is refused too, not shifted out.
                    .steps = {TypeInto(field, "12345"), {TypeAt, field, "9", 0}},
                    .fields = f,
                    // Told once: the second refused key follows the first with nothing between.
                    .announced = {{Refused}}};
    };
    // told: the typing limit refused some of the paste, which the window says.
    const auto pasted = [](const std::string &name, const std::string &typed, int cursor,
                           const std::string &clipboard, const std::string &field,
                           bool told = true) {
        return Case{.name = name,
                    .steps = {TypeInto("Text2_0", typed), {Paste, "Text2_0", clipboard, cursor}},
                    .fields = {{field, "", ""}},
                    .announced =
                        told ? std::vector<std::string>{Refused} : std::vector<std::string>{}};
    };
    // A mark that shows nothing, pasted into the start field before the press on 12 to 200: the
    // field reads what it shows.
    const auto invisible = [&](const std::string &name, const std::string &clipboard) {
        return Case{.name = name,
                    .steps = {{Paste, "Text2_0", clipboard, 0},
                              TypeInto("Text2_1", "200"),
                              Click("Command1_0")},
                    .fields = {{"12", "200", "11"}},
                    .lines = std::vector<int>{15, 24, 35, 48, 63, 80, 99, 120, 143, 168, 195},
                    .announced = {{Total(11)}}};
    };

    std::vector<int> from1To5000;
    for (int i = 1; i * (i + 2) < 5000; ++i)
        from1To5000.push_back(i * (i + 2));

    static const std::vector<Case> table = [&] {
        std::vector<Case> all{
            {.name = "at start",
             .fields = {{"", "", ""}},
             .lines = std::vector<int>{},
             .announced = std::vector<std::string>{},
             .focused = "Text1_0"},
            {.name = "the total can be typed at start",
             .steps = {TypeInto("Text2_2", "77")},
             .fields = {{"", "", "77"}}},
            typed("100 to 200", "100", "200", {"100", "200", "4"}, from100To200),
            typed("swapped range", "200", "100", {"100", "200", "4"}, from100To200),
            typed("both empty", "", "", {"1", "0", "0"}, {}),
            typed("upper bound excluded", "1", "3", {"1", "3", "0"}, {}),
            typed("one line", "1", "4", {"1", "4", "1"}, {3}),
            // In the order found, which sorting them as text would change (" 120" < " 15").
            typed("lines in the order found", "1", "130", {"1", "130", "10"},
                  {3, 8, 15, 24, 35, 48, 63, 80, 99, 120}),
            // The whole range, up to 4899 = 70 * 69 + 69.
            typed("the whole range lists 69 lines", "1", "5000", {"1", "5000", "69"}, from1To5000),
            typed("lower bound included", "3", "9", {"3", "9", "2"}, {3, 8}),
            typed("negative bounds", "-20", "-30", {"20", "30", "1"}, {24}),
            typed("fraction travels to the end", "7.5", "3", {"3", "7.5", "1"}, {3}),
            typed("fraction travels to the end, comma", "7.5", "3", {"3", "7,5", "1"}, {3},
                  Separator::Comma),
            typed("start keeps its fraction, comma", "2.5", "9", {"2,5", "9", "2"}, {3, 8},
                  Separator::Comma),
            typed("start keeps its fraction, point", "2.5", "9", {"2.5", "9", "2"}, {3, 8}),
            typed("above the limit", "6e3", "7e3", {"6000", "5000", "0"}, {}),
            typed("five characters written", "32e3", "32e3", {"32000", "5000", "0"}, {}),
            typed("end rounded up", "1", "3.5", {"1", "4", "1"}, {3}),
            typed("end rounded half to even", "1", "2.5", {"1", "2", "0"}, {}),
            typed("hexadecimal", "&H64", "200", {"100", "200", "4"}, from100To200),
            typed("letters after the number", "abc", "12ab", {"1", "12", "2"}, {3, 8}),
            // Only the point is read as a decimal separator: the written 2,5 reads as 2.
            {.name = "a comma written back reads as its integer part",
             .separator = Separator::Comma,
             .steps = {TypeInto("Text2_0", "2.5"), TypeInto("Text2_1", "9"), Click("Command1_0"),
                       Click("Command1_0")},
             .fields = {{"2", "9", "2"}},
             .lines = std::vector<int>{3, 8},
             // The same text twice is told twice.
             .announced = {{Total(2), Total(2)}}},
            {.name = "a typed total is replaced by the count",
             .steps = {TypeInto("Text2_0", "100"), TypeInto("Text2_1", "200"),
                       TypeInto("Text2_2", "77"), Click("Command1_0")},
             .fields = {{"100", "200", "4"}}},
            {.name = "clear empties everything",
             .steps = {TypeInto("Text2_0", "1"), TypeInto("Text2_1", "5000"), Click("Command1_0"),
                       TypeInto("Text2_2", "55"), Click("Command1_1")},
             .fields = {{"", "", ""}},
             .lines = std::vector<int>{},
             .announced = {{Total(69), Cleared}}},
            {.name = "calculate after clear",
             .steps = {TypeInto("Text2_0", "100"), TypeInto("Text2_1", "200"), Click("Command1_0"),
                       Click("Command1_1"), Click("Command1_0")},
             .fields = {{"1", "0", "0"}},
             .lines = std::vector<int>{},
             .announced = {{Total(4), Cleared, Total(0)}}},
            overflow("overflow: huge exponent", "9e99", "9e99"),
            overflow("overflow: just past 16 bits", "4e4", "4e4"),
            overflow("overflow: just past 16 bits below", "-4e4", "-4e4"),
            // The fifth character is refused, and 1e99 is as far out of range.
            overflow("overflow: typed past the limit", "1e999", "1e99", true),
            // The Return that shows the message does not also close it.
            {.name = "Return in a field shows the overflow until closed",
             .steps = {TypeInto("Text2_0", "7"), TypeInto("Text2_1", "9e99"), {Enter, "Text2_1"}},
             .fields = {{"7", "9e99", ""}},
             .lines = std::vector<int>{},
             .messages = {Message::Overflow},
             .announced = std::vector<std::string>{},
             .focused = "Text2_1"},
            {.name = "the window goes on after an overflow",
             .steps = {TypeInto("Text2_0", "7"), TypeInto("Text2_1", "9e99"), Click("Command1_0"),
                       TypeInto("Text2_1", "200"), Click("Command1_0")},
             .fields = {{"7", "200", "12"}},
             .messages = {Message::Overflow},
             .announced = {{Total(12)}}},
            typedPastTheLimit("Text2_0", {"1234", "", ""}),
            typedPastTheLimit("Text2_1", {"", "1234", ""}),
            typedPastTheLimit("Text2_2", {"", "", "1234"}),
            pasted("paste into an empty field", "", 0, "123456", "1234"),
            pasted("paste after two", "12", 2, "abcdef", "12ab"),
            pasted("paste between", "12", 1, "abcdef", "1ab2"),
            pasted("paste into a full field", "1234", 4, "x", "1234"),
            // A field reads only the start of a paste, however long.
            pasted("paste a mebibyte", "", 0, std::string(std::size_t{1} << 20, '1'), "1111"),
            pasted("short paste", "1", 1, "2", "12", false),
            // The field's own digits stay even where the pasted text repeats them.
            pasted("paste before what it repeats", "10", 0, "1000", "1010"),
            pasted("paste between, repeating", "12", 1, "2abc", "12a2"),
            // A field holds one line, and shows what it reads: 1, line break, 2 keeps 1.
            pasted("paste a line feed", "", 0, "1\n2", "1", false),
            pasted("paste a carriage return and line feed", "", 0, "1\r\n2", "1", false),
            pasted("paste a line and its break", "12", 2, "3\r\n", "123", false),
            pasted("paste a tab", "", 0, "1\t2", "1 2", false),
            pasted("paste a NUL", "", 0, {'1', '\0', '2'}, "1", false),
            pasted("paste an escape", "", 0, {'1', '\x1b', '2'}, "12", false),
            // Never half a character as the user sees it.
            pasted("paste an emoji past the limit", "", 0, "123😀", "123"),
            pasted("paste an emoji into the last place", "123", 3, "😀", "123"),
            pasted("paste an emoji with room", "12", 2, "😀9", "12😀"),
            pasted("paste a joined emoji", "", 0, "1👨‍👩‍👧", "1"),
            pasted("paste a skin tone without room", "12", 2, "👍🏽", "12"),
            pasted("paste a flag without room", "12", 2, "🇧🇬", "12"),
            pasted("paste a heart with its emoji selector without room", "123", 3, "❤\uFE0F",
                   "123"),
            pasted("paste a combining mark without room", "123", 3, "и\u0306", "123"),
            pasted("paste a letter with its mark, with room", "12", 2, "и\u0306и\u0306",
                   "12и\u0306"),
            // Ka, virama, ta: one conjunct of three code units.
            pasted("paste a conjunct without room", "12", 2, "\u0915\u094D\u0924", "12"),
            pasted("paste a conjunct with room", "1", 1, "\u0915\u094D\u0924",
                   "1\u0915\u094D\u0924", false),
            {.name = "paste into the end field",
             .steps = {{Paste, "Text2_1", "123456", 0}},
             .fields = {{"", "1234", ""}},
             .announced = {{Refused}}},
            {.name = "paste into the total",
             .steps = {{Paste, "Text2_2", "123456", 0}},
             .fields = {{"", "", "1234"}},
             .announced = {{Refused}}},
            // The refusal is told again once the field has changed since.
            {.name = "a refusal is told again after an edit",
             .steps = {TypeInto("Text2_1", "12345"), {Erase, "Text2_1"}, {TypeAt, "Text2_1", "56"}},
             .fields = {{"", "1235", ""}},
             .announced = {{Refused, Refused}}},
            invisible("a right-to-left mark before the digits", "\u200F12"),
            invisible("a byte-order mark before the digits", "\uFEFF12"),
            invisible("a zero-width space between the digits", "1\u200B2"),
            invisible("a word joiner between the digits", "1\u20602"),
            // Blanks other than the blank look like one and read as one: 1 2 reads as 12.
            pasted("paste a no-break space", "", 0, "1\u00A02", "1 2", false),
            pasted("paste a thin space", "", 0, "1\u20092", "1 2", false),
            invisible("a no-break space between the digits", "1\u00A02"),
            invisible("a thin space between the digits", "1\u20092"),
            // The program's 32000 is shown whole; typing cannot lengthen it, deleting shortens it.
            {.name = "a text the program sets only shrinks by hand",
             .steps = {TypeInto("Text2_0", "32e3"),
                       TypeInto("Text2_1", "32e3"),
                       Click("Command1_0"),
                       {TypeAt, "Text2_0", "1"},
                       {Erase, "Text2_0"}},
             .fields = {{"3200", "5000", "0"}}},
        };
        // What leaves the window through the clipboard, and the list's menu that copies it.
        const auto listed = [&](const std::string &start, const std::string &end,
                                std::vector<Step> more) {
            std::vector<Step> steps = calculate(start, end);
            steps.insert(steps.end(), more.begin(), more.end());
            return steps;
        };
        const std::string before(ClipboardBefore);
        const std::vector<Case> copying{
            {.name = "Ctrl+C copies the selected line",
             .steps =
                 listed("100", "200", {{SelectLine, "List1_0", "", 2}, {CopyKey, "List1_0", "C"}}),
             .copied = Line(168)},
            {.name = "Ctrl+Insert copies the selected line",
             .steps = listed("100", "200",
                             {{SelectLine, "List1_0", "", 0}, {CopyKey, "List1_0", "Insert"}}),
             .copied = Line(120)},
            {.name = "the copy keys copy nothing without lines",
             .steps = {{Focus, "List1_0"},
                       {CopyKey, "List1_0", "C"},
                       {CopyKey, "List1_0", "Insert"}},
             .copied = before},
            {.name = "the copy keys copy nothing after clear",
             .steps = listed("100", "200",
                             {{SelectLine, "List1_0", "", 2},
                              Click("Command1_1"),
                              {Focus, "List1_0"},
                              {CopyKey, "List1_0", "C"},
                              {CopyKey, "List1_0", "Insert"}}),
             .copied = before},
            // A press leaves its first line selected, for a screen reader entering the list.
            {.name = "Ctrl+C right after a press copies the first line",
             .steps = listed("100", "200", {{Focus, "List1_0"}, {CopyKey, "List1_0", "C"}}),
             .copied = Line(120)},
            {.name = "the menu's Копирай copies the selected line",
             .steps = listed("100", "200",
                             {{SelectLine, "List1_0", "", 3}, {MenuItem, "List1_0", "Копирай"}}),
             .copied = Line(195)},
            {.name = "the menu's Копирай всички copies every line",
             .steps =
                 listed("100", "200",
                        {{SelectLine, "List1_0", "", 1}, {MenuItem, "List1_0", "Копирай всички"}}),
             .fields = {{"100", "200", "4"}},
             .focused = "List1_0",
             .copied = EveryLine(from100To200)},
            {.name = "Копирай всички copies the 69 lines of 1 to 5000",
             .steps =
                 listed("1", "5000", {{Focus, "List1_0"}, {MenuItem, "List1_0", "Копирай всички"}}),
             .copied = EveryLine(from1To5000)},
            {.name = "the menu without lines offers nothing",
             .steps = {{Focus, "List1_0"}, {MenuItem, "List1_0", "Копирай всички"}},
             .copied = before,
             .menu = {{"(Копирай)", "(Копирай всички)"}}},
            // Cleared, the list has neither lines nor a selected one.
            {.name = "the menu after clear offers nothing",
             .steps = listed(
                 "100", "200",
                 {Click("Command1_1"), {Focus, "List1_0"}, {MenuItem, "List1_0", "Копирай"}}),
             .copied = before,
             .menu = {{"(Копирай)", "(Копирай всички)"}}},
            {.name = "the menu with a selected line offers both",
             .steps = listed("100", "200", {{SelectLine, "List1_0", "", 0}}),
             .menu = {{"Копирай", "Копирай всички"}}},
        };
        all.insert(all.end(), copying.begin(), copying.end());
        for (const layout::Control *control : layout::FocusOrder())
            for (Action key : {Enter, KeypadEnter})
                all.push_back(enter(*control, key));
        return all;
    }();
    return table;
}

} // namespace cases
