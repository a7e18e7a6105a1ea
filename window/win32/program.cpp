/*
 * Builds the main window, shows it and pumps the thread's messages through it until quit or a
 * queue failure. An exception during construction becomes a reported message and an exit code.
 */
#include "program.h"

#include "rules.h"
#include "utf16.h"

#include <memory>
#include <string_view>
#include <utility>

namespace {

constexpr int StartFailed = 1;
constexpr int QueueFailed = 2;
void ReportStartFailure(const MainWindow::ErrorReporter &reportError) noexcept
{
    try {
        reportError(nullptr, Widen(rules::StartFailedMessage));
    } catch (...) {
        // The exit code is all that is left to tell.
    }
}

} // namespace

int RunProgram(HINSTANCE instance, int showCommand, MainWindow::Seams seams,
               decltype(&GetMessageW) getMessage)
{
    // Copied first, because seams is moved from below and the catch block still needs the
    // reporter.
    const MainWindow::ErrorReporter reportError = seams.reportError;
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>(instance, std::move(seams));
    } catch (...) {
        ReportStartFailure(reportError);
        return StartFailed;
    }
    window->Show(showCommand);
    MSG message;
    for (;;) {
        const BOOL got = getMessage(&message, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(message.wParam);
        // GetMessageW returns -1 on failure, which a plain truth test would take for a message.
        if (got == -1)
            return QueueFailed;
        window->Deliver(message);
    }
}
