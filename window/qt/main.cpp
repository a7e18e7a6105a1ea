/*
 * Answers the command line before needing a display, or else runs the window.
 */
#include "mainwindow.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const std::optional<int> exitStatus = AnswerCommandLine(argc, argv))
        return *exitStatus;
    const std::unique_ptr<QApplication> app = StartOnTheDesktop(argc, argv);
    // Declared after app, so it is destroyed first.
    MainWindow window;
    window.show();
    return app->exec();
}
