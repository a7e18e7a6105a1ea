// Prints where a control of the layout table stands in the window, in pixels at 96 DPI:
// "LEFT TOP WIDTH HEIGHT", for the scripts that click into a real window.
//   control_place NAME   (NAME as the window names it: Text2_0, List1_0, Command1_1)
#include "rules.h"

#include <cstdio>

int main(int argc, char **argv)
{
    const layout::Control *control = argc == 2 ? rules::Named(argv[1]) : nullptr;
    if (!control) {
        std::fprintf(stderr, "usage: control_place NAME, the name of a control of the window\n");
        return 2;
    }
    const auto pixels = [](int twips) { return rules::Pixels(twips, rules::StandardDpi); };
    std::printf("%d %d %d %d\n", pixels(control->left), pixels(control->top),
                pixels(control->width), pixels(control->height));
    return 0;
}
