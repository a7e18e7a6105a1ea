/*
 * Checks the rules that need no window: focus and reading order, names, labels, the Enter key,
 * line splitting, pixel sizes and the messages of a button press. Most tests walk the compile-time
 * table layout::Controls or small case tables of their own, and expectations about what is read
 * aloud come from cases::ReadAloud(). Changed copies of the layout table show that orders and
 * counts follow the table and are not fixed lists. The press tests run the form on fake controls
 * that can be told to fail.
 */
#include "cases.h"
#include "failure.h"
#include "fake_controls.h"
#include "press.h"
#include "rules.h"
#include "torvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Turns any range of control pointers into names, so that a failed comparison prints readable
// lists. A null entry becomes a text of its own instead of being dereferenced, and shows up as a
// mismatch.
std::vector<std::string> Names(const auto &controls)
{
    std::vector<std::string> names;
    for (const layout::Control *control : controls)
        names.push_back(control ? rules::Name(*control) : "(null)");
    return names;
}

// The window's table with its title turned into a text box, and with its statement turned
// into a label: one focusable control more, one fewer.
constexpr auto WithTitleAsTextBox = [] {
    // This is a copy, so the real table stays untouched. The lambda runs at compile time and its
    // result is constexpr, which lets it serve as a template argument of FocusOrderOf and inside
    // static_assert.
    auto table = layout::Controls;
    for (layout::Control &control : table)
        if (control.array == "Label1" && control.index == 0)
            control.kind = layout::Kind::SingleLineText;
    return table;
}();
constexpr auto WithStatementAsLabel = [] {
    auto table = layout::Controls;
    for (layout::Control &control : table)
        if (control.array == "Text1")
            control.kind = layout::Kind::Label;
    return table;
}();

// Controls that share a tab index: the buttons and the first field on the second button's,
// and every control on one.
constexpr auto WithButtonsAndFirstFieldOnOneTabIndex = [] {
    // The first two controls keep their lower tab indexes and the last two fields their higher
    // ones, so only the three in the middle compete for a place.
    auto table = layout::Controls;
    for (layout::Control &control : table)
        if (control.array == "Command1" || (control.array == "Text2" && control.index == 0))
            control.tabIndex = 5;
    return table;
}();
constexpr auto WithOneTabIndex = [] {
    auto table = layout::Controls;
    for (layout::Control &control : table)
        control.tabIndex = 1;
    return table;
}();

TEST(FocusOrderTest, HoldsExactlyTheFocusableControlsOfItsTable)
{
    EXPECT_EQ(Names(layout::FocusOrder()),
              (std::vector<std::string>{"Text1_0", "List1_0", "Command1_0", "Command1_1", "Text2_0",
                                        "Text2_1", "Text2_2"}));
    // Only the kind was changed: the label already has a tab index in the table, and that puts it
    // second.
    EXPECT_EQ(Names(layout::FocusOrderOf<WithTitleAsTextBox>()),
              (std::vector<std::string>{"Text1_0", "Label1_0", "List1_0", "Command1_0",
                                        "Command1_1", "Text2_0", "Text2_1", "Text2_2"}));
    EXPECT_EQ(Names(layout::FocusOrderOf<WithStatementAsLabel>()),
              (std::vector<std::string>{"List1_0", "Command1_0", "Command1_1", "Text2_0", "Text2_1",
                                        "Text2_2"}));
}

// The table lists these controls in the reverse of their tab order, so ties come out as Text2_0,
// Command1_1, Command1_0. Sorting ties by name, or with a sort that is not stable, could give
// another order.
TEST(FocusOrderTest, KeepsTheTableOrderOfControlsOfOneTabIndex)
{
    EXPECT_EQ(Names(layout::FocusOrderOf<WithButtonsAndFirstFieldOnOneTabIndex>()),
              (std::vector<std::string>{"Text1_0", "List1_0", "Text2_0", "Command1_1", "Command1_0",
                                        "Text2_1", "Text2_2"}));
    EXPECT_EQ(Names(layout::FocusOrderOf<WithOneTabIndex>()),
              (std::vector<std::string>{"Text2_2", "Text2_1", "Text2_0", "Command1_1", "Command1_0",
                                        "List1_0", "Text1_0"}));
}

// The static_asserts fail the build, not the run. 3 fields, 2 buttons and 4 labels, with the
// statement and the list, make 11 controls; without the labels 7 can take the focus, and 8 once
// the title is a text box.
TEST(LayoutCountsTest, FollowTheTable)
{
    static_assert(layout::FieldCount == 3 && layout::ButtonCount == 2 && layout::LabelCount == 4 &&
                  layout::ControlCount == 11);
    static_assert(layout::FocusableCount(layout::Controls) == 7);
    static_assert(layout::FocusableCount(WithTitleAsTextBox) == 8);
    EXPECT_EQ(layout::FocusOrder().size(), layout::FocusableCount(layout::Controls));
}

TEST(RulesTest, ReadingOrderIsTitleThenFocusOrderWithEachLabelBeforeItsField)
{
    std::vector<std::string> expected;
    for (const cases::Heard &heard : cases::ReadAloud())
        expected.push_back(heard.control);
    EXPECT_EQ(Names(rules::ReadingOrder()), expected);
}

TEST(RulesTest, EveryControlHasANameThatFindsIt)
{
    for (const layout::Control &control : layout::Controls) {
        SCOPED_TRACE(rules::Name(control));
        // Addresses are compared: Named must return the table's own element, not an equal copy,
        // since other rules tell controls apart by address.
        EXPECT_EQ(rules::Named(rules::Name(control)), &control);
    }
    EXPECT_EQ(rules::Name(layout::Find("Command1", 1)), "Command1_1");
    // One past the last field. A name that matches nothing gives null, so callers have to check
    // before they dereference.
    EXPECT_EQ(rules::Named("Text2_3"), nullptr);
    EXPECT_EQ(rules::Named(""), nullptr);
}

TEST(RulesTest, AccessibleNameIsTheLabelElseTheTablesNameElseTheCaption)
{
    for (const cases::Heard &heard : cases::ReadAloud()) {
        SCOPED_TRACE(heard.control);
        // Named is dereferenced unchecked, so every control in the shared case list must exist in
        // the table.
        EXPECT_EQ(rules::AccessibleName(*rules::Named(heard.control)), heard.name);
    }
}

TEST(RulesTest, LabelsAndTheFieldsTheyName)
{
    // Labels are numbered one ahead of their fields because Label1_0 is the title: Label1_2 names
    // Text2_1. The two lookups must be each other's inverse here, and give null for the title, the
    // list and a field passed as a label.
    EXPECT_EQ(rules::LabelOf(layout::Find("Text2", 1)), &layout::Find("Label1", 2));
    EXPECT_EQ(rules::FieldNamedBy(layout::Find("Label1", 2)), &layout::Find("Text2", 1));
    EXPECT_EQ(rules::LabelOf(layout::Find("List1", 0)), nullptr);
    EXPECT_EQ(rules::FieldNamedBy(layout::Find("Label1", 0)), nullptr);
    EXPECT_EQ(rules::FieldNamedBy(layout::Find("Text2", 0)), nullptr);
    for (const layout::Control &control : layout::Controls) {
        SCOPED_TRACE(rules::Name(control));
        EXPECT_EQ(rules::IsTitle(control), rules::Name(control) == "Label1_0");
    }
}

TEST(RulesTest, EnterPressesTheFocusedButtonElseCalculate)
{
    for (const layout::Control &control : layout::Controls) {
        SCOPED_TRACE(rules::Name(control));
        const bool button = control.array == "Command1";
        EXPECT_EQ(&rules::PressedByEnter(&control),
                  button ? &control : &layout::Find("Command1", Torvane::CalculateButton));
    }
    // With no control focused there is still a button to press, so the result can be a reference
    // and is never null.
    EXPECT_EQ(&rules::PressedByEnter(nullptr), &layout::Find("Command1", 0));
}

TEST(RulesTest, LinesSplitAtCrLfOnly)
{
    // A CRLF ends a line and does not open another: one\r\n is one line, and the empty text has
    // none. A CRLF at the start or after another one does give an empty line. The expected lines
    // are views, valid here because the literals they point into live for the whole run.
    static const struct {
        const char *text;
        std::vector<std::string_view> lines;
        const char *joined;
    } cases[] = {
        {"", {}, ""},
        {"one", {"one"}, "one"},
        {"one\r\n", {"one"}, "one"},
        {"one\r\ntwo", {"one", "two"}, "one|two"},
        {"one\r\ntwo\r\n", {"one", "two"}, "one|two"},
        {"\r\none", {"", "one"}, "|one"},
        {"one\r\n\r\ntwo", {"one", "", "two"}, "one||two"},
        // A lone LF or CR is part of its line.
        {"one\ntwo\rthree", {"one\ntwo\rthree"}, "one\ntwo\rthree"},
    };
    for (const auto &c : cases) {
        // Printed with escapes, so that CR and LF can be told apart in a failure message.
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(rules::Lines(c.text), c.lines);
        EXPECT_EQ(rules::WithLineBreaks(c.text, "|"), c.joined);
    }
    const auto statement = rules::Lines(layout::TaskStatement);
    // An ASSERT, because the next check indexes the vector and must not run on a shorter one.
    ASSERT_EQ(statement.size(), 12u);
    EXPECT_EQ(statement[7], "Вход: 100; 200  Изход:120,143,168,195");
}

// A twip is 1/1440 inch and a point 1/72 inch. At 96 dpi 7 twips are 0.47 pixels and give 0, 8 are
// 0.53 and give 1. 1335 at 144 dpi is exactly 133.5 and goes up to 134. -8 must give -1: adding a
// half and then truncating would give 0.
TEST(RulesTest, TwipsAndPointsBecomePixelsRoundedToTheNearest)
{
    static const struct {
        int value;
        int dpi;
        int twipsToPixels;
        int pointsToPixels;
    } cases[] = {
        {0, 96, 0, 0},         {7, 96, 0, 9},         {8, 96, 1, 11},         {15, 96, 1, 20},
        {7260, 96, 484, 9680}, {5175, 96, 345, 6900}, {1335, 144, 134, 2670}, {12, 144, 1, 24},
        {12, 120, 1, 20},      {5, 192, 1, 13},       {-8, 96, -1, -11},      {4, 72, 0, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(c.dpi));
        EXPECT_EQ(rules::Pixels(c.value, c.dpi), c.twipsToPixels);
        EXPECT_EQ(rules::PointsToPixels(c.value, c.dpi), c.pointsToPixels);
    }
}

// Controls whose list fails while the form writes its lines.
class FailingList : public FakeControls {
public:
    Failure failure = Failure::None;

    void AddItem(const std::string &line) override
    {
        // Raised before the base class stores the line, so a line that fails is not recorded.
        Raise(failure);
        FakeControls::AddItem(line);
    }
};

// The range 100 to 200 has lines to list, so AddItem is reached and the chosen failure happens. In
// the row with 4e4 the list would fail too; getting the overflow message shows that the overflow
// is found before any line is written.
TEST(PressCommand1Test, GivesTheOverflowMessageForTheOverflowAndTheFailureMessageElse)
{
    static const struct {
        const char *name;
        const char *end;
        Failure failure;
        std::string_view message;
    } cases[] = {
        {"no failure", "200", Failure::None, ""},
        {"overflow", "9e99", Failure::None, rules::OverflowMessage},
        {"overflow before the list fails", "4e4", Failure::Anything, rules::OverflowMessage},
        {"out of memory", "200", Failure::OutOfMemory, rules::UnexpectedErrorMessage},
        {"standard exception", "200", Failure::StandardException, rules::UnexpectedErrorMessage},
        {"anything thrown", "200", Failure::Anything, rules::UnexpectedErrorMessage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FailingList controls;
        Torvane form(controls);
        // Set after the form was made: it works on these same controls and reads the texts only
        // when a button is pressed.
        controls.texts = {"100", c.end, ""};
        controls.failure = c.failure;
        EXPECT_EQ(PressCommand1(form, Torvane::CalculateButton), c.message);
        // Clear always works, whatever failed before.
        controls.failure = Failure::None;
        EXPECT_EQ(PressCommand1(form, Torvane::ClearButton), "");
        EXPECT_EQ(controls.texts, (std::array<std::string, 3>{"", "", ""}));
    }
}

} // namespace
