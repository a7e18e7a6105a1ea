#pragma once

#include "layout.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What every front end makes of the layout table: the names, orders and texts that the window
// has whatever draws it. A front end only maps these onto its toolkit.
namespace rules {

// Texts the window shows that are no widget's own.
// Shown when the end value does not fit a signed 16-bit integer once rounded.
inline constexpr std::string_view OverflowMessage =
    "Крайната стойност е извън обхвата, който програмата може да обработи "
    "(от -32768 до 32767). Въведете число в този обхват.";
// Shown when a command fails in any other way; the window stays usable.
inline constexpr std::string_view UnexpectedErrorMessage =
    "Възникна неочаквана грешка. Командата не беше изпълнена.";
// The button that closes a message, as Qt's Bulgarian translation names it.
inline constexpr std::string_view MessageButtonText = "Добре";
// Told to screen readers once «Изтрий» has emptied the window.
inline constexpr std::string_view ClearedAnnouncement = "Прозорецът е изчистен.";
// Told to screen readers once when a field's typing limit refused what was typed or pasted: a
// sighted user sees that the fifth digit did not appear, a blind one hears only the key.
inline constexpr std::string_view RefusedInputAnnouncement = "Полето приема най-много 4 знака.";
// Shown, with no window to own it, when the window cannot be created.
inline constexpr std::string_view StartFailedMessage =
    "Програмата не успя да отвори прозореца си и ще бъде затворена. "
    "Затворете други програми и опитайте отново.";
// Shown by the web page in place of the window when its module cannot start, and when the
// browser runs no script: the page holds both without the module.
inline constexpr std::string_view PageStartFailedMessage =
    "Програмата не успя да се зареди: файловете ѝ torvane.js и torvane.wasm липсват, "
    "повредени са или сървърът ги отказва. Презаредете страницата; ако това не помогне, "
    "съобщете на администратора на сайта.";
// Shown by the page opened as a file, where browsers refuse the module to it.
inline constexpr std::string_view PageOpenedFromDiskMessage =
    "Страницата е отворена като файл от диска, а така браузърът не зарежда програмата. "
    "Отворете я през уеб адрес (http:// или https://): стъпките за публикуване в README "
    "показват как. Без сървър отворете файла Torvane.html от същата папка.";
// Shown by the page while its module is on its way.
inline constexpr std::string_view PageLoadingMessage = "Програмата се зарежда…";
inline constexpr std::string_view PageNeedsScriptMessage =
    "Тази страница се нуждае от JavaScript: разрешете го в браузъра, за да работи програмата.";

// A label's fill is light or bright, and so is a button's: black reads on every one, whatever
// text colour the system's scheme would give.
constexpr layout::Rgb TextOnFill{0, 0, 0};

constexpr int StandardDpi = 96; // a CSS pixel, and Qt's device-independent pixel
constexpr int PointsPerInch = 72;
constexpr int TwipsPerStandardPixel = layout::TwipsPerInch / StandardDpi;
// Rounded to the nearest pixel, as Windows' MulDiv does.
int Pixels(int twips, int dpi);
int PointsToPixels(int points, int dpi);

// A control's name in every front end and test: its array and index, "Text2_0", "Command1_1".
std::string Name(const layout::Control &control);
const layout::Control *Named(std::string_view name);

// The label naming a field, and the field a label names; nullptr where there is none.
const layout::Control *LabelOf(const layout::Control &field);
const layout::Control *FieldNamedBy(const layout::Control &label);
// The window's title: the label that names no field.
bool IsTitle(const layout::Control &control);

// What a screen reader says for a control: its label's text for a field, else the table's
// name for it, else its caption.
std::string_view AccessibleName(const layout::Control &control);

// The order of reading: the title, then the controls in focus order, each field after the
// label that names it. Every control of the table appears once.
std::array<const layout::Control *, layout::ControlCount> ReadingOrder();

// The button that Enter presses while `focused` has the focus (nullptr: none of the window's
// controls): a focused button itself, from anywhere else «Изчисли», as a dialog's default.
const layout::Control &PressedByEnter(const layout::Control *focused);

// A text's lines, split at CR LF; the break after the last line ends it and opens no new one.
std::vector<std::string_view> Lines(std::string_view text);
// The same lines joined by another line break, with none after the last.
std::string WithLineBreaks(std::string_view text, std::string_view lineBreak);

} // namespace rules
