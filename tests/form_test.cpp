/*
 * Drives the form through in-memory controls and checks what it writes into the fields, the list
 * and the total. A test types a range, calls Calculate or a click handler, and then reads the
 * controls, the form's bounds and count, or the log of calls. The expected lines are derived here
 * from the numbers alone, so they do not depend on the form's own formatting. The log matters
 * where order counts, and where a refused range must leave the controls untouched.
 */
#include "fake_controls.h"
#include "torvane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The line for N = i * (i + 2), spelt out blank by blank.
std::string ExpectedLine(int n)
{
    // Since N + 1 = (i + 1) * (i + 1), i follows from the root: 120 gives the root of 121, which
    // is 11, so i is 10. Rounding absorbs a tiny error of the floating-point root that a plain
    // cast would turn into the number below.
    const int i = static_cast<int>(std::lround(std::sqrt(n + 1.0))) - 1;
    const auto s = [](int v) { return std::to_string(v); };
    return " " + s(n) + " =  " + s(i + 1) + "* " + s(i) + " +  " + s(i);
}

std::vector<std::string> ExpectedLines(const std::vector<int> &numbers)
{
    std::vector<std::string> lines;
    for (int n : numbers)
        lines.push_back(ExpectedLine(n));
    return lines;
}

class FormTest : public ::testing::Test {
protected:
    // Sets the texts directly, as a user would, and then empties the log so that it holds only the
    // calls the form makes afterwards.
    void Type(const std::string &start, const std::string &end)
    {
        controls.texts[Torvane::StartField] = start;
        controls.texts[Torvane::EndField] = end;
        controls.calls.clear();
    }

    // The controls must be declared before the form, because members are constructed in this order
    // and the form is given the controls.
    FakeControls controls;
    Torvane form{controls};
};

TEST_F(FormTest, CalculateNormalisesTheRangeAndListsTheNumbers)
{
    // The expected numbers are those with low <= N < high, after signs are dropped, the ends put
    // in order, the lower one raised to at least 1 and the upper one cut to 5000. For "6e3" and
    // "7e3" the order is already right, so cutting the end leaves 6000 above 5000 and the list is
    // empty.
    static const struct {
        const char *start;
        const char *end;
        const char *separator;
        const char *startAfter;
        const char *endAfter;
        std::vector<int> numbers;
    } cases[] = {
        {"100", "200", ".", "100", "200", {120, 143, 168, 195}},
        {"200", "100", ".", "100", "200", {120, 143, 168, 195}},
        {"", "", ".", "1", "0", {}},
        {"1", "3", ".", "1", "3", {}}, // the upper bound is excluded
        {"1", "4", ".", "1", "4", {3}},
        {"3", "9", ".", "3", "9", {3, 8}}, // the lower bound is included
        {"0", "3", ".", "1", "3", {}},
        {"7.5", "3", ",", "3", "7,5", {3}},
        {"7.5", "3", ".", "3", "7.5", {3}},
        // The start's fraction travels into HighBound unrounded: 8 < 8.5 is listed.
        {"8.5", "3", ",", "3", "8,5", {3, 8}},
        {"2.5", "9", ",", "2,5", "9", {3, 8}},
        {"-20", "-30", ".", "20", "30", {24}},
        // The exchange comes before both limits.
        {"6e3", "7e3", ".", "6000", "5000", {}},
        {"0.5", "0", ".", "1", "0.5", {}},
        {"9e3", "9e3", ".", "9000", "5000", {}},
        {"32e3", "32e3", ".", "32000", "5000", {}},
        // Only the end value is rounded, half to even.
        {"1", "3.5", ".", "1", "4", {3}},
        {"1", "2.5", ".", "1", "2", {}},
        {"1", "8.5", ".", "1", "8", {3}},
        {"&H8", "&H19", ".", "8", "25", {8, 15, 24}},
        {"5e-5", "0", ",", "1", "5E-05", {}},
        {"abc", "12ab", ".", "1", "12", {3, 8}},
    };
    // All cases share one form, so each also shows that the list and the total of the case before
    // are replaced.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.end);
        Type(c.start, c.end);
        // The separator affects only how bounds are written back: "7.5" is still read with a point
        // while the comma is set, and comes back as "7,5".
        controls.separator = c.separator;
        form.Calculate();
        EXPECT_EQ(controls.texts[Torvane::StartField], c.startAfter);
        EXPECT_EQ(controls.texts[Torvane::EndField], c.endAfter);
        EXPECT_EQ(controls.lines, ExpectedLines(c.numbers));
        EXPECT_EQ(controls.texts[Torvane::TotalField], std::to_string(c.numbers.size()));
        EXPECT_EQ(form.FoundCount, static_cast<int>(c.numbers.size()));
    }

    // An infinite start is exchanged with the end, then limited to 5000.
    Type("1e999", "5");
    // The range becomes 5 to 5000, which holds every number of the full range except 3, hence 68
    // of 69.
    form.Calculate();
    EXPECT_EQ(controls.texts, (std::array<std::string, 3>{"5", "5000", "68"}));
}

TEST_F(FormTest, ResultLinesHaveExactBlanks)
{
    Type("100", "200");
    form.Calculate();
    // ASSERT guards front and back, which must not be called on an empty list.
    ASSERT_EQ(controls.lines.size(), 4u);
    EXPECT_EQ(controls.lines.front(), " 120 =  11* 10 +  10");
    EXPECT_EQ(controls.lines.back(), " 195 =  14* 13 +  13");

    Type("1", "4");
    form.Calculate();
    EXPECT_EQ(controls.lines, std::vector<std::string>{" 3 =  2* 1 +  1"});
}

TEST_F(FormTest, FullRangeListsAllSixtyNine)
{
    Type("1", "5000");
    form.Calculate();
    // The last member below 5000 is 69 * 71 = 4899; the next one, 70 * 72 = 5040, is already
    // outside.
    ASSERT_EQ(controls.lines.size(), 69u);
    EXPECT_EQ(controls.lines.front(), " 3 =  2* 1 +  1");
    EXPECT_EQ(controls.lines.back(), " 4899 =  70* 69 +  69");
    EXPECT_EQ(controls.texts[Torvane::TotalField], "69");
    EXPECT_EQ(form.LowBound, 1);
    EXPECT_EQ(form.HighBound, 5000);
}

TEST_F(FormTest, CalculateWritesFieldsThenListThenTotal)
{
    // Typed in reverse order, so that the log shows the exchanged values being written back.
    Type("200", "100");
    form.Calculate();
    // The whole log is compared, so an extra read, a repeated write or a change of a lock would
    // fail too. The separator query does not appear because the fake leaves it out of the log.
    const std::vector<std::string> expected{
        "Text(0)",
        "Text(1)",
        "SetText(0, \"100\")",
        "SetText(1, \"200\")",
        "Clear()",
        "AddItem(\" 120 =  11* 10 +  10\")",
        "AddItem(\" 143 =  12* 11 +  11\")",
        "AddItem(\" 168 =  13* 12 +  12\")",
        "AddItem(\" 195 =  14* 13 +  13\")",
        "SetText(2, \"4\")",
    };
    EXPECT_EQ(controls.calls, expected);
}

TEST_F(FormTest, CommaRoundTripRewritesTheFractionToItsIntegerPart)
{
    // Numbers are read with a point only, so the "2,5" written by the first press is read as 2 by
    // the second. The list stays the same, because no listed number lies between 2 and 2.5.
    controls.separator = ",";
    Type("2.5", "9");
    form.Calculate();
    EXPECT_EQ(controls.texts[Torvane::StartField], "2,5");
    EXPECT_EQ(controls.lines, ExpectedLines({3, 8}));

    form.Calculate();
    EXPECT_EQ(controls.texts[Torvane::StartField], "2");
    EXPECT_EQ(controls.texts[Torvane::EndField], "9");
    EXPECT_EQ(controls.lines, ExpectedLines({3, 8}));
    EXPECT_EQ(controls.texts[Torvane::TotalField], "2");
}

TEST_F(FormTest, TheSeparatorIsAskedAtEveryPress)
{
    Type("2.5", "9");
    form.Calculate();
    EXPECT_EQ(controls.texts[Torvane::StartField], "2.5");
    // Changing the separator on the same form shows that it is not remembered from an earlier
    // press.
    controls.separator = ",";
    Type("2.5", "9");
    form.Calculate();
    EXPECT_EQ(controls.texts[Torvane::StartField], "2,5");
}

TEST_F(FormTest, OverflowingEndLeavesEveryFieldAndTheListAsTheyWere)
{
    // The end is rounded before the check, so "32767.5" becomes 32768 and is refused. "-32768"
    // fits 16 bits, but its absolute value does not. "&HFFFF" must overflow as well, so it cannot
    // be taken as -1.
    static const char *const ends[] = {"9e99", "4e4", "32767.5", "-32768", "1e999", "&HFFFF"};
    for (const char *end : ends) {
        SCOPED_TRACE(end);
        // A successful search first fills the list and the count, so that there is something an
        // overflow could wrongly change.
        Type("100", "200");
        form.Calculate();
        controls.texts[Torvane::StartField] = "7";
        controls.texts[Torvane::EndField] = end;
        // A full copy, taken after the new texts are set, so the comparison covers the texts as
        // typed.
        const FakeControls before = controls;
        const auto foundBefore = form.FoundCount;
        controls.calls.clear();

        EXPECT_THROW(form.Calculate(), OverflowError);

        EXPECT_EQ(controls.texts, before.texts);
        EXPECT_EQ(controls.lines, before.lines);
        EXPECT_EQ(controls.locked, before.locked);
        EXPECT_EQ(form.FoundCount, foundBefore);
        // Both fields are read before the error is raised, and nothing is written, cleared or
        // locked.
        EXPECT_EQ(controls.calls, (std::vector<std::string>{"Text(0)", "Text(1)"}));
    }
}

// Texts longer than the fields allow can still reach the form through the program's own writes;
// a start near the top of the 16-bit range must give an empty list, not fail halfway.
TEST_F(FormTest, LowBoundNearSixteenBitLimitGivesAnEmptyList)
{
    // These starts exceed the end once it is cut to 5000, so no number can qualify; the search
    // must notice this without running past 16 bits.
    static const char *const texts[] = {"32761", "32767", "32766.9"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        Type(text, "32767");
        form.Calculate();
        EXPECT_EQ(controls.texts[Torvane::EndField], "5000");
        EXPECT_TRUE(controls.lines.empty());
        EXPECT_EQ(controls.texts[Torvane::TotalField], "0");
    }
}

TEST_F(FormTest, FormLoadClearsAndUnlocksTheTotalField)
{
    // Old contents in every place, so that each one is seen to be cleared.
    controls.texts = {"1", "2", "3"};
    controls.lines = {"old"};
    form.Form_Load();
    EXPECT_EQ(controls.calls,
              (std::vector<std::string>{"Clear()", "SetText(0, \"\")", "SetText(1, \"\")",
                                        "SetText(2, \"\")", "SetLocked(2, false)"}));
    // The fake starts with this field locked, so false here proves that Form_Load unlocked it.
    EXPECT_FALSE(controls.locked[Torvane::TotalField]);
    EXPECT_EQ(form.FoundCount, 0);
}

TEST_F(FormTest, ClickIndexDecidesTheCommand)
{
    Type("100", "200");
    // Index 0 runs the search and index 1 clears the form.
    form.Command1_Click(0);
    EXPECT_EQ(controls.lines.size(), 4u);
    EXPECT_EQ(form.FoundCount, 4);

    form.Command1_Click(1);
    EXPECT_TRUE(controls.lines.empty());
    EXPECT_EQ(controls.texts, (std::array<std::string, 3>{"", "", ""}));
    EXPECT_EQ(form.FoundCount, 0);
    // Bounds stay until the next read.
    EXPECT_EQ(form.LowBound, 100);
    EXPECT_EQ(form.HighBound, 200);

    // The cleared fields read as 0 and 0. The lower bound is raised to 1 after the exchange, so
    // the fields show 1 and 0 and nothing is found.
    form.Command1_Click(0);
    EXPECT_EQ(controls.texts, (std::array<std::string, 3>{"1", "0", "0"}));

    // Any other index must be ignored without even reading a field, including both ends of the
    // 16-bit range.
    static const std::int16_t others[] = {2, -1, 32767, -32768};
    for (std::int16_t index : others) {
        SCOPED_TRACE(index);
        controls.calls.clear();
        form.Command1_Click(index);
        EXPECT_TRUE(controls.calls.empty());
    }
}

TEST_F(FormTest, TypedTotalIsReplacedByTheNextCountOrCleared)
{
    form.Form_Load();
    // The total field can be edited after loading, but its text is never an input: the next search
    // overwrites it and clearing empties it.
    controls.texts[Torvane::TotalField] = "abcd";
    Type("1", "4");
    form.Command1_Click(0);
    EXPECT_EQ(controls.texts[Torvane::TotalField], "1");
    controls.texts[Torvane::TotalField] = "zz";
    form.Command1_Click(1);
    EXPECT_EQ(controls.texts[Torvane::TotalField], "");
}

TEST_F(FormTest, ProgramWrittenTextsAreKeptWholeAndReadBack)
{
    Type("32e3", "32e3");
    form.Calculate();
    // Only the end is cut to 5000, so a start of 32000 stays in the field, and this is the value
    // the second press has to read.
    ASSERT_EQ(controls.texts[Torvane::StartField], "32000");
    // Read back whole, 32000 is exchanged with the end 5000 and then limited to 5000.
    form.Calculate();
    EXPECT_EQ(controls.texts[Torvane::StartField], "5000");
    EXPECT_EQ(controls.texts[Torvane::EndField], "5000");
}

} // namespace
