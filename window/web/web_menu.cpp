#include "web_window.h"

#include "page_elements.h"
#include "page_events.h"

#include <algorithm>

using emscripten::val;
using page_events::Listen;

// The list's context menu: a small menu of the page, opened by a right click, the Menu key or
// Shift+F10 on the list. The page's copy event takes Ctrl+C and Ctrl+Insert on the list.
void WebWindow::createListMenu()
{
    const std::string id = listId_ + "_menu";
    AddElement("#window", "div", Attributes().set("id", id).set("role", "menu").set("hidden", ""));
    for (const copying::MenuItem &item : copying::Menu)
        AddElement("#" + id, "div", Attributes().set("role", "menuitem").set("tabindex", "-1"),
                   std::string(item.text));
    listMenu_ = document_.call<val>("getElementById", id);
    Listen(id, "keydown", OnMenuKeyDown, this);
    Listen(id, "click", OnMenuClick, this);
    Listen(id, "focusout", OnMenuFocusOut, this);
    Listen("", "beforecopy", OnBeforeCopy, this);
    Listen("", "copy", OnCopy, this);
}

void WebWindow::OnListContextMenu(void *window, val &event)
{
    event.call<void>("preventDefault");
    static_cast<WebWindow *>(window)->openListMenu(event);
}

// At the pointer for a right click; from the keyboard (no button), below the selected line, or
// at the list's top left corner without one.
void WebWindow::openListMenu(const val &event)
{
    const val origin = window_.call<val>("getBoundingClientRect");
    double left = 0;
    double top = 0;
    // WebKit gives a menu of the keyboard the right button too: what opened it is the list's
    // last press, of a mouse button or of a key.
    if (openedByPointer_ && event["button"].as<int>() == 2) {
        left = event["clientX"].as<double>();
        top = event["clientY"].as<double>();
    } else if (selectedLine_ >= 0) {
        const val line = list1_["children"][selectedLine_].call<val>("getBoundingClientRect");
        left = line["left"].as<double>();
        top = line["bottom"].as<double>();
    } else {
        const val list = list1_.call<val>("getBoundingClientRect");
        left = list["left"].as<double>() + list1_["clientLeft"].as<double>();
        top = list["top"].as<double>() + list1_["clientTop"].as<double>();
    }
    SetStyle(listMenu_, "left", std::to_string(left - origin["left"].as<double>()) + "px");
    SetStyle(listMenu_, "top", std::to_string(top - origin["top"].as<double>()) + "px");

    const val items = listMenu_["children"];
    int first = -1;
    for (std::size_t position = 0; position < copying::Menu.size(); ++position) {
        const bool available = copying::IsAvailable(
            copying::Menu[position].command, static_cast<std::size_t>(lineCount_), selectedLine_);
        SetAttribute(items[position], "aria-disabled", available ? "false" : "true");
        if (available && first < 0)
            first = static_cast<int>(position);
    }
    listMenu_.set("hidden", false);
    items[std::max(first, 0)].call<void>("focus");
}

void WebWindow::closeListMenu(bool focusTheList)
{
    if (listMenu_["hidden"].as<bool>())
        return;
    listMenu_.set("hidden", true);
    if (focusTheList)
        list1_.call<void>("focus");
}

// Up and down go round the items, as in a desktop menu; Home and End go to the first and last.
void WebWindow::moveMenuFocus(const std::string &key)
{
    const val items = listMenu_["children"];
    const int count = items["length"].as<int>();
    int at = 0;
    for (int item = 0; item < count; ++item)
        if (items[item].strictlyEquals(document_["activeElement"]))
            at = item;
    if (key == "ArrowDown")
        at = (at + 1) % count;
    else if (key == "ArrowUp")
        at = (at + count - 1) % count;
    else if (key == "Home")
        at = 0;
    else if (key == "End")
        at = count - 1;
    items[at].call<void>("focus");
}

void WebWindow::chooseMenuItem(const val &item)
{
    const val items = listMenu_["children"];
    for (std::size_t position = 0; position < copying::Menu.size(); ++position) {
        if (!items[position].strictlyEquals(item))
            continue;
        if (item.call<std::string>("getAttribute", std::string("aria-disabled")) == "true")
            return;
        // The menu closes first, as a desktop menu does before its command runs: the copy then
        // comes from the list, where the focus already is, and a screen reader tells it there.
        closeListMenu(true);
        // Through the page's copy event, as the keys: a command the user chose needs no
        // permission to write the clipboard.
        menuCommand_ = copying::Menu[position].command;
        document_.call<bool>("execCommand", std::string("copy"));
        menuCommand_.reset();
        return;
    }
}

void WebWindow::OnMenuKeyDown(void *window, val &event)
{
    auto *self = static_cast<WebWindow *>(window);
    const std::string key = event["key"].as<std::string>();
    if (key == "Escape" || key == "Tab")
        self->closeListMenu(true);
    else if (key == "Enter" || key == " ")
        self->chooseMenuItem(event["target"]);
    else if (key == "ArrowDown" || key == "ArrowUp" || key == "Home" || key == "End")
        self->moveMenuFocus(key);
    else
        return;
    // Handled here, Enter presses no button and Escape closes nothing else.
    event.call<void>("preventDefault");
    event.call<void>("stopPropagation");
}

void WebWindow::OnMenuClick(void *window, val &event)
{
    static_cast<WebWindow *>(window)->chooseMenuItem(event["target"]);
}

// A click elsewhere or another window taking the focus closes the menu, as on the desktop.
void WebWindow::OnMenuFocusOut(void *window, val &event)
{
    auto *self = static_cast<WebWindow *>(window);
    const val next = event["relatedTarget"];
    if (next.isNull() || !self->listMenu_.call<bool>("contains", next))
        self->closeListMenu(false);
}

// What the page's copy event copies: the menu's command while it runs, else the selected line
// for the keys while the list has the focus. Anywhere else the browser copies its own selection.
std::optional<copying::Command> WebWindow::copyCommand() const
{
    std::optional<copying::Command> command = menuCommand_;
    if (!command && document_["activeElement"].strictlyEquals(list1_))
        command = copying::Command::Line;
    if (command &&
        !copying::IsAvailable(*command, static_cast<std::size_t>(lineCount_), selectedLine_))
        return std::nullopt;
    return command;
}

// A page copies without a selection only when it cancels the beforecopy event.
void WebWindow::OnBeforeCopy(void *window, val &event)
{
    if (static_cast<WebWindow *>(window)->copyCommand())
        event.call<void>("preventDefault");
}

void WebWindow::OnCopy(void *window, val &event)
{
    const auto *self = static_cast<WebWindow *>(window);
    const auto command = self->copyCommand();
    if (!command)
        return;
    event["clipboardData"].call<void>(
        "setData", std::string("text/plain"),
        copying::Text(*command, self->shownLines(), self->selectedLine_, copying::LineEnd));
    event.call<void>("preventDefault");
}
