// Prints the window's layout table, what the rules make of it, what a screen reader meets in it
// and the window's cases as JSON, for the browser tests to hold the page against.
#include "case_runner.h"
#include "rules.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Escapes only what JSON forbids inside a string: the quotation mark, the backslash and control
// characters. Every other byte passes through unchanged, so the text must already be UTF-8 for the
// output to be valid JSON.
std::string Json(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        default:
            // Where char is signed, bytes from 0x80 up are negative. Without the cast they would
            // count as below 0x20, and c >> 4 would index before the start of Hex.
            if (static_cast<unsigned char>(c) < 0x20) {
                constexpr char Hex[] = "0123456789abcdef";
                quoted += "\\u00";
                quoted += Hex[c >> 4];
                quoted += Hex[c & 0xF];
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

// A colour that is not set becomes null, which keeps it apart from black, [0, 0, 0].
std::string Json(const std::optional<layout::Rgb> &rgb)
{
    if (!rgb)
        return "null";
    return "[" + std::to_string(rgb->red) + ", " + std::to_string(rgb->green) + ", " +
           std::to_string(rgb->blue) + "]";
}

std::string Json(const std::string &text)
{
    // The explicit conversion selects the string_view overload; passing text as it is would call
    // this function again without end.
    return Json(std::string_view(text));
}

// The callback must return finished JSON for one item, since its result is appended without
// quoting. No items give [].
template <typename Each> std::string JsonList(const auto &items, Each each)
{
    std::string list = "[";
    // Before the first item the list holds just the opening bracket, so a size above 1 means that
    // an item came before and a comma is due.
    for (const auto &item : items)
        list.append(list.size() > 1 ? ", " : "").append(each(item));
    return list.append("]");
}

// A case as the browser tests run it: its steps and its expectations, each named by its kind.
std::string Json(const cases::Case &c)
{
    // An overloaded function cannot be passed as a template argument by name; the lambda leaves
    // the choice of Json until the item's type is known.
    const auto quoted = [](const auto &text) { return Json(text); };
    std::string json = "{\"name\": " + Json(c.name) + ", \"separator\": \"" +
                       (c.separator == cases::Separator::Comma ? "comma" : "point") +
                       "\", \"steps\": " + JsonList(c.steps, [](const cases::Step &step) {
                           return "{\"action\": " + Json(cases::KindOf(step.action).name) +
                                  ", \"target\": " + Json(step.target) +
                                  ", \"text\": " + Json(step.text) +
                                  ", \"cursor\": " + std::to_string(step.cursor) + "}";
                       });
    std::string expected;
    // A kind for which the case yields nothing is left out, while one that yields an empty list is
    // written with "value": [], so the page's tests can tell the two apart.
    for (const cases::Expectation &expectation : cases::Expectations)
        if (const auto texts = expectation.expected(c))
            expected.append(expected.empty() ? "" : ", ")
                .append("{\"kind\": " + Json(expectation.kind) +
                        ", \"value\": " + JsonList(*texts, quoted) + "}");
    return json + ", \"expected\": [" + expected + "]}";
}

} // namespace

int main()
{
    // Takes a pointer, as the items of FocusOrder are passed to it directly; the pointer is
    // dereferenced unchecked, so it must not be null.
    const auto name = [](const layout::Control *control) { return Json(rules::Name(*control)); };
    const layout::Window &window = layout::MainWindow;
    // The c_str() pointers belong to temporaries that live until this whole statement ends, so the
    // Json calls must stay inside it. The arguments must also keep the order and types of the
    // format's placeholders.
    std::printf(
        "{\"caption\": %s, \"twipsPerPixel\": %d, \"width\": %d, \"height\": %d, "
        "\"background\": %s, \"font\": %s, \"overflowMessage\": %s, \"failureMessage\": %s, "
        "\"windowStartFailedMessage\": %s, \"startFailureMessage\": %s, \"fromDiskMessage\": %s, "
        "\"loadingMessage\": %s, \"messageButton\": %s,\n \"focusOrder\": %s,\n "
        "\"readAloud\": %s,\n \"controls\": [",
        Json(window.caption).c_str(), rules::TwipsPerStandardPixel, window.clientWidth,
        window.clientHeight, Json(window.background).c_str(), Json(layout::WindowFont.face).c_str(),
        Json(rules::OverflowMessage).c_str(), Json(rules::UnexpectedErrorMessage).c_str(),
        Json(rules::StartFailedMessage).c_str(), Json(rules::PageStartFailedMessage).c_str(),
        Json(rules::PageOpenedFromDiskMessage).c_str(), Json(rules::PageLoadingMessage).c_str(),
        Json(rules::MessageButtonText).c_str(), JsonList(layout::FocusOrder(), name).c_str(),
        JsonList(cases::ReadAloud(), [](const cases::Heard &heard) {
            return "{\"control\": " + Json(heard.control) + ", \"name\": " + Json(heard.name) + "}";
        }).c_str());
    // Written before each entry and changed to a comma after the first, so no comma trails the
    // last one, which JSON would reject.
    const char *separator = "\n  ";
    for (const layout::Control &c : layout::Controls) {
        std::printf("%s{\"id\": %s, \"left\": %d, \"top\": %d, \"width\": %d, \"height\": %d, "
                    "\"text\": %s, \"lines\": %s, \"background\": %s, \"typingLimit\": %d, "
                    "\"labelledBy\": %d, \"enterPresses\": %s}",
                    separator, name(&c).c_str(), c.left, c.top, c.width, c.height,
                    Json(c.text).c_str(),
                    JsonList(rules::Lines(c.text), [](std::string_view line) { return Json(line); })
                        .c_str(),
                    Json(c.background).c_str(), c.typingLimit, c.labelledBy,
                    name(&rules::PressedByEnter(&c)).c_str());
        separator = ",\n  ";
    }
    std::printf("\n],\n \"clipboardBefore\": %s,\n \"cases\": [",
                Json(cases::ClipboardBefore).c_str());
    // Reset for the second list; otherwise its first case would follow a comma.
    separator = "\n  ";
    for (const cases::Case &c : cases::Table()) {
        std::printf("%s%s", separator, Json(c).c_str());
        separator = ",\n  ";
    }
    std::printf("\n]}\n");
}
