#include "web_window.h"

#include "page_elements.h"
#include "page_events.h"

#include <algorithm>
#include <string_view>

using emscripten::val;
using page_events::Listen;

void WebWindow::createList(const std::string &id, Attributes &attributes)
{
    // A <select> collapses the blanks of its lines; this list box keeps them.
    attributes.set("role", "listbox").set("tabindex", "0");
    listId_ = id;
    emptyListPartId_ = id + "_empty";
    createEmptyListPart();
    attributes.set("aria-owns", emptyListPartId_);
}

// Orca says nothing at all, not even the name, for a list box with nothing inside it: while the
// list is empty, it owns an empty group of lines, which screen readers read as no line.
void WebWindow::createEmptyListPart()
{
    AddElement("#window", "div", Attributes().set("id", emptyListPartId_).set("role", "group"));
}

// Once the list is in the page, with its menu after it.
void WebWindow::listenToList()
{
    Listen(listId_, "mousedown", OnListMouseDown, this);
    Listen(listId_, "keydown", OnListKeyDown, this);
    Listen(listId_, "contextmenu", OnListContextMenu, this);
    Listen(listId_, "focus", OnListFocus, this);
    Listen(listId_, "blur", OnListBlur, this);
    createListMenu();
}

void WebWindow::selectLine(int line, bool scrollToIt)
{
    if (lineCount_ == 0)
        return;
    if (line < 0)
        line = 0;
    if (line >= lineCount_)
        line = lineCount_ - 1;
    val children = list1_["children"];
    markSelection(false);
    if (selectedLine_ >= 0)
        children[selectedLine_]["classList"].call<void>("remove", std::string("selected"));
    selectedLine_ = line;
    val option = children[line];
    option["classList"].call<void>("add", std::string("selected"));
    if (document_["activeElement"].strictlyEquals(list1_))
        markSelection(true);
    if (!scrollToIt)
        return;
    val nearest = val::object();
    nearest.set("block", std::string("nearest"));
    option.call<void>("scrollIntoView", nearest);
}

// The selected line is told to screen readers only while the list has the focus: marked
// elsewhere, the line draws a screen reader's attention from the focused field, and Chromium's
// Orca then echoes no edit in it.
void WebWindow::markSelection(bool marked)
{
    if (selectedLine_ < 0)
        return;
    val option = list1_["children"][selectedLine_];
    SetAttribute(option, "aria-selected", marked ? "true" : "false");
    if (marked)
        SetAttribute(list1_, "aria-activedescendant", option["id"].as<std::string>());
    else
        list1_.call<void>("removeAttribute", std::string("aria-activedescendant"));
}

void WebWindow::OnListFocus(void *window, val &)
{
    static_cast<WebWindow *>(window)->markSelection(true);
}

void WebWindow::OnListBlur(void *window, val &)
{
    static_cast<WebWindow *>(window)->markSelection(false);
}

// The keys of a Windows list box with single selection.
bool WebWindow::moveSelection(const std::string &key)
{
    if (key == "ArrowDown")
        selectLine(selectedLine_ + 1);
    else if (key == "ArrowUp")
        selectLine(selectedLine_ < 0 ? 0 : selectedLine_ - 1);
    else if (key == "Home")
        selectLine(0);
    else if (key == "End")
        selectLine(lineCount_ - 1);
    else if (key == "PageDown" || key == "PageUp") {
        int page = 1;
        if (lineCount_ > 0) {
            const int lineHeight = list1_["firstElementChild"]["offsetHeight"].as<int>();
            if (lineHeight > 0)
                page = std::max(1, list1_["clientHeight"].as<int>() / lineHeight - 1);
        }
        selectLine(key == "PageDown" ? std::max(selectedLine_, 0) + page : selectedLine_ - page);
    } else
        return false;
    return true;
}

void WebWindow::OnListKeyDown(void *window, val &event)
{
    auto *self = static_cast<WebWindow *>(window);
    self->openedByPointer_ = false;
    const std::string key = TextOf(event, "key");
    // With nothing to copy, the copy keys do nothing: WebKit's own copy of an empty selection
    // would empty the clipboard.
    // Ctrl+C by the key's place, which a Bulgarian layout gives the letter «с».
    const std::string code = TextOf(event, "code");
    if (event["ctrlKey"].as<bool>() && !event["altKey"].as<bool>() &&
        !event["metaKey"].as<bool>() && (code == "KeyC" || code == "Insert" || key == "Insert") &&
        !self->copyCommand()) {
        event.call<void>("preventDefault");
        return;
    }
    if (WithModifier(event))
        return;
    if (self->moveSelection(key) || self->pressOnEnter(key))
        event.call<void>("preventDefault");
}

void WebWindow::OnListMouseDown(void *window, val &event)
{
    auto *self = static_cast<WebWindow *>(window);
    self->openedByPointer_ = true;
    val pointed = self->document_.call<val>("elementFromPoint", event["clientX"].as<int>(),
                                            event["clientY"].as<int>());
    if (!pointed.isNull() && pointed["parentNode"] == self->list1_)
        self->selectLine(val::global("Array")["prototype"]["indexOf"].call<int>(
            "call", self->list1_["children"], pointed));
    // The list takes the focus as any list box does.
}

std::vector<std::string> WebWindow::shownLines() const
{
    std::vector<std::string> lines;
    const val children = list1_["children"];
    const int count = children["length"].as<int>();
    lines.reserve(static_cast<std::size_t>(count));
    for (int line = 0; line < count; ++line)
        lines.push_back(children[line]["textContent"].as<std::string>());
    return lines;
}
