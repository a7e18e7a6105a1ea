/*
 * Checks the layout tables themselves, with no window created: that controls fit the client area,
 * and that the caption, the statement text and the typing limits hold what is expected. The tests
 * only read the tables, so they can run in any order.
 */
#include "build_settings.h"
#include "layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layout::Controls;

// A twip is 1/1440 inch, so at 96 pixels to the inch a pixel is 15 twips.
constexpr int TwipsPerPixel = 15;

TEST(LayoutTest, ControlsStayInsideTheClientAreaAndBarelyOverlap)
{
    for (const auto &a : Controls) {
        SCOPED_TRACE(std::string(a.array) + std::to_string(a.index));
        EXPECT_GE(a.left, 0);
        EXPECT_GE(a.top, 0);
        EXPECT_LE(a.left + a.width, layout::MainWindow.clientWidth);
        EXPECT_LE(a.top + a.height, layout::MainWindow.clientHeight);
        for (const auto &b : Controls) {
            if (&a == &b)
                continue;
            const int overlapX =
                std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
            const int overlapY =
                std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
            // One pixel of overlap is let pass in either direction. Edges at 1500 and 1490 give an
            // overlapX of 10, which passes whatever overlapY is.
            EXPECT_FALSE(overlapX > TwipsPerPixel && overlapY > TwipsPerPixel)
                << "overlaps " << b.array << b.index;
        }
    }
}

TEST(LayoutTest, CaptionBeginsWithThePublisherAddress)
{
    EXPECT_EQ(layout::MainWindow.caption,
              std::string(TORVANE_PUBLISHER_URL) + " Информатика - целочислени частно и остатък");
}

TEST(LayoutTest, TaskStatementHasTwelveLinesEachEndingInCrLf)
{
    const std::string_view text = layout::Find("Text1", 0).text;
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = text.find("\r\n", start);
        // Must stop the test here: npos + 2 wraps round to 1, and the loop would never end.
        ASSERT_NE(end, std::string_view::npos) << "unterminated last line";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[7], "Вход: 100; 200  Изход:120,143,168,195");
    // The split is at the pair CR LF, so this finds a CR or LF standing alone inside a line.
    for (auto line : lines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos);
}

TEST(LayoutTest, OnlyTheFieldsHaveATypingLimit)
{
    for (const auto &control : Controls) {
        SCOPED_TRACE(std::string(control.array) + std::to_string(control.index));
        EXPECT_EQ(control.typingLimit, control.array == "Text2" ? 4 : 0);
    }
    EXPECT_TRUE(layout::Find("Text2", 2).readOnly);
    EXPECT_TRUE(layout::Find("Text1", 0).readOnly);
    EXPECT_FALSE(layout::Find("Text2", 0).readOnly);
}

} // namespace
