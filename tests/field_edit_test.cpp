#include "field_edit.h"

#include "grapheme_clusters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::size_t FieldLimit = 4;

// The field's text after the edit, as a front end would leave it.
std::u16string Edited(std::u16string_view shown, std::size_t start, std::size_t end,
                      std::u16string_view inserted, std::size_t limit = FieldLimit)
{
    std::u16string text(shown.substr(0, start));
    text += field_edit::Kept(shown, start, end, inserted, limit);
    text += shown.substr(end);
    return text;
}

TEST(FieldEditTest, KeepsTheFirstLineOfWholeCharactersThatFit)
{
    static const struct {
        const char *description;
        std::u16string shown;
        std::size_t start;
        std::size_t end;
        std::u16string inserted;
        std::u16string expected;
    } cases[] = {
        {"fits", u"", 0, 0, u"12", u"12"},
        {"longer than the limit", u"", 0, 0, u"123456", u"1234"},
        {"after two", u"12", 2, 2, u"abcdef", u"12ab"},
        {"between two", u"12", 1, 1, u"abcdef", u"1ab2"},
        {"over a selection", u"1234", 1, 3, u"abcdef", u"1ab4"},
        {"at the cursor of a full field", u"1234", 4, 4, u"x", u"1234"},
        {"at the start of a full field", u"1234", 0, 0, u"9", u"1234"},
        {"nothing: only deletes", u"1234", 1, 3, u"", u"14"},
        {"into a longer text the program set", u"32000", 1, 2, u"9", u"3000"},
        {"over the whole of a longer text the program set", u"32000", 0, 5, u"123456", u"1234"},

        {"line feed", u"", 0, 0, u"1\n2", u"1"},
        {"carriage return and line feed", u"", 0, 0, u"1\r\n2", u"1"},
        {"carriage return alone", u"", 0, 0, u"1\r2", u"1"},
        {"a line and its break", u"", 0, 0, u"12\r\n", u"12"},
        {"a break first leaves nothing", u"12", 2, 2, u"\n34", u"12"},
        {"vertical tab, form feed", u"", 0, 0, u"1\v2\f3", u"1"},
        {"next line", u"", 0, 0, u"1\u00852", u"1"},
        {"line separator", u"", 0, 0, u"1\u20282", u"1"},
        {"paragraph separator", u"", 0, 0, u"1\u20292", u"1"},
        {"tab becomes a blank", u"", 0, 0, u"1\t2", u"1 2"},
        {"NUL ends the text", u"", 0, 0, {u'1', u'\0', u'2'}, u"1"},
        {"escape and delete", u"", 0, 0, {0x1B, u'1', 0x7F, u'2'}, u"12"},
        {"C1 control", u"", 0, 0, u"1\u00802", u"12"},
        {"controls do not count towards the limit",
         u"",
         0,
         0,
         {1, 2, u'1', u'2', u'3', u'4', u'5'},
         u"1234"},

        {"emoji whose second half does not fit", u"", 0, 0, u"123😀", u"123"},
        {"emoji into the last place", u"123", 3, 3, u"😀", u"123"},
        {"emoji with room", u"12", 2, 2, u"😀9", u"12😀"},
        {"joined emoji", u"", 0, 0, u"1👨‍👩‍👧", u"1"},
        {"joined emoji, nothing before", u"", 0, 0, u"👨‍👩‍👧", u""},
        {"skin tone", u"", 0, 0, u"👍🏽1", u"👍🏽"},
        {"skin tone without room", u"1", 1, 1, u"👍🏽", u"1"},
        {"variation selector", u"12", 2, 2, u"❤\uFE0F", u"12❤\uFE0F"},
        {"variation selector without room", u"123", 3, 3, u"❤\uFE0F", u"123"},
        {"flag", u"", 0, 0, u"🇧🇬🇧🇬", u"🇧🇬"},
        {"flag without room", u"12", 2, 2, u"🇧🇬", u"12"},
        {"regional indicator pairing with the one before", u"🇧", 2, 2, u"🇬🇧", u"🇧🇬"},
        {"combining mark", u"12", 2, 2, u"и\u0306и\u0306", u"12и\u0306"},
        {"combining mark without room", u"123", 3, 3, u"и\u0306", u"123"},
        {"combining mark joining the letter before", u"12и", 3, 3, u"\u0306", u"12и\u0306"},
        {"two marks of the letter before, room for one", u"12и", 3, 3, u"\u0306\u0301", u"12и"},
        {"Hangul jamo", u"1", 1, 1, u"\u1100\u1161\u11A8", u"1\u1100\u1161\u11A8"},
        {"Hangul jamo without room", u"12", 2, 2, u"\u1100\u1161\u11A8", u"12"},
        // Ka, virama, ta: one conjunct, which a field keeps whole or not at all.
        {"conjunct", u"1", 1, 1, u"\u0915\u094D\u0924", u"1\u0915\u094D\u0924"},
        {"conjunct without room", u"12", 2, 2, u"\u0915\u094D\u0924", u"12"},
        {"conjunct joining the consonant before", u"12\u0915", 3, 3, u"\u094D\u0924", u"12\u0915"},
        {"conjunct with a nukta and a joiner", u"", 0, 0, u"\u0915\u093C\u200D\u094D\u0924", u""},
        {"a virama after a digit joins no consonant", u"123", 3, 3, u"\u094D\u0924", u"123\u094D"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(Edited(c.shown, c.start, c.end, c.inserted), c.expected);
    }
}

// The statement box has no limit; its text stays one line only where it is a single-line field.
TEST(FieldEditTest, WithoutALimitKeepsTheWholeFirstLine)
{
    EXPECT_EQ(Edited(u"", 0, 0, u"123456\n7", 0), u"123456");
}

// A front end may hand over a selection beyond the text; it is taken as ending there.
TEST(FieldEditTest, SelectionBeyondTheTextEndsAtIt)
{
    EXPECT_EQ(field_edit::Kept(u"12", 5, 9, u"345", FieldLimit), u"34");
}

// Every insertion of up to three pieces that a paste can hold, into every text and selection
// of a field: what the field keeps is the start of the inserted line, fits the limit, holds no
// control character and ends where a character as the user sees it ends.
TEST(FieldEditTest, EveryInsertionFitsAndEndsBetweenCharacters)
{
    static const std::u16string pieces[] = {
        u"1",      u"\r",     u"\n",     u"\t",     std::u16string(1, u'\0'),
        u"\u0306", u"\u200D", u"😀",      u"🇧",      u"\uFE0F",
        u"\x7f",   u"\u1100", u"\u1161", u"\u0915", u"\u094D",
    };
    static const std::u16string shownTexts[] = {u"", u"1", u"и", u"12", u"123", u"1234", u"32000"};
    const auto endsACharacter = [](const std::u16string &text, std::size_t at) {
        const std::vector<std::size_t> ends = grapheme::ClusterEnds(text);
        return at == 0 || std::find(ends.begin(), ends.end(), at) != ends.end();
    };
    for (const std::u16string &shown : shownTexts)
        for (std::size_t start = 0; start <= shown.size(); ++start)
            for (std::size_t end = start; end <= shown.size(); ++end)
                for (const auto &first : pieces)
                    for (const auto &second : pieces)
                        for (const auto &third : pieces) {
                            const std::u16string inserted = first + second + third;
                            const std::u16string line = field_edit::OneLine(inserted);
                            const std::u16string kept =
                                field_edit::Kept(shown, start, end, inserted, FieldLimit);
                            const std::size_t staying = shown.size() - (end - start);
                            const std::u16string before(shown.substr(0, start));
                            ASSERT_EQ(line.compare(0, kept.size(), kept), 0);
                            ASSERT_EQ(field_edit::OneLine(kept), kept);
                            if (staying + line.size() <= FieldLimit)
                                ASSERT_EQ(kept, line);
                            else
                                ASSERT_LE(staying + kept.size(), std::max(staying, FieldLimit));
                            ASSERT_TRUE(kept == line ||
                                        endsACharacter(before + line, start + kept.size()) ||
                                        kept.empty());
                        }
}

} // namespace
