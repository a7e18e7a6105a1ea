#include "main_window.h"
#include "main_window_parts.h"

#include "accessible_name.h"
#include "announcement.h"
#include "clipboard.h"
#include "field_input.h"
#include "press.h"
#include "resource_ids.h"
#include "rules.h"
#include "utf16.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <system_error>
#include <utility>

using namespace main_window_parts;

// The window holds nothing worth keeping, so it agrees at once when Windows ends the session
// or when Windows Installer's Restart Manager asks it to close for an upgrade.
BOOL MainWindow::OnQueryEndSession(HWND)
{
    return TRUE;
}

// Closes the program, so that the Restart Manager sees it end and can replace Torvane.exe
// without a restart.
void MainWindow::OnEndSession(HWND window, BOOL ending)
{
    if (ending)
        DestroyWindow(window);
}

void MainWindow::OnDestroy(HWND)
{
    PostQuitMessage(0);
}
