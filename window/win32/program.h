#pragma once

#include "main_window.h"

#include <windows.h>

#include <string_view>

// Shown, with no window to own it, when the window cannot be created.
inline constexpr std::string_view StartFailedMessage =
    "Програмата не успя да отвори прозореца си и ще бъде затворена. "
    "Затворете други програми и опитайте отново.";

// The program from start to end: creates the window, shows it and delivers its messages until
// it is closed. Gives the exit code: 0 after the window was closed, non-zero when the window
// could not be created (after telling the user) or the message queue failed.
int RunProgram(HINSTANCE instance, int showCommand, MainWindow::Seams seams = {},
               decltype(&GetMessageW) getMessage = GetMessageW);
