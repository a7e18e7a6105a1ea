#include "field_edit.h"

#include "grapheme_clusters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Counted in UTF-16 code units, not in visible characters: an emoji outside the basic plane takes
// two of the four places, so it no longer fits after "123".
constexpr std::size_t FieldLimit = 4;

// The field's text after the edit, as a front end would leave it.
std::u16string Edited(std::u16string_view shown, std::size_t start, std::size_t end,
                      std::u16string_view inserted, std::size_t limit = FieldLimit)
{
    // The start must not lie beyond the shown text, since substr throws there. The test with a
    // selection beyond the text therefore calls Kept directly.
    std::u16string text(shown.substr(0, start));
    // Kept returns only the part to insert. For "1234" with units 1 to 3 selected and "abcdef"
    // inserted, two units stay, two places are free, and "ab" goes between "1" and "4".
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

        // Invisible: a field that showed 12 must not read 0 or 1.
        {"right-to-left mark", u"", 0, 0, u"\u200F12", u"12"},
        {"left-to-right mark", u"", 0, 0, u"1\u200E2", u"12"},
        {"Arabic letter mark", u"", 0, 0, u"\u061C12", u"12"},
        {"embeddings and overrides", u"", 0, 0, u"\u202A1\u202B2\u202C\u202D3\u202E4", u"1234"},
        {"isolates", u"", 0, 0, u"\u20661\u20672\u2068\u2069", u"12"},
        {"byte-order mark", u"", 0, 0, u"\uFEFF12", u"12"},
        {"zero-width space between digits", u"", 0, 0, u"1\u200B2", u"12"},
        {"word joiner", u"", 0, 0, u"1\u20602", u"12"},
        {"invisible marks do not count towards the limit", u"", 0, 0,
         u"\u200F\uFEFF\u200B1\u200B2\u200B3\u200B4\u200B5", u"1234"},
        {"a joiner between digits", u"", 0, 0, u"1\u200D2", u"12"},
        {"a non-joiner between digits", u"", 0, 0, u"1\u200C2", u"12"},
        {"a joiner at the end", u"1", 1, 1, u"2\u200D", u"12"},
        {"a joiner within a joined emoji stays", u"", 0, 0, u"❤\u200D🔥", u"❤\u200D🔥"},
        {"a joiner joining the emoji before", u"❤", 1, 1, u"\u200D🔥", u"❤\u200D🔥"},

        // Blanks that look like a blank read as one.
        {"no-break space", u"", 0, 0, u"1\u00A02", u"1 2"},
        {"thin space", u"", 0, 0, u"1\u20092", u"1 2"},
        {"narrow no-break space", u"", 0, 0, u"1\u202F2", u"1 2"},
        {"figure space", u"", 0, 0, u"1\u20072", u"1 2"},
        {"ideographic space", u"", 0, 0, u"1\u30002", u"1 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(Edited(c.shown, c.start, c.end, c.inserted), c.expected);
    }
}

// Only what the typing limit cuts off is refused: a line break, a control or an invisible mark
// dropped is the field's rule, not a refusal to tell.
TEST(FieldEditTest, RefusesOnlyWhatTheLimitCutsOff)
{
    static const struct {
        const char *description;
        std::u16string shown;
        std::size_t start;
        std::size_t end;
        std::u16string inserted;
        bool refused;
    } cases[] = {
        {"fits", u"12", 2, 2, u"34", false},
        {"a fifth character", u"1234", 4, 4, u"5", true},
        {"a fifth character at the start", u"1234", 0, 0, u"9", true},
        {"over a selection, fitting", u"1234", 0, 4, u"5678", false},
        {"a paste longer than the room", u"12", 2, 2, u"345", true},
        {"an emoji without room", u"123", 3, 3, u"😀", true},
        {"a line break and what follows", u"", 0, 0, u"1\n23456", false},
        {"controls and invisible marks", u"", 0, 0, u"\x1b1\u200B2\uFEFF3\u200F4", false},
        {"nothing", u"1234", 4, 4, u"", false},
        {"only a line break into a full field", u"1234", 4, 4, u"\r\n", false},
        {"into a longer text the program set", u"32000", 5, 5, u"1", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(field_edit::Insert(c.shown, c.start, c.end, c.inserted, FieldLimit).refused,
                  c.refused);
    }
}

// A key held down at a full field is told once; again once the text changed or the focus came
// back.
TEST(FieldEditTest, ARefusalIsToldOnceWhileNothingChanges)
{
    field_edit::RefusalNotice notice;
    EXPECT_TRUE(notice.Refused());
    EXPECT_FALSE(notice.Refused());
    EXPECT_FALSE(notice.Refused());
    notice.Changed();
    EXPECT_TRUE(notice.Refused());
    EXPECT_FALSE(notice.Refused());
}

// However long the text, a front end that hands over only its first InsertionPrefix units
// leaves the field as the whole text's line would: texts of 100 MB, one line to their end or
// broken into lines, from each of their first few hundred places, into every place of a few
// shown texts. The whole line is read to its end from the first places; from the others, its
// first 4096 units stand for it.
TEST(FieldEditTest, AHugeTextKeepsWhatItsPrefixKeeps)
{
    static const std::u16string pieces[] = {
        u"1",      u"\u0306", u"\u200D", u"😀",  u"🇧",      u"\uFEFF",
        u"\u200B", u"\t",     u"\x1b",   u"\n", u"\u00A0", u"\u200F",
    };
    static const std::u16string shownTexts[] = {u"", u"1", u"12", u"123", u"👨"};
    for (const bool breaksLines : {false, true}) {
        std::u16string huge;
        huge.reserve(50'000'000);
        for (std::size_t i = 0; huge.size() < 50'000'000; ++i) {
            const std::u16string &piece = pieces[(i * 7 + i / 3) % std::size(pieces)];
            huge += piece == u"\n" && !breaksLines ? u"2" : piece;
        }
        for (std::size_t from = 0; from < 500; ++from) {
            const std::u16string_view whole = std::u16string_view(huge).substr(from);
            const std::u16string line =
                field_edit::OneLine(from < 4 ? whole : whole.substr(0, 4096));
            const std::u16string_view prefix = whole.substr(0, field_edit::InsertionPrefix);
            for (const std::u16string &shown : shownTexts)
                for (std::size_t at = 0; at <= shown.size(); ++at) {
                    const field_edit::Insertion fromLine =
                        field_edit::Insert(shown, at, at, line, FieldLimit);
                    const field_edit::Insertion fromPrefix =
                        field_edit::Insert(shown, at, at, prefix, FieldLimit);
                    ASSERT_EQ(fromLine.kept, fromPrefix.kept) << from;
                    ASSERT_EQ(fromLine.refused, fromPrefix.refused) << from;
                }
        }
    }
}

// The statement box has no limit; its text stays one line only where it is a single-line field.
TEST(FieldEditTest, WithoutALimitKeepsTheWholeFirstLine)
{
    // A limit of 0 means no limit, yet the line feed still ends the inserted text.
    EXPECT_EQ(Edited(u"", 0, 0, u"123456\n7", 0), u"123456");
}

// A front end may hand over a selection beyond the text; it is taken as ending there.
TEST(FieldEditTest, SelectionBeyondTheTextEndsAtIt)
{
    // Both ends of the selection are taken as 2, so nothing is replaced; two places of the four
    // remain and "34" fills them.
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
                            // The line without a limit, joiners that join nothing dropped.
                            const std::u16string line =
                                field_edit::Kept(shown, start, end, inserted, 0);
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
