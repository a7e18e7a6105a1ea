// Writes a page of the site from its template, with the texts and colours that the page needs
// before its module runs (or when it never does) taken from the window's own table, and the
// page's start script written in as it is:
//   site_page TEMPLATE OUTPUT [START_SCRIPT]
#include "build_settings.h"
#include "layout.h"
#include "rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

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
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
    return hex;
}

std::optional<std::string> ReadFile(const char *path)
{
    std::ifstream input(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    if (!input)
        return std::nullopt;
    return text;
}

// A script written into the page ends at the first "</script" in it, whatever the case, and
// "<!--" changes how the rest of it is read.
bool EndsItsElementEarly(std::string script)
{
    std::transform(script.begin(), script.end(), script.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return script.find("</script") != std::string::npos || script.find("<!--") != std::string::npos;
}

void ReplaceAll(std::string &text, std::string_view marker, const std::string &value)
{
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: site_page TEMPLATE OUTPUT [START_SCRIPT]\n");
        return 2;
    }
    std::optional<std::string> page = ReadFile(argv[1]);
    if (!page) {
        std::fprintf(stderr, "site_page: cannot read %s\n", argv[1]);
        return 1;
    }
    std::optional<std::string> script;
    if (argc == 4) {
        script = ReadFile(argv[3]);
        if (!script) {
            std::fprintf(stderr, "site_page: cannot read %s\n", argv[3]);
            return 1;
        }
        if (EndsItsElementEarly(*script)) {
            std::fprintf(stderr, "site_page: %s holds text that would end its element early\n",
                         argv[3]);
            return 1;
        }
    }
    ReplaceAll(*page, "@START_FAILURE_MESSAGE@", Html(rules::PageStartFailedMessage));
    ReplaceAll(*page, "@FROM_DISK_MESSAGE@", Html(rules::PageOpenedFromDiskMessage));
    ReplaceAll(*page, "@LOADING_MESSAGE@", Html(rules::PageLoadingMessage));
    ReplaceAll(*page, "@NO_SCRIPT_MESSAGE@", Html(rules::PageNeedsScriptMessage));
    ReplaceAll(*page, "@WINDOW_COLOUR@", HexColour(layout::MainWindow.background));
    ReplaceAll(*page, "@TORVANE_CONTENT_SECURITY_POLICY@", Html(TORVANE_CONTENT_SECURITY_POLICY));
    // Last, so that nothing in the script is taken for a marker.
    if (script)
        ReplaceAll(*page, "@START_SCRIPT@", *script);
    std::ofstream output(argv[2], std::ios::binary);
    output << *page;
    return output.good() ? 0 : 1;
}
