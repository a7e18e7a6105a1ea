#pragma once

#include <memory>
#include <optional>

class QApplication;
class QString;

// Answers --help and --version and refuses anything else the program does not take, before any
// display is needed: the exit status when the program is to end there, nothing when the window
// is to open.
std::optional<int> AnswerCommandLine(int argc, char *argv[]);

// The application on the session's display, joined to the desktop. Without a graphical session,
// or on a display of fewer colours than Qt draws on (below 16 bits), it says so and ends the
// program with status 1 before any window is built.
std::unique_ptr<QApplication> StartOnTheDesktop(int &argc, char *argv[]);

// Once per program, after the application and before the first window: Qt's own texts in
// Bulgarian (the full translation from qtTranslations where it is installed, else the few the
// window shows, carried by the program), the desktop entry's name, the window's accessible role.
void JoinTheDesktop(const QString &qtTranslations);
