#pragma once

#include <emscripten/val.h>

#include <string>
#include <string_view>

// The message box of a failed press: the window's caption, the failure and an OK button.
class FailureDialog {
public:
    // Into the element that the CSS selector parent finds.
    void appendTo(const std::string &parent);
    void show(std::string_view failure);

private:
    static void OnKeyDown(void *dialog, emscripten::val &event);
    static void OnClose(void *, emscripten::val &);

    emscripten::val dialog_ = emscripten::val::undefined();
    emscripten::val message_ = emscripten::val::undefined();
};
