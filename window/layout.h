#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The window as laid out, shared by every front end. Positions and sizes are in twips from the
// top left corner of the client area; texts are UTF-8. What the front ends derive from it (names,
// orders, which button Enter presses) is in rules.h.
namespace layout {

// At 96 dots per inch one dot is 1440 / 96 = 15 twips, so the client width of 7260 twips is 484
// dots.
constexpr int TwipsPerInch = 1440;

struct Rgb {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
};

// A kind added here takes focus unless TakesFocus is changed too, because that function turns away
// Label alone.
enum class Kind { SingleLineText, MultiLineText, List, PushButton, Label };

// The defaults let a row state only what differs from them. The rows use designated initializers,
// which must follow the order of declaration, so moving a member here can stop the table from
// compiling.
struct Control {
    std::string_view array;
    int index = 0;
    Kind kind = Kind::Label;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Unique among all controls, labels included. Only the order matters, so gaps are allowed: the
    // table has no 1.
    int tabIndex = 0;
    std::string_view text = {};
    std::optional<Rgb> background = {}; // empty: the system's window colours
    bool centred = false;
    int typingLimit = 0; // characters the user may type or paste; 0: no limit
    bool readOnly = false;
    bool verticalScrollBar = false;
    int labelledBy = -1;                  // index in Label1 of the label naming a field, or -1
    std::string_view accessibleName = {}; // for controls that no label names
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
extern const Font WindowFont;

constexpr Rgb Peach{255, 192, 128};
// Four characters suffice for 5000, the largest input that the task statement allows.
constexpr int TypingLimit = 4;

// The pieces form one literal, and a piece that does not end in \r\n runs on into the next, so a
// line of text may span two source lines.
inline constexpr std::string_view TaskStatement =
    "Да се реализира проект представящ вътрешнопредметни връзки в Информатика.\r\n"
    "Тема на проекта: Информатика - целочислено частно и остатък.\r\n"
    "Входни данни за проекта са две естествени числа от интервала [1..5000].\r\n"
    "Изходни данни за проекта са всички естествени числа, които отговарят едновременно на "
    "следните условия:\r\n"
    "да се представят като числа, чийто целочислено частно и целочислен остатък са равни\r\n"
    "редицата от изведени числа да имат различно целочислено частно.\r\n"
    "Пример за такъв интервал от числа:\r\n"
    "Вход: 100; 200  Изход:120,143,168,195\r\n"
    "Част от изброените числа могат да бъдат представени като\r\n"
    "120 = 11*10 + 10, т.е. целочислено частно 10, целочислен остатък 10\r\n"
    "и числото\r\n"
    "195 = 14*13 + 13, т.е. целочислено частно 13, целочислен остатък 13\r\n";

// In creation order. Every count a front end needs follows from this table.
// clang-format off
inline constexpr auto Controls = std::to_array<Control>({
    {.array = "Text2", .index = 2, .kind = Kind::SingleLineText,
     .left = 5640, .top = 1920, .width = 1335, .height = 405, .tabIndex = 10,
     .centred = true, .typingLimit = TypingLimit, .readOnly = true, .labelledBy = 3},
    {.array = "Text2", .index = 1, .kind = Kind::SingleLineText,
     .left = 5640, .top = 1200, .width = 1335, .height = 405, .tabIndex = 9,
     .centred = true, .typingLimit = TypingLimit, .labelledBy = 2},
    {.array = "Text2", .index = 0, .kind = Kind::SingleLineText,
     .left = 5640, .top = 600, .width = 1335, .height = 405, .tabIndex = 7,
     .centred = true, .typingLimit = TypingLimit, .labelledBy = 1},
    {.array = "Command1", .index = 1, .kind = Kind::PushButton,
     .left = 5400, .top = 2760, .width = 1695, .height = 375, .tabIndex = 5,
     .text = "Изтрий", .background = Rgb{255, 0, 0}, .centred = true},
    {.array = "Command1", .index = 0, .kind = Kind::PushButton,
     .left = 120, .top = 2760, .width = 1695, .height = 375, .tabIndex = 4,
     .text = "Изчисли", .background = Rgb{128, 255, 128}, .centred = true},
    {.array = "List1", .index = 0, .kind = Kind::List,
     .left = 120, .top = 600, .width = 2655, .height = 2055, .tabIndex = 3,
     .accessibleName = "Резултати"},
    {.array = "Text1", .index = 0, .kind = Kind::MultiLineText,
     .left = 120, .top = 3240, .width = 6975, .height = 1815, .tabIndex = 0,
     .text = TaskStatement, .readOnly = true, .verticalScrollBar = true,
     .accessibleName = "Условие на задачата"},
    {.array = "Label1", .index = 3, .kind = Kind::Label,
     .left = 4440, .top = 1920, .width = 1215, .height = 375, .tabIndex = 11,
     .text = "Общо:", .background = Peach, .centred = true},
    {.array = "Label1", .index = 2, .kind = Kind::Label,
     .left = 4440, .top = 1200, .width = 1215, .height = 375, .tabIndex = 8,
     .text = "Край:", .background = Peach, .centred = true},
    {.array = "Label1", .index = 1, .kind = Kind::Label,
     .left = 4440, .top = 600, .width = 1215, .height = 375, .tabIndex = 6,
     .text = "Начало:", .background = Peach, .centred = true},
    {.array = "Label1", .index = 0, .kind = Kind::Label,
     .left = 840, .top = 0, .width = 5415, .height = 375, .tabIndex = 2,
     .text = "Информатика - целочислено частно и остатък", .background = Peach, .centred = true},
});
// clang-format on

constexpr bool TakesFocus(const Control &control)
{
    // Also decides the size of the focus order through FocusableCount, so both follow from this
    // one test.
    return control.kind != Kind::Label;
}

// A name that no control has gives 0, not an error.
template <std::size_t N>
constexpr std::size_t CountOf(const std::array<Control, N> &table, std::string_view array)
{
    return static_cast<std::size_t>(std::count_if(
        table.begin(), table.end(), [array](const Control &c) { return c.array == array; }));
}

template <std::size_t N> constexpr std::size_t FocusableCount(const std::array<Control, N> &table)
{
    return static_cast<std::size_t>(std::count_if(table.begin(), table.end(), TakesFocus));
}

// These follow the table when a row is added or removed. As it stands they are 11 controls: 3
// fields, 2 buttons, 4 labels, and the list and the task text, which have no constant of their
// own.
inline constexpr std::size_t ControlCount = Controls.size();
inline constexpr std::size_t FieldCount = CountOf(Controls, "Text2");
inline constexpr std::size_t ButtonCount = CountOf(Controls, "Command1");
inline constexpr std::size_t LabelCount = CountOf(Controls, "Label1");

// The controls of a table that take focus, ordered by tab index: exactly as many as there are.
// Controls of one tab index keep the table's order. Ordered while compiling (std::stable_sort is
// not constexpr), so that no program carries a sort for it.
template <const auto &Table>
constexpr std::array<const Control *, FocusableCount(Table)> FocusOrderOf()
{
    std::array<const Control *, FocusableCount(Table)> order{};
    std::size_t next = 0;
    for (const Control &control : Table) {
        if (!TakesFocus(control))
            continue;
        std::size_t place = next++;
        for (; place > 0 && order[place - 1]->tabIndex > control.tabIndex; --place)
            order[place] = order[place - 1];
        order[place] = &control;
    }
    return order;
}

inline constexpr auto FocusOrderTable = FocusOrderOf<Controls>();

constexpr const auto &FocusOrder()
{
    return FocusOrderTable;
}

// Throws std::out_of_range when no row matches both name and index.
const Control &Find(std::string_view array, int index);

} // namespace layout
