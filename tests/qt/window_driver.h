#pragma once

#include "mainwindow.h"
#include "startup.h"
#include "test_main.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <utility>

// A compositor without a seat (weston's headless backend in CI) has no clipboard and activates
// no window; the tests that need them skip there, the rest run on every display.
inline bool DisplayWithoutSeat()
{
    static const bool withoutSeat = [] {
        if (QGuiApplication::platformName() != QLatin1String("wayland"))
            return false;
        const QString probe = QStringLiteral("seat?");
        QApplication::clipboard()->setText(probe);
        return QApplication::clipboard()->text() != probe;
    }();
    return withoutSeat;
}

inline constexpr char NoSeat[] = "this display has no seat: no clipboard, no active window";

// What «Изчисли» lists for the range 100 to 200.
inline const QStringList LinesFrom100To200{
    QStringLiteral(" 120 =  11* 10 +  10"), QStringLiteral(" 143 =  12* 11 +  11"),
    QStringLiteral(" 168 =  13* 12 +  12"), QStringLiteral(" 195 =  14* 13 +  13")};

// The program's own process-wide setup, once per test program. TORVANE_TEST_QT_TRANSLATIONS
// names another folder for Qt's translations: an empty one stands for a system without them.
inline void JoinTheDesktopOnce()
{
    [[maybe_unused]] static const bool joined = [] {
        JoinTheDesktop(qEnvironmentVariable("TORVANE_TEST_QT_TRANSLATIONS",
                                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        return true;
    }();
}

// A window made as the program makes its own: after the process-wide setup.
template <typename Window = MainWindow, typename... Arguments>
std::unique_ptr<Window> NewWindow(Arguments... arguments)
{
    JoinTheDesktopOnce();
    return std::make_unique<Window>(arguments...);
}

// A freshly started window, and the few moves a user makes on it.
struct WindowDriver {
    explicit WindowDriver(std::unique_ptr<MainWindow> shown = NewWindow())
        : window(std::move(shown))
    {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Exposure and activation come as separate events, the latter later under load: until
        // it comes, setFocus() sends no focus-in and the window looks and speaks as if unfocused.
        if (!DisplayWithoutSeat())
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename Widget = QWidget> Widget *control(const char *objectName) const
    {
        auto *widget = window->findChild<Widget *>(QLatin1String(objectName));
        if (!widget)
            qFatal("no control %s", objectName);
        return widget;
    }

    QLineEdit *field(int index) const
    {
        return control<QLineEdit>(QStringLiteral("Text2_%1").arg(index).toLatin1().constData());
    }
    QListWidget *list() const { return control<QListWidget>("List1_0"); }

    void type(int fieldIndex, const QString &text) const
    {
        QLineEdit *edit = field(fieldIndex);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    void press(int buttonIndex) const
    {
        auto *button = control<QPushButton>(
            QStringLiteral("Command1_%1").arg(buttonIndex).toLatin1().constData());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QStringList lines() const
    {
        QStringList result;
        for (int row = 0; row < list()->count(); ++row)
            result << list()->item(row)->text();
        return result;
    }

    QStringList fields() const { return {field(0)->text(), field(1)->text(), field(2)->text()}; }

    // The Menu key reaches a window as its platform turns it: a keyboard context menu event
    // for the focused control. The menu that opens, or nullptr.
    QMenu *pressMenuKey() const
    {
        QWidget *focused = window->focusWidget();
        if (!focused)
            return nullptr;
        QContextMenuEvent event(QContextMenuEvent::Keyboard, {}, {});
        QApplication::sendEvent(focused, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
    }

    std::unique_ptr<MainWindow> window;
};
