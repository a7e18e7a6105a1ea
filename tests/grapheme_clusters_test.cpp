/*
 * Compares grapheme::ClusterEnds with Unicode's own break cases, then tries it on empty and on
 * broken UTF-16. Parse turns a case line into UTF-16 text and the offsets, in code units and not
 * characters, at which a cluster must end. AppendUtf16 does the encoding, so a character outside
 * the basic plane moves the next offset by two.
 */
#include "grapheme_clusters.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Unicode's own cases, one text each: "÷ 0020 × 0308 ÷" is a blank with its combining mark,
// one cluster.
const char *const UnicodeCases[] = {
#include "grapheme_break_test_cases.inc"
};

void AppendUtf16(std::u16string &text, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        text += static_cast<char16_t>(codePoint);
        return;
    }
    // U+1F600 leaves 0xF600 here: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00.
    codePoint -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    text += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
}

struct Case {
    std::u16string text;
    std::vector<std::size_t> ends;
};

Case Parse(const std::string &line)
{
    Case parsed;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        if (word == "÷") {
            // The leading ÷ stands before any text and ends no cluster. "÷ 0020 × 0308 ÷" gives
            // the ends {2}.
            if (!parsed.text.empty())
                parsed.ends.push_back(parsed.text.size());
        } else if (word != "×") {
            AppendUtf16(parsed.text, static_cast<char32_t>(std::stoul(word, nullptr, 16)));
        }
    }
    return parsed;
}

TEST(GraphemeClustersTest, MatchesUnicodesBreakTest)
{
    // With a nearly empty include the loop would pass having compared almost nothing.
    ASSERT_GT(std::size(UnicodeCases), 500u);
    for (const char *line : UnicodeCases) {
        SCOPED_TRACE(line);
        const Case c = Parse(line);
        EXPECT_EQ(grapheme::ClusterEnds(c.text), c.ends);
    }
}

TEST(GraphemeClustersTest, EmptyTextHasNoCluster)
{
    EXPECT_TRUE(grapheme::ClusterEnds(u"").empty());
}

// Broken UTF-16 from a clipboard still ends somewhere: each lone half stands as a character.
TEST(GraphemeClustersTest, LoneSurrogatesAreCountedOneUnitEach)
{
    const std::u16string text{u'1', char16_t(0xD83D), u'2', char16_t(0xDE00)};
    EXPECT_EQ(grapheme::ClusterEnds(text), (std::vector<std::size_t>{1, 2, 3, 4}));
}

} // namespace
