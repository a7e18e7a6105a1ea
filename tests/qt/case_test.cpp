// The window's cases (tests/cases.h) on the Qt window, driven by real key and mouse events.
#include "case_runner.h"
#include "window_driver.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

QString FromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// Carries out the steps of a case as Qt events and reads the results back from the widgets.
// Messages and announcements collect in messages_ and announcer_.texts until a Take call hands
// them over and leaves the store empty, so each is reported for one step only.
class QtDriver : public cases::Driver {
public:
    void Type(const layout::Control &field, const std::string &text) override
    {
        window_.type(field.index, FromUtf8(text));
    }

    void TypeAt(const layout::Control &field, int cursor, const std::string &text) override
    {
        QLineEdit *edit = placeCaret(field, cursor);
        QTest::keyClicks(edit, FromUtf8(text));
    }

    void Erase(const layout::Control &field) override
    {
        // The caret goes to the end first, so the last character is the one erased: "200" becomes
        // "20".
        QTest::keyClick(placeCaret(field, -1), Qt::Key_Backspace);
    }

    // What fits of a refused insertion follows as an edit of its own, once the event loop runs.
    void Paste(const layout::Control &field, int cursor, const std::string &text) override
    {
        // Goes through the real clipboard, so whatever a step put there before is replaced.
        QApplication::clipboard()->setText(FromUtf8(text));
        QTest::keySequence(placeCaret(field, cursor), QKeySequence::Paste);
        QCoreApplication::processEvents();
    }

    void Press(const layout::Control &button) override
    {
        // Must come before the press, which does not return while a message box is open.
        readTheMessage();
        window_.press(button.index);
    }

    void Enter(const layout::Control &focused, bool keypad) override
    {
        QWidget *widget = window_.control(rules::Name(focused).c_str());
        widget->setFocus();
        readTheMessage();
        // Qt tells the two keys apart: Key_Return is the main one, Key_Enter the keypad's, which
        // also comes with the keypad modifier.
        QTest::keyClick(widget, keypad ? Qt::Key_Enter : Qt::Key_Return,
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);
    }

    cases::Fields ShownFields() override
    {
        cases::Fields fields;
        for (std::size_t index = 0; index < fields.size(); ++index)
            fields[index] = window_.field(static_cast<int>(index))->text().toStdString();
        return fields;
    }

    std::vector<std::string> ShownLines() override
    {
        std::vector<std::string> lines;
        for (const QString &line : window_.lines())
            lines.push_back(line.toStdString());
        return lines;
    }

    std::vector<std::string> TakeMessages() override
    {
        QCoreApplication::processEvents(); // no reader may stay armed for the next step
        return std::exchange(messages_, {});
    }

    std::string FocusedName() override
    {
        // Asks the window, not the application, for its focus widget: this gives the child that
        // would have the focus even while the window is not the active one.
        const QWidget *focused = window_.window->focusWidget();
        return focused ? focused->objectName().toStdString() : std::string();
    }

    std::vector<std::string> TakeAnnouncements() override
    {
        return std::exchange(announcer_.texts, {});
    }

    void Focus(const layout::Control &control) override { widget(control)->setFocus(); }

    // The first line is current once the list has the focus, but not selected: End, then Home.
    void SelectLine(const layout::Control &list, int line) override
    {
        QWidget *shown = widget(list);
        shown->setFocus();
        QTest::keyClick(shown, Qt::Key_End);
        QTest::keyClick(shown, Qt::Key_Home);
        for (int down = 0; down < line; ++down)
            QTest::keyClick(shown, Qt::Key_Down);
    }

    void CopyKey(const layout::Control &focused, const std::string &key) override
    {
        // Any key name other than "Insert" means Ctrl+C.
        QTest::keyClick(widget(focused), key == "Insert" ? Qt::Key_Insert : Qt::Key_C,
                        Qt::ControlModifier);
    }

    void ChooseFromMenu(const layout::Control &list, const std::string &text) override
    {
        widget(list)->setFocus();
        QMenu *menu = window_.pressMenuKey();
        if (!menu)
            return;
        // The arrow keys pass over an unavailable item, which then cannot be chosen.
        const QList<QAction *> actions = menu->actions();
        // Looks before each move, and once more than there are items, since the menu may start
        // with none current. With two items it looks at the start, after one Down and after two.
        for (qsizetype down = 0; down <= actions.size(); ++down) {
            if (menu->activeAction() && menu->activeAction()->text() == FromUtf8(text)) {
                QTest::keyClick(menu, Qt::Key_Return);
                break;
            }
            QTest::keyClick(menu, Qt::Key_Down);
        }
        // The item was not found or could not be chosen: the menu is closed, or it would take the
        // keys of the next step.
        if (QApplication::activePopupWidget() == menu)
            QTest::keyClick(menu, Qt::Key_Escape);
    }

    std::vector<std::string> ShownMenu(const layout::Control &list) override
    {
        widget(list)->setFocus();
        QMenu *menu = window_.pressMenuKey();
        if (!menu)
            return {};
        std::vector<std::string> items;
        for (const QAction *action : menu->actions()) {
            const std::string text = action->text().toStdString();
            // An unavailable item is given in parentheses, so one list of strings tells both text
            // and state.
            items.push_back(action->isEnabled() ? text : "(" + text + ")");
        }
        QTest::keyClick(menu, Qt::Key_Escape);
        return items;
    }

    void SetClipboard(const std::string &text) override
    {
        QApplication::clipboard()->setText(FromUtf8(text));
    }

    std::string ShownClipboard() override
    {
        return QApplication::clipboard()->text().toStdString();
    }

    std::string_view ClipboardLineEnd() override { return "\n"; }

private:
    QWidget *widget(const layout::Control &control)
    {
        return window_.control(rules::Name(control).c_str());
    }

    QLineEdit *placeCaret(const layout::Control &field, int cursor)
    {
        QLineEdit *edit = window_.field(field.index);
        edit->setFocus();
        // A negative cursor means the end of the text. Setting the position also drops any
        // selection, so typed text is inserted and replaces nothing.
        edit->setCursorPosition(cursor < 0 ? static_cast<int>(edit->text().size()) : cursor);
        return edit;
    }

    // A message box runs its own event loop: it is read and closed from there.
    void readTheMessage()
    {
        // The window is the timer's context, so a pending reader goes with the window. With no
        // message box open when it fires, it does nothing.
        QTimer::singleShot(0, window_.window.get(), [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                messages_.push_back(box->text().toStdString());
                box->accept();
            }
        });
    }

    // What screen readers are told the window's notification says, each time it is shown: as
    // when a screen reader has asked, since widgets tell of their changes only then.
    struct AnnouncerWatch {
        AnnouncerWatch()
        {
            // Qt takes a plain function as its handler, with no object to go with it, so the
            // static pointer leads Record to this watch's texts. One watch can listen at a time.
            heard = &texts;
            QAccessible::installUpdateHandler(Record);
            QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        }
        ~AnnouncerWatch()
        {
            // The handler goes before the texts do, so no later event is written to a destroyed
            // vector.
            QAccessible::installUpdateHandler(nullptr);
            heard = nullptr;
        }
        // `heard` points into this very object, so a copy would not be the one that hears.
        AnnouncerWatch(const AnnouncerWatch &) = delete;
        AnnouncerWatch &operator=(const AnnouncerWatch &) = delete;
        static void Record(QAccessibleEvent *event)
        {
            if (event->type() != QAccessible::ObjectShow)
                return;
            QAccessibleInterface *accessible = event->accessibleInterface();
            if (heard && accessible && accessible->role() == QAccessible::Notification)
                heard->push_back(accessible->text(QAccessible::Name).toStdString());
        }
        inline static std::vector<std::string> *heard = nullptr;
        std::vector<std::string> texts;
    };

    // The order matters: announcer_ is built after the window and destroyed before it, so events
    // from the window's making and closing are not taken for announcements.
    WindowDriver window_;
    std::vector<std::string> messages_;
    AnnouncerWatch announcer_;
};

} // namespace

class CaseTest : public QObject {
    Q_OBJECT

private slots:
    // Undoes the locale a case sets, which would otherwise hold for the rest of the process.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void windowShowsEveryCase_data();
    void windowShowsEveryCase();
};

void CaseTest::windowShowsEveryCase_data()
{
    QTest::addColumn<std::size_t>("row");
    // Each row carries just its index in the table; the case's name becomes the row's tag, by
    // which it can be run alone.
    for (std::size_t row = 0; row < cases::Table().size(); ++row)
        QTest::newRow(cases::Table()[row].name.c_str()) << row;
}

void CaseTest::windowShowsEveryCase()
{
    QFETCH(std::size_t, row);
    const cases::Case &c = cases::Table()[row];
    // A menu pops up only in an active window.
    if ((cases::UsesClipboard(c) || c.menu) && DisplayWithoutSeat())
        QSKIP(NoSeat);
    // Bulgarian writes a decimal comma, the C locale a point. It is set before the window is
    // created, so the whole case runs under one separator.
    QLocale::setDefault(c.separator == cases::Separator::Comma
                            ? QLocale(QLocale::Bulgarian, QLocale::Bulgaria)
                            : QLocale::c());
    QtDriver driver;
    const std::vector<std::string> differences = cases::Run(driver, c);
    std::string report;
    // All differences go into one report, a line each, so a failing case shows everything that is
    // off at once.
    for (const std::string &difference : differences)
        report += "\n  " + difference;
    QVERIFY2(differences.empty(), report.c_str());
}

TORVANE_TEST_MAIN(CaseTest)
#include "case_test.moc"
