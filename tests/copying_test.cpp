/*
 * Checks the copy menu and the text that its two commands produce. A table of cases gives each
 * command a list, a selected index and a line end, then compares both the availability answer and
 * the resulting text. The two are checked side by side, so a command reported as unavailable is
 * also expected to yield an empty text.
 */
#include "copying.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using copying::Command;

const std::vector<std::string> FourLines{" 120 =  11* 10 +  10", " 143 =  12* 11 +  11",
                                         " 168 =  13* 12 +  12", " 195 =  14* 13 +  13"};

TEST(CopyingTest, MenuOffersTheLineThenAllLinesInBulgarian)
{
    // ASSERT ends the test on a wrong size, because the lines below index entries 0 and 1.
    ASSERT_EQ(copying::Menu.size(), 2u);
    EXPECT_EQ(copying::Menu[0].command, Command::Line);
    EXPECT_EQ(copying::Menu[0].text, "Копирай");
    EXPECT_EQ(copying::Menu[1].command, Command::AllLines);
    EXPECT_EQ(copying::Menu[1].text, "Копирай всички");
}

TEST(CopyingTest, TextAndAvailability)
{
    // The selection is zero-based with -1 for none, so 2 picks the line of 168 and 4 is already
    // past the end. A single line is copied without a line end, while AllLines puts one after
    // every line, the last included, and ignores the selection.
    static const struct {
        const char *name;
        Command command;
        std::vector<std::string> lines;
        int selected;
        std::string_view lineEnd;
        bool available;
        std::string text;
    } cases[] = {
        {"the selected line, blanks kept", Command::Line, FourLines, 2, copying::LineEnd, true,
         " 168 =  13* 12 +  12"},
        {"the first line", Command::Line, FourLines, 0, copying::WindowsLineEnd, true,
         " 120 =  11* 10 +  10"},
        {"the last line", Command::Line, FourLines, 3, copying::LineEnd, true,
         " 195 =  14* 13 +  13"},
        {"no line selected", Command::Line, FourLines, -1, copying::LineEnd, false, ""},
        {"a selection past the last line", Command::Line, FourLines, 4, copying::LineEnd, false,
         ""},
        {"an empty list", Command::Line, {}, 0, copying::LineEnd, false, ""},
        {"all lines with LF", Command::AllLines, FourLines, -1, copying::LineEnd, true,
         " 120 =  11* 10 +  10\n 143 =  12* 11 +  11\n 168 =  13* 12 +  12\n"
         " 195 =  14* 13 +  13\n"},
        {"all lines with CR LF, whatever is selected", Command::AllLines, FourLines, 1,
         copying::WindowsLineEnd, true,
         " 120 =  11* 10 +  10\r\n 143 =  12* 11 +  11\r\n 168 =  13* 12 +  12\r\n"
         " 195 =  14* 13 +  13\r\n"},
        {"all of one line",
         Command::AllLines,
         {" 3 =  2* 1 +  1"},
         -1,
         copying::LineEnd,
         true,
         " 3 =  2* 1 +  1\n"},
        {"all of an empty list", Command::AllLines, {}, -1, copying::LineEnd, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Availability needs just the number of lines and the selection, not the lines themselves.
        EXPECT_EQ(copying::IsAvailable(c.command, c.lines.size(), c.selected), c.available);
        EXPECT_EQ(copying::Text(c.command, c.lines, c.selected, c.lineEnd), c.text);
    }
}

} // namespace
