#pragma once

#include "controls.h"
#include "copying.h"
#include "layout.h"
#include "page_elements.h"
#include "torvane.h"
#include "web_announcer.h"
#include "web_dialog.h"

#include <emscripten/val.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The Torvane window as elements of the page, built from the shared layout table. It only
// shows and forwards: every decision is the form's. Its parts each have a file: creation and
// the control operations (web_window.cpp), the list (web_list.cpp), the list's menu and
// copying (web_menu.cpp) and the keys of the fields (web_keys.cpp).
class WebWindow : private Controls {
public:
    WebWindow();
    // A copy would be wrong: `form_` is built on `*this`, and each Button can hold a pointer to
    // its window, so both would still lead to the first object.
    WebWindow(const WebWindow &) = delete;
    WebWindow &operator=(const WebWindow &) = delete;

private:
    // A callback gets a single user pointer, so the window and the button's index travel together
    // in one struct. Its address has to stay valid as long as the handler is registered.
    struct Button {
        WebWindow *window;
        std::int16_t index;
    };

    void createControl(const layout::Control &control);
    void pressButton(std::int16_t index);
    bool pressOnEnter(const std::string &key);

    void createList(const std::string &id, Attributes &attributes);
    void createEmptyListPart();
    void listenToList();
    void selectLine(int line, bool scrollToIt = true);
    void markSelection(bool marked);
    bool moveSelection(const std::string &key);
    std::vector<std::string> shownLines() const;

    void createListMenu();
    void openListMenu(const emscripten::val &event);
    void closeListMenu(bool focusTheList);
    void moveMenuFocus(const std::string &key);
    void chooseMenuItem(const emscripten::val &item);
    std::optional<copying::Command> copyCommand() const;

    static void OnButtonClick(void *button, emscripten::val &);
    static void OnFieldKeyDown(void *window, emscripten::val &event);
    static void OnListMouseDown(void *window, emscripten::val &event);
    static void OnListKeyDown(void *window, emscripten::val &event);
    static void OnListFocus(void *window, emscripten::val &);
    static void OnListBlur(void *window, emscripten::val &);
    static void OnListContextMenu(void *window, emscripten::val &event);
    static void OnMenuKeyDown(void *window, emscripten::val &event);
    static void OnMenuClick(void *window, emscripten::val &event);
    static void OnMenuFocusOut(void *window, emscripten::val &event);
    static void OnBeforeCopy(void *window, emscripten::val &event);
    static void OnCopy(void *window, emscripten::val &event);

    std::string Text(int text2Index) const override;
    void SetText(int text2Index, const std::string &text) override;
    void SetLocked(int text2Index, bool locked) override;
    void Clear() override;
    void AddItem(const std::string &line) override;
    std::string DecimalSeparator() const override;
    std::string askedSeparator() const;

    emscripten::val document_ = emscripten::val::global("document");
    emscripten::val window_ =
        document_.call<emscripten::val>("getElementById", std::string("window"));
    std::vector<emscripten::val> text2_ =
        std::vector<emscripten::val>(layout::FieldCount, emscripten::val::undefined());
    emscripten::val list1_ = emscripten::val::undefined();
    mutable emscripten::val separatorLanguages_ = emscripten::val::undefined();
    mutable std::string separator_;
    std::string listId_;
    std::string emptyListPartId_; // what the list owns while it has no line
    FailureDialog failureDialog_;
    emscripten::val listMenu_ = emscripten::val::undefined(); // its items in copying::Menu's order
    WebAnnouncer announcer_;
    std::array<Button, layout::ButtonCount> buttons_{};
    int lineCount_ = 0;
    int selectedLine_ = -1;
    std::optional<copying::Command> menuCommand_; // while a menu item copies
    bool openedByPointer_ = false;                // the list's last press was a mouse button's
    Torvane form_{*this};
};
