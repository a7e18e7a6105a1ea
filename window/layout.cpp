#include "layout.h"

#include "build_settings.h"

#include <algorithm>
#include <stdexcept>

namespace layout {

namespace {

constexpr Rgb Peach{255, 192, 128};
constexpr int TypingLimit = 4;

constexpr std::string_view TaskStatement =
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

} // namespace

const Window MainWindow{
    TORVANE_PUBLISHER_URL " Информатика - целочислени частно и остатък",
    7260,
    5175,
    {192, 192, 255},
    "torvane",
};

const std::string_view OverflowMessage =
    "Крайната стойност е извън обхвата, който програмата може да обработи "
    "(от -32768 до 32767). Въведете по-малко число.";

const std::string_view UnexpectedErrorMessage =
    "Възникна неочаквана грешка. Командата не беше изпълнена.";

const std::string_view StartFailureMessage =
    "Програмата не успя да се зареди: файловете ѝ torvane.js и torvane.wasm липсват, "
    "повредени са или сървърът ги отказва. Презаредете страницата; ако това не помогне, "
    "съобщете на администратора на сайта.";

const std::string_view NoScriptMessage =
    "Тази страница се нуждае от JavaScript: разрешете го в браузъра, за да работи програмата.";

const Font WindowFont{"Times New Roman", 12, 400, 204};

// clang-format off
const std::array<Control, 11> Controls{{
    // array      index kind                left  top   width height tab text
    {"Text2",    2, Kind::SingleLineText, 5640, 1920, 1335, 405,  10, "", {}, true, TypingLimit, true, false, 3, ""},
    {"Text2",    1, Kind::SingleLineText, 5640, 1200, 1335, 405,  9,  "", {}, true, TypingLimit, false, false, 2, ""},
    {"Text2",    0, Kind::SingleLineText, 5640, 600,  1335, 405,  7,  "", {}, true, TypingLimit, false, false, 1, ""},
    {"Command1", 1, Kind::PushButton,     5400, 2760, 1695, 375,  5,  "Изтрий", Rgb{255, 0, 0}, true, 0, false, false, -1, ""},
    {"Command1", 0, Kind::PushButton,     120,  2760, 1695, 375,  4,  "Изчисли", Rgb{128, 255, 128}, true, 0, false, false, -1, ""},
    {"List1",    0, Kind::List,           120,  600,  2655, 2055, 3,  "", {}, false, 0, false, false, -1, "Резултати"},
    {"Text1",    0, Kind::MultiLineText,  120,  3240, 6975, 1815, 0,  TaskStatement, {}, false, 0, true, true, -1, "Условие на задачата"},
    {"Label1",   3, Kind::Label,          4440, 1920, 1215, 375,  11, "Общо:", Peach, true, 0, false, false, -1, ""},
    {"Label1",   2, Kind::Label,          4440, 1200, 1215, 375,  8,  "Край:", Peach, true, 0, false, false, -1, ""},
    {"Label1",   1, Kind::Label,          4440, 600,  1215, 375,  6,  "Начало:", Peach, true, 0, false, false, -1, ""},
    {"Label1",   0, Kind::Label,          840,  0,    5415, 375,  2,  "Информатика - целочислено частно и остатък", Peach, true, 0, false, false, -1, ""},
}};
// clang-format on

bool TakesFocus(const Control &control)
{
    return control.kind != Kind::Label;
}

std::array<const Control *, 7> FocusOrder()
{
    std::array<const Control *, 7> order{};
    auto next = order.begin();
    for (const Control &control : Controls)
        if (TakesFocus(control))
            *next++ = &control;
    std::sort(order.begin(), order.end(),
              [](const Control *a, const Control *b) { return a->tabIndex < b->tabIndex; });
    return order;
}

const Control &Find(std::string_view array, int index)
{
    for (const Control &control : Controls)
        if (control.array == array && control.index == index)
            return control;
    throw std::out_of_range("no such control");
}

} // namespace layout
