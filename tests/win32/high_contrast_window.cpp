// Torvane's window as it shows under High Contrast Black, for scripts/screenshot-windows.sh.
// Wine cannot turn high contrast on, so this program tells the window that it is on and sets
// that scheme's colours for the Wine session while it runs.
#include "main_window.h"
#include "program.h"

#include <iterator>
#include <vector>

namespace {

constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);

const struct {
    int element;
    COLORREF colour;
} HighContrastBlack[] = {
    {COLOR_WINDOW, Black},          {COLOR_WINDOWTEXT, White},
    {COLOR_3DFACE, Black},          {COLOR_BTNTEXT, White},
    {COLOR_3DHILIGHT, White},       {COLOR_3DLIGHT, White},
    {COLOR_3DSHADOW, White},        {COLOR_3DDKSHADOW, White},
    {COLOR_WINDOWFRAME, White},     {COLOR_HIGHLIGHT, RGB(26, 235, 255)},
    {COLOR_HIGHLIGHTTEXT, Black},   {COLOR_GRAYTEXT, RGB(63, 242, 63)},
    {COLOR_ACTIVECAPTION, Black},   {COLOR_CAPTIONTEXT, White},
    {COLOR_INACTIVECAPTION, Black}, {COLOR_INACTIVECAPTIONTEXT, RGB(63, 242, 63)},
    {COLOR_ACTIVEBORDER, Black},    {COLOR_SCROLLBAR, Black},
};

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    std::vector<int> elements;
    std::vector<COLORREF> scheme;
    std::vector<COLORREF> original;
    for (const auto &entry : HighContrastBlack) {
        elements.push_back(entry.element);
        scheme.push_back(entry.colour);
        original.push_back(GetSysColor(entry.element));
    }
    SetSysColors(static_cast<int>(elements.size()), elements.data(), scheme.data());
    MainWindow::Seams seams;
    seams.highContrast = [] { return true; };
    const int exitCode = RunProgram(instance, showCommand, seams);
    SetSysColors(static_cast<int>(elements.size()), elements.data(), original.data());
    return exitCode;
}
