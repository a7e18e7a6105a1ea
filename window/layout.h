#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The window as laid out, shared by every front end. Positions and sizes are in twips from the
// top left corner of the client area; texts are UTF-8.
namespace layout {

constexpr int TwipsPerInch = 1440;

struct Rgb {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
};

enum class Kind { SingleLineText, MultiLineText, List, PushButton, Label };

struct Control {
    std::string_view array;
    int index;
    Kind kind;
    int left;
    int top;
    int width;
    int height;
    int tabIndex;
    std::string_view text;
    std::optional<Rgb> background; // empty: the system's window colours
    bool centred;
    int typingLimit; // characters the user may type or paste; 0: no limit
    bool readOnly;
    bool verticalScrollBar;
    int labelledBy;                  // index in Label1 of the label naming a field, or -1
    std::string_view accessibleName; // for controls that no label names
};

struct Window {
    std::string_view caption;
    int clientWidth;
    int clientHeight;
    Rgb background;
    // resources/<iconName>.png and .ico, and resources/icons/<iconName>-<size>.png
    std::string_view iconName;
};

struct Font {
    std::string_view face;
    int pointSize;
    int weight;
    int characterSet;
};

extern const Window MainWindow;
// Shown when the end value does not fit a signed 16-bit integer once rounded.
extern const std::string_view OverflowMessage;
// Shown when a command fails in any other way; the window stays usable.
extern const std::string_view UnexpectedErrorMessage;
// Shown by the web page in place of the window when its module cannot start, and when the
// browser runs no script; the page holds both without the module.
extern const std::string_view StartFailureMessage;
extern const std::string_view NoScriptMessage;
extern const Font WindowFont;
extern const std::array<Control, 11> Controls; // in creation order

bool TakesFocus(const Control &control);
// The controls that take focus, ordered by tab index.
std::array<const Control *, 7> FocusOrder();
const Control &Find(std::string_view array, int index);

} // namespace layout
