#pragma once

#include <emscripten/val.h>

#include <string_view>

// The message box of a failed press: the window's caption, the failure and an OK button.
class FailureDialog {
public:
    FailureDialog();

    void appendTo(emscripten::val &parent) const;
    void show(std::string_view failure);

private:
    emscripten::val dialog_;
    emscripten::val message_;
};
