/*
 * Derives names, label pairs, orders and texts from the layout table by searching it on each call;
 * nothing is cached or changed. LabelOf is the base of the pairing: FieldNamedBy inverts it, and
 * IsTitle, AccessibleName and ReadingOrder build on those two. Controls are compared by address,
 * so callers must pass the table's own elements, not copies.
 */
#include "rules.h"

#include "torvane.h"

#include <algorithm>
#include <cstdint>

namespace rules {

namespace {

int Scale(int value, int numerator, int denominator)
{
    // Widened before multiplying, so the product cannot overflow an int.
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    // Division truncates towards zero, so half is added away from zero: 11 points at 96 dpi give
    // (1056 + 36) / 72 = 15, and -11 gives -15.
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

} // namespace

int Pixels(int twips, int dpi)
{
    return Scale(twips, dpi, layout::TwipsPerInch);
}

int PointsToPixels(int points, int dpi)
{
    return Scale(points, dpi, PointsPerInch);
}

std::string Name(const layout::Control &control)
{
    return std::string(control.array) + "_" + std::to_string(control.index);
}

const layout::Control *Named(std::string_view name)
{
    for (const layout::Control &control : layout::Controls)
        if (Name(control) == name)
            return &control;
    return nullptr;
}

const layout::Control *LabelOf(const layout::Control &field)
{
    if (field.labelledBy < 0)
        return nullptr;
    return &layout::Find("Label1", field.labelledBy);
}

const layout::Control *FieldNamedBy(const layout::Control &label)
{
    if (label.kind != layout::Kind::Label)
        return nullptr;
    for (const layout::Control &control : layout::Controls)
        if (LabelOf(control) == &label)
            return &control;
    return nullptr;
}

bool IsTitle(const layout::Control &control)
{
    return control.kind == layout::Kind::Label && !FieldNamedBy(control);
}

std::string_view AccessibleName(const layout::Control &control)
{
    if (const layout::Control *label = LabelOf(control))
        return label->text;
    if (!control.accessibleName.empty())
        return control.accessibleName;
    return control.text;
}

std::array<const layout::Control *, layout::ControlCount> ReadingOrder()
{
    // Callers dereference every entry, so the steps below must fill the array exactly: at() throws
    // on one too many, while one too few would leave a nullptr at the end.
    std::array<const layout::Control *, layout::ControlCount> order{};
    std::size_t next = 0;
    for (const layout::Control &control : layout::Controls)
        if (IsTitle(control))
            order.at(next++) = &control;
    for (const layout::Control *control : layout::FocusOrder()) {
        if (const layout::Control *label = LabelOf(*control))
            order.at(next++) = label;
        order.at(next++) = control;
    }
    return order;
}

const layout::Control &PressedByEnter(const layout::Control *focused)
{
    if (focused && focused->kind == layout::Kind::PushButton)
        return *focused;
    return layout::Find("Command1", Torvane::CalculateButton);
}

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        // The views point into text, which must outlive them. "a\r\n\r\nb" gives "a", "" and "b";
        // empty text gives no lines.
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string WithLineBreaks(std::string_view text, std::string_view lineBreak)
{
    std::string joined;
    // A flag rather than joined.empty(): after an empty first line the break is still due.
    bool first = true;
    for (std::string_view line : Lines(text)) {
        if (!first)
            joined += lineBreak;
        joined += line;
        first = false;
    }
    return joined;
}

} // namespace rules
