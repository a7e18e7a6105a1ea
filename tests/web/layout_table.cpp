// Prints the window's layout table as JSON, for the browser tests to hold the page against.
#include "rules.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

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
        case '\r':
            quoted += "\\r";
            break;
        case '\n':
            quoted += "\\n";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string Json(const std::optional<layout::Rgb> &rgb)
{
    if (!rgb)
        return "null";
    return "[" + std::to_string(rgb->red) + ", " + std::to_string(rgb->green) + ", " +
           std::to_string(rgb->blue) + "]";
}

} // namespace

int main()
{
    const layout::Window &window = layout::MainWindow;
    std::printf("{\"caption\": %s, \"twipsPerPixel\": %d, \"width\": %d, \"height\": %d, "
                "\"background\": %s, \"font\": %s, \"overflowMessage\": %s, "
                "\"startFailureMessage\": %s,\n \"focusOrder\": [",
                Json(window.caption).c_str(), layout::TwipsPerInch / 96, window.clientWidth,
                window.clientHeight, Json(window.background).c_str(),
                Json(layout::WindowFont.face).c_str(), Json(rules::OverflowMessage).c_str(),
                Json(rules::PageStartFailedMessage).c_str());
    const char *separator = "";
    for (const layout::Control *control : layout::FocusOrder()) {
        std::printf("%s\"%s_%d\"", separator, std::string(control->array).c_str(), control->index);
        separator = ", ";
    }
    std::printf("],\n \"controls\": [");
    separator = "\n  ";
    for (const layout::Control &c : layout::Controls) {
        std::printf("%s{\"id\": \"%s_%d\", \"left\": %d, \"top\": %d, \"width\": %d, "
                    "\"height\": %d, \"text\": %s, \"background\": %s, \"typingLimit\": %d, "
                    "\"labelledBy\": %d, \"accessibleName\": %s}",
                    separator, std::string(c.array).c_str(), c.index, c.left, c.top, c.width,
                    c.height, Json(c.text).c_str(), Json(c.background).c_str(), c.typingLimit,
                    c.labelledBy, Json(c.accessibleName).c_str());
        separator = ",\n  ";
    }
    std::printf("\n]}\n");
}
