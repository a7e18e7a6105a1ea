// The window's whole road, as a front end drives it, with in-memory fields that hold UTF-16 as
// every toolkit does: insertions typed, pasted or dropped at a cursor or over a selection of the
// three fields, each kept by the field rule and checked against what the rule promises; then a
// press by Enter from a focused control, through PressCommand1 and its announcement, the fields
// read and written back through UTF-8, and the lines and the count against the numbers worked
// out here; then the list's lines as the clipboard gets them; then the same press again, which
// must leave the window as the first one did.
//
// Input: one settings byte, then insertions separated by 0xFF bytes (which UTF-8 never holds).
//   settings, bits 0-1: decimal separator ".", ",", U+066B ARABIC DECIMAL SEPARATOR, "." again
//   settings, bits 2-5: the control with the focus when Enter is pressed, in focus order
//   settings, bit 6: run Form_Load first
//   settings, bit 7: the list line selected for copying is the last, else the first
//   each insertion: one byte, field = byte % 3, selection start = (byte >> 2) & 7 and its
//     length (byte >> 5) & 7, both cut to the field's text; then the inserted text, UTF-8 in
//     which a three-byte sequence may encode a lone surrogate, as a toolkit may hand one over.

#include "announcement.h"
#include "copying.h"
#include "field_edit.h"
#include "grapheme_clusters.h"
#include "layout.h"
#include "press.h"
#include "rules.h"
#include "torvane.h"

#include "controls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string_view input;

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n  input (%zu bytes): \"", what, input.size());
    for (unsigned char c : input)
        std::fprintf(stderr, c >= 0x20 && c < 0x7f && c != '"' ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\"\n");
    std::abort();
}

void Require(bool holds, const char *what)
{
    if (!holds)
        Fail(what);
}

// UTF-8 to UTF-16 as the input spells it: a byte that begins no sequence is U+FFFD, and so is a
// sequence cut short.
std::u16string FromInput(std::string_view bytes)
{
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = byte < 0x80    ? 1
                                   : byte >= 0xF0 ? 4
                                   : byte >= 0xE0 ? 3
                                   : byte >= 0xC0 ? 2
                                                  : 0;
        char32_t point = length == 1   ? byte
                         : length == 2 ? byte & 0x1F
                         : length == 3 ? byte & 0x0F
                                       : byte & 0x07;
        bool whole = length > 0 && at + length <= bytes.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[at + k]);
            whole = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        if (!whole || point > 0x10FFFF) {
            text += u'\uFFFD';
            ++at;
            continue;
        }
        if (point >= 0x10000) {
            text += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(point);
        }
        at += length;
    }
    return text;
}

// What a front end hands the form: UTF-8, a lone surrogate as U+FFFD, as Qt and Windows
// convert it.
std::string ToUtf8(std::u16string_view text)
{
    std::string utf8;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t point = text[at];
        if (point >= 0xD800 && point <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
            text[at + 1] <= 0xDFFF)
            point = 0x10000 + ((point - 0xD800) << 10) + (text[++at] - 0xDC00);
        else if (point >= 0xD800 && point <= 0xDFFF)
            point = 0xFFFD;
        if (point < 0x80) {
            utf8 += static_cast<char>(point);
        } else if (point < 0x800) {
            utf8 += static_cast<char>(0xC0 | (point >> 6));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (point >> 12));
            utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (point >> 18));
            utf8 += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return utf8;
}

// Fields that hold UTF-16, as a toolkit's do, and a list.
class Utf16Controls : public Controls {
public:
    std::array<std::u16string, layout::FieldCount> texts;
    std::array<bool, layout::FieldCount> locked{false, false, true};
    std::vector<std::string> lines;
    std::string separator = ".";

    std::string Text(int text2Index) const override { return ToUtf8(texts.at(text2Index)); }
    void SetText(int text2Index, const std::string &text) override
    {
        texts.at(text2Index) = FromInput(text);
    }
    void SetLocked(int text2Index, bool isLocked) override { locked.at(text2Index) = isLocked; }
    void Clear() override { lines.clear(); }
    void AddItem(const std::string &line) override { lines.push_back(line); }
    std::string DecimalSeparator() const override { return separator; }
};

// One insertion by the user, held to what the field rule promises.
void Insert(std::u16string &shown, std::size_t start, std::size_t end, std::u16string_view inserted,
            std::size_t limit)
{
    const field_edit::Insertion insertion = field_edit::Insert(shown, start, end, inserted, limit);
    const std::u16string &kept = insertion.kept;
    // The same insertion into a field without a limit: the line the field may keep a start of.
    const std::u16string line = field_edit::Kept(shown, start, end, inserted, 0);
    const std::size_t staying = shown.size() - (end - start);
    Require(line.compare(0, kept.size(), kept) == 0, "kept is not the start of the line");
    Require(field_edit::OneLine(kept) == kept, "kept holds a break, a control or a format mark");
    Require(line.size() <= field_edit::InsertionPrefix, "the line is longer than was read");
    if (staying + line.size() <= limit)
        Require(kept == line, "a line that fits was cut");
    else
        Require(staying + kept.size() <= std::max(staying, limit), "kept does not fit the limit");
    Require(insertion.refused == (kept.size() < line.size()),
            "refused does not say that the limit cut the line");
    if (!kept.empty() && kept.size() < line.size()) {
        const std::u16string before = shown.substr(0, start) + line;
        const std::vector<std::size_t> ends = grapheme::ClusterEnds(before);
        Require(std::binary_search(ends.begin(), ends.end(), start + kept.size()),
                "kept ends inside a character");
    }
    // A front end hands over only the first units; more of the same text changes nothing.
    std::u16string longer(inserted);
    while (longer.size() < 2 * field_edit::InsertionPrefix && !inserted.empty())
        longer += inserted;
    if (longer.size() >= field_edit::InsertionPrefix) {
        const field_edit::Insertion cut = field_edit::Insert(
            shown, start, end, std::u16string_view(longer).substr(0, field_edit::InsertionPrefix),
            limit);
        const field_edit::Insertion whole = field_edit::Insert(shown, start, end, longer, limit);
        Require(cut.kept == whole.kept && cut.refused == whole.refused,
                "the first units keep otherwise than the whole text");
    }
    shown = shown.substr(0, start) + kept + shown.substr(end);
}

struct Shown {
    std::array<std::u16string, layout::FieldCount> texts;
    std::vector<std::string> lines;
    std::string announced;
    std::string_view failure;
    std::int16_t foundCount;
    bool operator==(const Shown &) const = default;
};

// The numbers N = i * (i + 2) in [low, high).
std::vector<long long> Family(double low, double high)
{
    std::vector<long long> numbers;
    for (long long i = 1; i * (i + 2) < 40000; ++i)
        if (i * (i + 2) >= low && i * (i + 2) < high)
            numbers.push_back(i * (i + 2));
    return numbers;
}

std::string LineOf(long long n)
{
    const long long i = std::llround(std::sqrt(static_cast<double>(n) + 1)) - 1;
    return " " + std::to_string(n) + " =  " + std::to_string(i + 1) + "* " + std::to_string(i) +
           " +  " + std::to_string(i);
}

// Presses what Enter presses from `focused`, as every front end does, and checks what the
// window shows against the numbers worked out from the fields' texts.
Shown PressByEnter(Torvane &form, Utf16Controls &controls, const layout::Control *focused)
{
    const layout::Control &button = rules::PressedByEnter(focused);
    Require(button.array == "Command1", "Enter presses no button");
    const auto index = static_cast<std::int16_t>(button.index);
    const Shown before{controls.texts, controls.lines, {}, {}, form.FoundCount};

    const double start = ReadNumber(ToUtf8(controls.texts[Torvane::StartField]));
    const double endRounded = std::nearbyint(ReadNumber(ToUtf8(controls.texts[Torvane::EndField])));
    // -32768 fits 16 bits but its absolute value does not.
    const bool endOutOfRange = !(endRounded >= -32767 && endRounded <= 32767);

    const std::string_view failure = PressCommand1(form, index);
    const Shown after{controls.texts, controls.lines, Announcement(form, index, failure), failure,
                      form.FoundCount};

    if (index == Torvane::ClearButton) {
        Require(failure.empty(), "clearing failed");
        Require(after.texts == decltype(after.texts){}, "clearing left a field");
        Require(after.lines.empty() && form.FoundCount == 0, "clearing left lines");
        Require(after.announced == "Прозорецът е изчистен.", "clearing told otherwise");
        return after;
    }
    if (endOutOfRange) {
        Require(failure == rules::OverflowMessage,
                "no overflow message for an end outside 16 bits");
        Require(after.announced.empty(), "a failed press told something");
        Require(after.texts == before.texts && after.lines == before.lines &&
                    after.foundCount == before.foundCount,
                "the window changed before the overflow");
        return after;
    }
    Require(failure.empty(), "a press of an end within 16 bits failed");
    double low = std::fabs(start);
    double high = std::fabs(endRounded);
    if (high < low)
        std::swap(low, high);
    low = std::max(low, 1.0);
    high = std::min(high, 5000.0);
    Require(form.LowBound == low && form.HighBound == high, "the bounds are not the range read");
    Require(ToUtf8(after.texts[Torvane::StartField]) == FormatBound(low, controls.separator),
            "the start field is not its bound written back");
    Require(ToUtf8(after.texts[Torvane::EndField]) == FormatBound(high, controls.separator),
            "the end field is not its bound written back");
    const std::vector<long long> numbers = Family(low, high);
    std::vector<std::string> expected;
    for (const long long n : numbers)
        expected.push_back(LineOf(n));
    Require(after.lines == expected, "the lines are not the family in the range");
    Require(ToUtf8(after.texts[Torvane::TotalField]) == std::to_string(numbers.size()),
            "the total is not the number of lines");
    Require(after.announced == "Общо: " + std::to_string(numbers.size()),
            "the announcement is not the total");
    return after;
}

// The lines as the clipboard gets them, from the list's menu or the copy keys.
void CheckCopying(const std::vector<std::string> &lines, bool lastSelected)
{
    const int selected = lines.empty() ? -1 : lastSelected ? static_cast<int>(lines.size()) - 1 : 0;
    for (const copying::MenuItem &item : copying::Menu) {
        const bool available = copying::IsAvailable(item.command, lines.size(), selected);
        const std::string copied = copying::Text(item.command, lines, selected, copying::LineEnd);
        Require(available == !lines.empty(), "a copy is offered otherwise than there are lines");
        if (!available) {
            Require(copied.empty(), "an unavailable copy copied something");
            continue;
        }
        std::string expected;
        if (item.command == copying::Command::Line) {
            expected = lines[static_cast<std::size_t>(selected)];
        } else {
            for (const std::string &line : lines)
                expected.append(line).append("\n");
        }
        Require(copied == expected, "the clipboard's text is not the lines");
    }
}

// The rules every front end lays the window out by, asked with what the input brings: a
// control's name, a text's lines, a size at some screen density.
void CheckRules(std::string_view bytes)
{
    if (const layout::Control *named = rules::Named(bytes))
        Require(rules::Name(*named) == bytes, "a name finds another control");
    for (const layout::Control &control : layout::Controls) {
        if (const layout::Control *label = rules::LabelOf(control))
            Require(rules::FieldNamedBy(*label) == &control &&
                        rules::AccessibleName(control) == label->text,
                    "a field and its label do not name each other");
    }
    const auto order = rules::ReadingOrder();
    for (const layout::Control &control : layout::Controls)
        Require(std::count(order.begin(), order.end(), &control) == 1,
                "a control is not read exactly once");

    const std::vector<std::string_view> lines = rules::Lines(bytes);
    std::string joined;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        Require(lines[k].find("\r\n") == std::string_view::npos, "a line holds a line break");
        joined.append(k ? "\r\n" : "").append(lines[k]);
    }
    const bool endsWithBreak = bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n";
    Require(joined == bytes.substr(0, bytes.size() - (endsWithBreak ? 2 : 0)),
            "the lines are not the text");
    Require(rules::WithLineBreaks(bytes, "\r\n") == joined, "lines joined otherwise");

    if (bytes.size() >= 3) {
        const int twips = static_cast<std::int16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                                    static_cast<unsigned char>(bytes[1]));
        const int dpi = 72 + static_cast<unsigned char>(bytes[2]) * 2;
        // Rounded half away from zero, as Windows' MulDiv rounds.
        Require(rules::Pixels(twips, dpi) == std::lround(twips * static_cast<double>(dpi) / 1440),
                "twips scaled otherwise");
        Require(rules::PointsToPixels(twips, dpi) ==
                    std::lround(twips * static_cast<double>(dpi) / 72),
                "points scaled otherwise");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    input = std::string_view(reinterpret_cast<const char *>(data), size);
    const std::uint8_t settings = data[0];

    static const char *const separators[] = {".", ",", "\xd9\xab", "."};
    Utf16Controls controls;
    controls.separator = separators[settings & 3];
    Torvane form(controls);
    if (settings & 0x40)
        form.Form_Load();

    std::string_view rest = input.substr(1);
    while (!rest.empty()) {
        const auto place = static_cast<unsigned char>(rest[0]);
        const std::size_t cut = rest.find('\xff', 1);
        const std::string_view bytes =
            rest.substr(1, cut == std::string_view::npos ? cut : cut - 1);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);

        const int field = place % 3;
        std::u16string &shown = controls.texts[static_cast<std::size_t>(field)];
        const std::size_t start = std::min<std::size_t>((place >> 2) & 7, shown.size());
        const std::size_t end = std::min<std::size_t>(start + ((place >> 5) & 7), shown.size());
        const layout::Control &control = layout::Find("Text2", field);
        Require(control.typingLimit == 4, "a field's typing limit is not 4");
        Require(rules::Named(rules::Name(control)) == &control, "a field is not found by its name");
        CheckRules(bytes);
        Insert(shown, start, end, FromInput(bytes), static_cast<std::size_t>(control.typingLimit));
    }

    const auto order = layout::FocusOrder();
    const std::size_t focus = (settings >> 2) & 15;
    const layout::Control *focused = focus < order.size() ? order[focus] : nullptr;

    const Shown first = PressByEnter(form, controls, focused);
    const bool fractionalStart = form.LowBound != std::floor(form.LowBound);
    const bool fractionalEnd = form.HighBound != std::floor(form.HighBound);
    const bool endBelowStart = form.HighBound < form.LowBound;
    CheckCopying(first.lines, settings & 0x80);
    const Shown second = PressByEnter(form, controls, focused);
    // Three results follow from the window's own rules and are left out: a fractional start
    // written back with a separator other than the point reads as its integer part on the next
    // press; a fractional start that the exchange made the end is rounded on the next press; and
    // an end of 0 stays below the start that was raised to 1 (both fields empty give 1 and 0),
    // so the next press exchanges them and writes 1 and 1, with the same empty list.
    if (first.failure.empty() &&
        ((fractionalStart && controls.separator != std::string_view(".")) || fractionalEnd ||
         endBelowStart))
        return 0;
    Require(second == first, "a second press did not repeat the first");
    return 0;
}
