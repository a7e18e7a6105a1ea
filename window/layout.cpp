/*
 * Checks the control table while compiling, and defines the window, its font and the lookup by
 * array name and index. The build stops when numbering has gaps, when two fields share a label,
 * when two controls share a tab index, or when a field or button number of Torvane lies beyond the
 * table.
 */
#include "layout.h"

#include "build_settings.h"
#include "torvane.h"

#include <stdexcept>

namespace layout {

namespace {

// Each array is numbered from 0 without a gap.
constexpr bool NumberedWithoutGaps(std::string_view array)
{
    // Indices 0, 2, 2 give a count of 3 and fail at 1, which no control has; so duplicates are
    // caught as well as gaps.
    const std::size_t count = CountOf(Controls, array);
    for (std::size_t index = 0; index < count; ++index)
        if (std::count_if(Controls.begin(), Controls.end(), [&](const Control &c) {
                return c.array == array && c.index == static_cast<int>(index);
            }) != 1)
            return false;
    return true;
}

// Each field's label exists, and no label names two fields.
constexpr bool LabelsNameOneFieldEach()
{
    for (const Control &field : Controls) {
        if (field.labelledBy < 0)
            continue;
        if (field.labelledBy >= static_cast<int>(LabelCount))
            return false;
        // The field itself is the one expected match; a second field with the same label makes it
        // two.
        if (std::count_if(Controls.begin(), Controls.end(), [&](const Control &other) {
                return other.labelledBy == field.labelledBy;
            }) != 1)
            return false;
    }
    return true;
}

constexpr bool TabIndicesAreUnique()
{
    for (const Control &control : Controls)
        if (std::count_if(Controls.begin(), Controls.end(), [&](const Control &other) {
                return other.tabIndex == control.tabIndex;
            }) != 1)
            return false;
    return true;
}

static_assert(NumberedWithoutGaps("Text2") && NumberedWithoutGaps("Command1") &&
              NumberedWithoutGaps("Label1") && NumberedWithoutGaps("List1") &&
              NumberedWithoutGaps("Text1"));
// An absent array passes the gap check with a count of 0, so presence is tested here.
static_assert(CountOf(Controls, "List1") == 1 && CountOf(Controls, "Text1") == 1);
static_assert(Torvane::StartField < FieldCount && Torvane::EndField < FieldCount &&
              Torvane::TotalField < FieldCount);
static_assert(Torvane::CalculateButton < ButtonCount && Torvane::ClearButton < ButtonCount);
static_assert(LabelsNameOneFieldEach());
static_assert(TabIndicesAreUnique());

} // namespace

const Window MainWindow{
    TORVANE_PUBLISHER_URL " " TORVANE_CAPTION, 7260, 5175, {192, 192, 255}, "torvane",
};

const Font WindowFont{"Times New Roman", 12, 400, 204};

const Control &Find(std::string_view array, int index)
{
    for (const Control &control : Controls)
        if (control.array == array && control.index == index)
            return control;
    // A reference has no empty value, so an unknown name or index throws.
    throw std::out_of_range("no such control");
}

} // namespace layout
