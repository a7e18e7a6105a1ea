// Writes a page of the site from its template, with the texts and colours that the page needs
// before its module runs (or when it never does) taken from the window's own table:
//   site_page TEMPLATE OUTPUT
#include "build_settings.h"
#include "layout.h"
#include "rules.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// One pass over the input, so the & of an entity just written is not escaped again: a<b becomes
// a&lt;b. Single quotes stay as they are, so an attribute that takes the result needs double
// quotes.
std::string Html(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string HexColour(layout::Rgb rgb)
{
    // Room for #, six digits and the closing null, with each part at most 255: 0, 128, 255 gives
    // #0080ff.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
    return hex;
}

// The marker must not be empty, or the loop would never end. One that the text lacks changes
// nothing.
void ReplaceAll(std::string &text, std::string_view marker, const std::string &value)
{
    // The search resumes after the inserted value, so a value that contains its own marker is not
    // replaced again.
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: site_page TEMPLATE OUTPUT\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    std::string page{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    // The iterators read the buffer directly and set no end-of-file state, so this catches a
    // template that did not open.
    if (!input) {
        std::fprintf(stderr, "site_page: cannot read %s\n", argv[1]);
        return 1;
    }
    ReplaceAll(page, "@START_FAILURE_MESSAGE@", Html(rules::PageStartFailedMessage));
    ReplaceAll(page, "@FROM_DISK_MESSAGE@", Html(rules::PageOpenedFromDiskMessage));
    ReplaceAll(page, "@LOADING_MESSAGE@", Html(rules::PageLoadingMessage));
    ReplaceAll(page, "@NO_SCRIPT_MESSAGE@", Html(rules::PageNeedsScriptMessage));
    ReplaceAll(page, "@WINDOW_COLOUR@", HexColour(layout::MainWindow.background));
    ReplaceAll(page, "@TORVANE_CONTENT_SECURITY_POLICY@", Html(TORVANE_CONTENT_SECURITY_POLICY));
    // Opened, and so emptied, only once the template is read: a failed read leaves an earlier
    // output alone.
    std::ofstream output(argv[2], std::ios::binary);
    output << page;
    return output.good() ? 0 : 1;
}
