#include "announcement.h"
#include "fake_controls.h"
#include "press.h"
#include "torvane.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AnnouncementTest, EveryPressTellsWhatItDid)
{
    static const struct {
        const char *start;
        const char *end;
        std::int16_t index;
        const char *announced;
    } cases[] = {
        {"100", "200", Torvane::CalculateButton, "Общо: 4"},
        {"", "", Torvane::CalculateButton, "Общо: 0"},
        {"1", "5000", Torvane::CalculateButton, "Общо: 69"},
        {"100", "200", Torvane::ClearButton, "Прозорецът е изчистен."},
        // The failure's own dialog tells it, for either end of the range.
        {"1", "4e4", Torvane::CalculateButton, ""},
        {"1", "-4e4", Torvane::CalculateButton, ""},
        {"100", "200", 2, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end + " index " + std::to_string(c.index));
        FakeControls controls;
        Torvane form{controls};
        form.Form_Load();
        controls.texts[Torvane::StartField] = c.start;
        controls.texts[Torvane::EndField] = c.end;
        const auto failure = PressCommand1(form, c.index);
        EXPECT_EQ(Announcement(form, c.index, failure), c.announced);
    }
}

// A count typed over by the user is not what a press found: the announcement is the form's.
TEST(AnnouncementTest, CountIsTheFormsNotTheTotalFieldsText)
{
    FakeControls controls;
    Torvane form{controls};
    form.Form_Load();
    controls.texts = {"100", "200", ""};
    PressCommand1(form, Torvane::CalculateButton);
    controls.texts[Torvane::TotalField] = "99";
    EXPECT_EQ(Announcement(form, Torvane::CalculateButton, {}), "Общо: 4");
}

// Told again, an announcement differs from the one before it, and is the same text once more
// when read as words; a new one, or the first, is handed on as it is.
TEST(AnnouncementTest, TheSameAnnouncementInARowDiffersFromTheOneBefore)
{
    const std::string count = "Общо: 4";
    const std::string marked = count + "\u00a0";
    const struct {
        const char *what;
        std::string announcement;
        std::string previous;
        std::string handed;
    } cases[] = {
        {"the first", count, "", count},
        {"a second in a row", count, count, marked},
        {"a third in a row", count, marked, count},
        {"another after it", "Общо: 5", marked, "Общо: 5"},
        {"nothing after a count", "", count, ""},
        {"nothing twice", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Repeatable(c.announcement, c.previous), c.handed);
    }
}

} // namespace
