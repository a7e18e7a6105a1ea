#include "web_window.h"

#include "announcement.h"
#include "field_input.h"
#include "layout.h"
#include "press.h"
#include "rules.h"

#include <emscripten/em_js.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

using emscripten::val;

namespace {

using PageEventHandler = void (*)(void *, emscripten::EM_VAL);

// The page's events that emscripten's callbacks do not offer (copy, contextmenu, focusout),
// handed to the handler with the event itself.
EM_JS(void, ListenToPage,
      (emscripten::EM_VAL target, const char *type, PageEventHandler handler, void *data), {
          Emval.toValue(target).addEventListener(
              UTF8ToString(type),
              function(event) { getWasmTableEntry(handler)(data, Emval.toHandle(event)); });
      });

// A handler sees the event as a val; nothing it throws may reach the page's event loop.
template <void (*Handle)(void *, val &)> void TakeEvent(void *window, emscripten::EM_VAL handle)
{
    val event = val::take_ownership(handle);
    try {
        Handle(window, event);
    } catch (...) {
        // The window goes on as before the event.
    }
}

template <void (*Handle)(void *, val &)>
void Listen(const val &target, const char *type, void *window)
{
    ListenToPage(target.as_handle(), type, &TakeEvent<Handle>, window);
}

// The browser's languages that name a language: a kiosk whose system locale is C hands the page
// "C", and an empty or broken tag would make Intl throw on the whole list.
EM_JS(emscripten::EM_VAL, WellFormedLanguages, (emscripten::EM_VAL languages), {
    const wellFormed = [];
    for (const tag of Emval.toValue(languages) || []) {
        try {
            Intl.getCanonicalLocales(tag);
            wellFormed.push(tag);
        } catch (error) {
            // not a language tag
        }
    }
    return Emval.toHandle(wellFormed);
});

constexpr int TwipsPerPixel = rules::TwipsPerStandardPixel;
constexpr std::string_view FontFallbacks = "\"Liberation Serif\", \"Tinos\", serif";

// Every length is a multiple of --px, which shrinks below one pixel when the page is narrower
// than the window, so that the whole window scales down uniformly.
std::string Length(int twips)
{
    return "calc(var(--px) * " + std::to_string(twips) + " / " + std::to_string(TwipsPerPixel) +
           ")";
}

std::string Colour(layout::Rgb rgb)
{
    return "rgb(" + std::to_string(rgb.red) + ", " + std::to_string(rgb.green) + ", " +
           std::to_string(rgb.blue) + ")";
}

void SetStyle(val &element, const char *property, const std::string &value)
{
    element["style"].call<void>("setProperty", std::string(property), value);
}

void SetAttribute(val element, const char *name, const std::string &value)
{
    element.call<void>("setAttribute", std::string(name), value);
}

bool WithModifier(const EmscriptenKeyboardEvent &event)
{
    return event.ctrlKey || event.altKey || event.metaKey;
}

// A control that hears nothing would look alive and do nothing: the window does not start.
void Listening(EMSCRIPTEN_RESULT result, const std::string &selector)
{
    if (result != EMSCRIPTEN_RESULT_SUCCESS)
        throw std::runtime_error("no event callback on " + selector + ": " +
                                 std::to_string(result));
}

// Runs work(argument) and tells whether it threw. A failure of the page itself (a DOM call
// that throws) is no C++ exception: catch (...) does not see it, and it would end the module
// where it crosses a noexcept function.
using Work = void (*)(void *);

EM_JS(int, ThrewInThePage, (Work work, void *argument), {
    try {
        wasmTable.get(work)(argument);
        return 0;
    } catch (error) {
        return 1;
    }
});

void Run(void *work)
{
    (*static_cast<const std::function<void()> *>(work))();
}

// The control operations reach the page through here, so that the form sees any failure as
// an exception of its own, as in the other front ends.
void InThePage(const std::function<void()> &work)
{
    if (ThrewInThePage(Run, const_cast<std::function<void()> *>(&work)))
        throw std::runtime_error("the page refused a change");
}

val Create(const char *tag)
{
    return val::global("document").call<val>("createElement", std::string(tag));
}

// The list's lines, each in one call into the page: a press adds up to 69, and every call
// costs. Each returns whether the page refused the change.
EM_JS(int, EmptyList, (emscripten::EM_VAL list, emscripten::EM_VAL emptyPart), {
    try {
        const box = Emval.toValue(list);
        box.replaceChildren();
        box.removeAttribute("aria-activedescendant");
        box.setAttribute("aria-owns", Emval.toValue(emptyPart).id);
        return 0;
    } catch (error) {
        return 1;
    }
});

// A copy of the prepared line, numbered after the list's own id.
EM_JS(int, AppendLine,
      (emscripten::EM_VAL list, emscripten::EM_VAL lineTemplate, int index, const char *text,
       std::size_t length),
      {
          try {
              const box = Emval.toValue(list);
              const line = Emval.toValue(lineTemplate).cloneNode(false);
              line.id = box.id + "_" + index;
              line.textContent = UTF8ToString(text, length);
              box.append(line);
              if (index == 0)
                  box.removeAttribute("aria-owns");
              return 0;
          } catch (error) {
              return 1;
          }
      });

} // namespace

WebWindow::WebWindow()
{
    for (std::size_t index = 0; index < buttons_.size(); ++index)
        buttons_[index] = {this, static_cast<std::int16_t>(index)};
    document_.set("title", std::string(layout::MainWindow.caption));
    const std::string width = std::to_string(layout::MainWindow.clientWidth);
    SetStyle(window_, "--px",
             "min(1px, 100cqw * " + std::to_string(TwipsPerPixel) + " / " + width + ")");
    SetStyle(window_, "width", Length(layout::MainWindow.clientWidth));
    SetStyle(window_, "height", Length(layout::MainWindow.clientHeight));
    SetStyle(window_, "background-color", Colour(layout::MainWindow.background));
    SetStyle(window_, "font-family",
             "\"" + std::string(layout::WindowFont.face) + "\", " + std::string(FontFallbacks));
    SetStyle(window_, "font-size",
             "calc(var(--px) * " + std::to_string(layout::WindowFont.pointSize) + " * " +
                 std::to_string(rules::StandardDpi) + " / " + std::to_string(rules::PointsPerInch) +
                 ")");
    SetStyle(window_, "font-weight", std::to_string(layout::WindowFont.weight));

    // The page's order is the order of the tab key and of a screen reader. No two controls
    // overlap, so the order of drawing does not matter.
    for (const layout::Control *control : rules::ReadingOrder())
        createControl(*control);
    createFailureDialog();
    createAnnouncer();

    form_.Form_Load();
    document_.call<val>("getElementById", rules::Name(*layout::FocusOrder().front()))
        .call<void>("focus");
}

void WebWindow::createControl(const layout::Control &control)
{
    const std::string id = rules::Name(control);
    const std::string text(control.text);
    val element = val::undefined();

    switch (control.kind) {
    case layout::Kind::SingleLineText:
        element = Create("input");
        element.set("type", std::string("text"));
        element.set("id", id);
        element.set("value", text);
        // Not maxlength: it cuts inside a character.
        KeepWhatAFieldKeeps(element,
                            [this] { announce(std::string(rules::RefusedInputAnnouncement)); });
        element.set("readOnly", control.readOnly);
        // What the user types is not remembered by the browser either.
        element.set("autocomplete", std::string("off"));
        element.set("spellcheck", false);
        text2_.at(control.index) = element;
        break;
    case layout::Kind::MultiLineText:
        element = Create("textarea");
        element.set("value", rules::WithLineBreaks(control.text, "\n"));
        // Setting the text leaves the caret, and so the view once focused, at its end.
        element.call<void>("setSelectionRange", 0, 0);
        element.set("readOnly", control.readOnly);
        // Chromium moves no caret through a read-only text area, so a screen reader reads none
        // of its lines with the arrows: the page moves it where the browser does not.
        if (control.readOnly)
            Listen<OnReadOnlyTextKeyDown>(element, "keydown", this);
        element.set("spellcheck", false);
        SetStyle(element, "overflow-y", control.verticalScrollBar ? "scroll" : "auto");
        break;
    case layout::Kind::List:
        // A <select> collapses the blanks of its lines; this list box keeps them.
        element = Create("div");
        SetAttribute(element, "role", "listbox");
        element.set("tabIndex", 0);
        list1_ = element;
        listId_ = id;
        createEmptyListPart();
        lineTemplate_ = Create("div");
        SetAttribute(lineTemplate_, "role", "option");
        SetAttribute(lineTemplate_, "aria-selected", "false");
        break;
    case layout::Kind::PushButton:
        element = Create("button");
        element.set("type", std::string("button"));
        element.set("textContent", text);
        // Marked as a dialog marks its default button; the style moves the mark to a focused one.
        if (control.index == Torvane::CalculateButton)
            element["classList"].call<void>("add", std::string("default"));
        break;
    case layout::Kind::Label:
        if (rules::IsTitle(control)) {
            element = Create("h1");
        } else {
            element = Create("label");
            element.set("htmlFor", rules::Name(*rules::FieldNamedBy(control)));
        }
        element.set("textContent", text);
        break;
    }

    element.set("id", id);
    element["classList"].call<void>("add", std::string("control"));
    SetStyle(element, "left", Length(control.left));
    SetStyle(element, "top", Length(control.top));
    SetStyle(element, "width", Length(control.width));
    SetStyle(element, "height", Length(control.height));
    SetStyle(element, "text-align", control.centred ? "center" : "left");
    if (control.background)
        SetStyle(element, "background-color", Colour(*control.background));
    if (control.background)
        SetStyle(element, "color", Colour(rules::TextOnFill));
    // A label, a button's caption and a field's <label> say the others' names themselves.
    if (const std::string_view name = rules::AccessibleName(control);
        !rules::LabelOf(control) && name != control.text)
        SetAttribute(element, "aria-label", std::string(name));
    window_.call<void>("append", element);

    // Callbacks find their target by selector, so the element must be in the page first.
    const std::string selector = "#" + id;
    if (control.kind != layout::Kind::Label &&
        document_.call<val>("querySelector", selector).isNull())
        throw std::runtime_error("no element answers to " + selector);
    if (control.kind == layout::Kind::PushButton)
        Listening(emscripten_set_click_callback(selector.c_str(), &buttons_.at(control.index),
                                                EM_FALSE, OnButtonClick),
                  selector);
    if (control.kind == layout::Kind::List) {
        Listening(
            emscripten_set_mousedown_callback(selector.c_str(), this, EM_FALSE, OnListMouseDown),
            selector);
        Listening(emscripten_set_keydown_callback(selector.c_str(), this, EM_FALSE, OnListKeyDown),
                  selector);
        Listen<OnListContextMenu>(element, "contextmenu", this);
        Listen<OnListFocus>(element, "focus", this);
        Listen<OnListBlur>(element, "blur", this);
        createListMenu();
    }
    // A text area prints only what its box shows; on paper the statement is this copy, whole.
    if (control.kind == layout::Kind::MultiLineText) {
        val printed = Create("div");
        printed.set("className", std::string("printed-statement"));
        printed.set("textContent", rules::WithLineBreaks(control.text, "\n"));
        window_.call<void>("append", printed);
    }
    if (control.kind == layout::Kind::SingleLineText || control.kind == layout::Kind::MultiLineText)
        Listening(emscripten_set_keydown_callback(selector.c_str(), this, EM_FALSE, OnFieldKeyDown),
                  selector);
}

void WebWindow::createFailureDialog()
{
    failureDialog_ = Create("dialog");
    failureDialog_.set("id", std::string("failure"));
    // A message box: screen readers say its message as it opens, with the focused button.
    SetAttribute(failureDialog_, "role", "alertdialog");
    SetAttribute(failureDialog_, "aria-labelledby", "failure-caption");
    SetAttribute(failureDialog_, "aria-describedby", "failure-message");

    val caption = Create("h2");
    caption.set("id", std::string("failure-caption"));
    caption.set("textContent", std::string(layout::MainWindow.caption));
    failureMessage_ = Create("p");
    failureMessage_.set("id", std::string("failure-message"));
    // A dialog form closes the dialog without script; the dialog gives the focus back.
    val form = Create("form");
    form.set("method", std::string("dialog"));
    val ok = Create("button");
    ok.set("textContent", std::string(rules::MessageButtonText));
    // Firefox's Orca enters the dialog at its caption and says no more of the dialog when the
    // button takes the focus: the button tells the message too.
    SetAttribute(ok, "aria-describedby", "failure-message");
    form.call<void>("append", ok);

    failureDialog_.call<void>("append", caption, failureMessage_, form);
    window_.call<void>("append", failureDialog_);
}

// The list's context menu: a small menu of the page, opened by a right click, the Menu key or
// Shift+F10 on the list. The page's copy event takes Ctrl+C and Ctrl+Insert on the list.
void WebWindow::createListMenu()
{
    listMenu_ = Create("div");
    listMenu_.set("id", listId_ + "_menu");
    SetAttribute(listMenu_, "role", "menu");
    listMenu_.set("hidden", true);
    for (const copying::MenuItem &item : copying::Menu) {
        val element = Create("div");
        SetAttribute(element, "role", "menuitem");
        element.set("tabIndex", -1);
        element.set("textContent", std::string(item.text));
        listMenu_.call<void>("append", element);
    }
    window_.call<void>("append", listMenu_);
    Listen<OnMenuKeyDown>(listMenu_, "keydown", this);
    Listen<OnMenuClick>(listMenu_, "click", this);
    Listen<OnMenuFocusOut>(listMenu_, "focusout", this);
    Listen<OnBeforeCopy>(document_, "beforecopy", this);
    Listen<OnCopy>(document_, "copy", this);
}

namespace {

// How a key moves the caret through a text area, as Selection.modify takes it; to the text's
// start or end, no granularity (Selection.modify would leave the text area).
struct CaretMove {
    const char *key;
    bool ctrl;
    const char *direction;
    const char *granularity;
};

constexpr CaretMove CaretMoves[] = {
    {"ArrowDown", false, "forward", "line"},
    {"ArrowUp", false, "backward", "line"},
    {"ArrowRight", false, "forward", "character"},
    {"ArrowLeft", false, "backward", "character"},
    {"ArrowRight", true, "forward", "word"},
    {"ArrowLeft", true, "backward", "word"},
    {"End", false, "forward", "lineboundary"},
    {"Home", false, "backward", "lineboundary"},
    {"End", true, "forward", ""},
    {"Home", true, "backward", ""},
};

// Once the key's own work is done: moves the caret (extending, the selection) of the text
// area, unless the browser moved it itself, and never past the text's start or end.
EM_JS(void, MoveCaretUnlessMoved,
      (emscripten::EM_VAL handle, bool extend, const char *direction, const char *granularity), {
          const area = Emval.toValue(handle);
          const forward = UTF8ToString(direction) == "forward";
          const by = UTF8ToString(granularity);
          const start = area.selectionStart;
          const end = area.selectionEnd;
          setTimeout(
              function() {
                  if (area.selectionStart != start || area.selectionEnd != end)
                      return;
                  const backward = area.selectionDirection == "backward";
                  const anchor = backward ? end : start;
                  const focus = backward ? start : end;
                  if (forward ? focus >= area.value.length : focus <= 0)
                      return;
                  const to = forward ? area.value.length : 0;
                  if (by) {
                      // Where the page's selection stands at the text area, as in Chromium, it
                      // moves through the text area's own; elsewhere it would move another.
                      const selection = getSelection();
                      const at = Array.prototype.indexOf.call(area.parentNode.childNodes, area);
                      if (selection.anchorNode != area.parentNode || selection.anchorOffset < at ||
                          selection.anchorOffset > at + 1)
                          return;
                      selection.modify(extend ? "extend" : "move", forward ? "forward" : "backward",
                                       by);
                      // Past the first or last line the move leaves the text area, whose own
                      // selection then falls back to its start: to the text's start or end
                      // instead, as in a text area one may edit.
                      const left = area.selectionStart == 0 && area.selectionEnd == 0 &&
                                   (start != 0 || end != 0);
                      if (!left || !(forward || extend))
                          return;
                  }
                  const from = extend ? anchor : to;
                  area.setSelectionRange(Math.min(from, to), Math.max(from, to),
                                         to < from ? "backward" : "forward");
              },
              0);
      });

} // namespace

void WebWindow::OnReadOnlyTextKeyDown(void *, val &event)
{
    if (event["altKey"].as<bool>() || event["metaKey"].as<bool>())
        return;
    const std::string key = event["key"].as<std::string>();
    const bool ctrl = event["ctrlKey"].as<bool>();
    for (const CaretMove &move : CaretMoves)
        if (key == move.key && ctrl == move.ctrl) {
            MoveCaretUnlessMoved(event["target"].as_handle(), event["shiftKey"].as<bool>(),
                                 move.direction, move.granularity);
            return;
        }
}

// Orca says nothing at all, not even the name, for a list box with nothing inside it: while the
// list is empty, it owns an empty group of lines, which screen readers read as no line.
void WebWindow::createEmptyListPart()
{
    emptyListPart_ = Create("div");
    emptyListPart_.set("id", listId_ + "_empty");
    SetAttribute(emptyListPart_, "role", "group");
    window_.call<void>("append", emptyListPart_);
    SetAttribute(list1_, "aria-owns", emptyListPart_["id"].as<std::string>());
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
        // Through the page's copy event, as the keys: a command the user chose needs no
        // permission to write the clipboard.
        menuCommand_ = copying::Menu[position].command;
        document_.call<bool>("execCommand", std::string("copy"));
        menuCommand_.reset();
        closeListMenu(true);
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

// A polite live region, in the page from the start: screen readers watch only regions that
// were there before their text changed.
void WebWindow::createAnnouncer()
{
    announcer_ = Create("div");
    announcer_.set("id", std::string("announcement"));
    SetAttribute(announcer_, "role", "status");
    window_.call<void>("append", announcer_);
}

// Never the text the region holds already: the second «Общо: 4» in a row would go unheard.
void WebWindow::announce(const std::string &text)
{
    announced_ = Repeatable(text, announced_);
    if (announced_.empty())
        announcer_.call<void>("replaceChildren");
    else
        announcer_.call<void>("replaceChildren", document_.call<val>("createTextNode", announced_));
}

void WebWindow::pressButton(std::int16_t index)
{
    const std::string_view failure = PressCommand1(form_, index);
    announce(Announcement(form_, index, failure));
    if (failure.empty()) {
        // A screen reader entering the list reads its current line: the first one.
        selectLine(0, false);
        return;
    }
    failureMessage_.set("textContent", std::string(failure));
    failureDialog_.call<void>("showModal");
}

EM_BOOL WebWindow::OnButtonClick(int, const EmscriptenMouseEvent *, void *button)
{
    const auto *pressed = static_cast<Button *>(button);
    pressed->window->pressButton(pressed->index);
    return EM_FALSE;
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

// Only the fields and the list hand Enter over: a focused button takes it as a press of its own.
// Keypad Enter has the same key.
bool WebWindow::pressOnEnter(const std::string &key)
{
    if (key != "Enter")
        return false;
    const val focused = document_["activeElement"];
    const layout::Control *control =
        focused.isNull() ? nullptr : rules::Named(focused["id"].as<std::string>());
    pressButton(static_cast<std::int16_t>(rules::PressedByEnter(control).index));
    return true;
}

EM_BOOL WebWindow::OnListKeyDown(int, const EmscriptenKeyboardEvent *event, void *window)
{
    auto *self = static_cast<WebWindow *>(window);
    self->openedByPointer_ = false;
    // With nothing to copy, the copy keys do nothing: WebKit's own copy of an empty selection
    // would empty the clipboard.
    // Ctrl+C by the key's place, which a Bulgarian layout gives the letter «с».
    const std::string_view code = event->code;
    if (event->ctrlKey && !event->altKey && !event->metaKey &&
        (code == "KeyC" || code == "Insert" || std::string_view(event->key) == "Insert") &&
        !self->copyCommand())
        return EM_TRUE;
    if (WithModifier(*event))
        return EM_FALSE;
    return self->moveSelection(event->key) || self->pressOnEnter(event->key) ? EM_TRUE : EM_FALSE;
}

// Handled, the key goes no further: its keypress would press the OK of the overflow dialog.
EM_BOOL WebWindow::OnFieldKeyDown(int, const EmscriptenKeyboardEvent *event, void *window)
{
    if (WithModifier(*event))
        return EM_FALSE;
    return static_cast<WebWindow *>(window)->pressOnEnter(event->key) ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebWindow::OnListMouseDown(int, const EmscriptenMouseEvent *event, void *window)
{
    auto *self = static_cast<WebWindow *>(window);
    self->openedByPointer_ = true;
    val pointed = self->document_.call<val>("elementFromPoint", event->clientX, event->clientY);
    if (!pointed.isNull() && pointed["parentNode"] == self->list1_)
        self->selectLine(val::global("Array")["prototype"]["indexOf"].call<int>(
            "call", self->list1_["children"], pointed));
    // The list takes the focus as any list box does.
    return EM_FALSE;
}

std::string WebWindow::Text(int text2Index) const
{
    val value = val::undefined();
    InThePage([&] { value = text2_.at(text2Index)["value"]; });
    // A press on a text no field holds fails as any other failed press does.
    return WithinCapacity(value).as<std::string>();
}

void WebWindow::SetText(int text2Index, const std::string &text)
{
    // Only what the user types, pastes, drops or composes is held to the typing limit.
    InThePage([&] { text2_.at(text2Index).set("value", text); });
}

void WebWindow::SetLocked(int text2Index, bool locked)
{
    InThePage([&] { text2_.at(text2Index).set("readOnly", locked); });
}

void WebWindow::Clear()
{
    if (EmptyList(list1_.as_handle(), emptyListPart_.as_handle()))
        throw std::runtime_error("the page refused a change");
    lineCount_ = 0;
    selectedLine_ = -1;
}

void WebWindow::AddItem(const std::string &line)
{
    if (AppendLine(list1_.as_handle(), lineTemplate_.as_handle(), lineCount_, line.data(),
                   line.size()))
        throw std::runtime_error("the page refused a change");
    ++lineCount_;
}

std::string WebWindow::DecimalSeparator() const
{
    std::string separator;
    InThePage([&] { separator = askedSeparator(); });
    return separator;
}

std::string WebWindow::askedSeparator() const
{
    // The browser keeps one languages list until the user changes it; a number format costs a
    // tenth of a millisecond, twice in every press.
    const val languages = val::global("navigator")["languages"];
    if (languages.strictlyEquals(separatorLanguages_))
        return separator_;
    separatorLanguages_ = languages;
    separator_ = ".";
    // With no language left, the browser's own default would decide: the point stays.
    const val wellFormed = val::take_ownership(WellFormedLanguages(languages.as_handle()));
    if (wellFormed["length"].as<int>() == 0)
        return separator_;
    const val format = val::global("Intl")["NumberFormat"].new_(wellFormed);
    const val parts = format.call<val>("formatToParts", 1.5);
    const int count = parts["length"].as<int>();
    for (int i = 0; i < count; ++i)
        if (parts[i]["type"].as<std::string>() == "decimal")
            separator_ = parts[i]["value"].as<std::string>();
    return separator_;
}
