#pragma once

#include "main_window.h"

#include <windows.h>

// The program from start to end: creates the window, shows it and delivers its messages until
// it is closed. Gives the exit code: 0 after the window was closed, non-zero when the window
// could not be created (after telling the user) or the message queue failed.
int RunProgram(HINSTANCE instance, int showCommand, MainWindow::Seams seams = {},
               decltype(&GetMessageW) getMessage = GetMessageW);
