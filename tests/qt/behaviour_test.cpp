/*
 * Checks what the Qt window adds to the form's rules: its message box, Qt's own texts in
 * Bulgarian, recovery from failures, and lines shown outside a press. A WindowDriver types and
 * presses on a real window. Two subclasses of MainWindow replace or expose AddItem, the call by
 * which the form writes a line, to reach states that ordinary input does not.
 */
#include "failure.h"
#include "window_driver.h"

#include "rules.h"

#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// A window whose list fails while the form writes its lines.
class FailingListWindow : public MainWindow {
public:
    explicit FailingListWindow(Failure failure) : failure_(failure) {}

private:
    // Throws in the middle of a press, at the first line the form writes, so nothing reaches the
    // list.
    void AddItem(const std::string &) override { Raise(failure_); }

    Failure failure_;
};

// A window on which the form adds a line outside any press.
class LineAddedOutsideAPressWindow : public MainWindow {
public:
    void addLine(const std::string &line) { AddItem(line); }
};

struct ShownMessage {
    QString text;
    QStringList buttons;
};

// Presses a button and closes the message the press shows, if any.
ShownMessage PressAndReadMessage(const WindowDriver &driver, int button)
{
    ShownMessage shown;
    // Armed before the press, because the modal box runs its own event loop and press() does not
    // return until the box is closed. The timer fires inside that loop and reads the texts before
    // accept() ends it. With no box open the cast gives null and `shown` stays empty.
    QTimer::singleShot(0, driver.window.get(), [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown.text = box->text();
            for (const QAbstractButton *choice : box->buttons())
                shown.buttons << choice->text();
            box->accept();
        }
    });
    driver.press(button);
    return shown;
}

} // namespace

class BehaviourTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test and every data row: the default locale belongs to the whole process
    // and would carry over to the next one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void overflowIsAModalBoxWithABulgarianButton();
    void anyOtherFailureIsReportedAndTheWindowGoesOn_data();
    void anyOtherFailureIsReportedAndTheWindowGoesOn();
    void qtOwnTextsAreBulgarian_data();
    void qtOwnTextsAreBulgarian();
    void aLineAddedOutsideAPressIsShownAtOnce();
};

// What the refused press shows and changes is the case table's; here, Qt's own part of it: the
// message is a box of its own with Qt's button, which must read Bulgarian.
void BehaviourTest::overflowIsAModalBoxWithABulgarianButton()
{
    WindowDriver driver;
    driver.type(0, QStringLiteral("7"));
    // The typing limit is four characters, so an exponent is the way to enter a number this large.
    driver.type(1, QStringLiteral("9e99"));

    const ShownMessage shown = PressAndReadMessage(driver, 0);

    QCOMPARE(shown.text,
             QString::fromUtf8(rules::OverflowMessage.data(), rules::OverflowMessage.size()));
    QCOMPARE(shown.buttons, QStringList{QStringLiteral("Добре")});
}

void BehaviourTest::anyOtherFailureIsReportedAndTheWindowGoesOn_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::newRow("out of memory") << Failure::OutOfMemory;
    QTest::newRow("standard exception") << Failure::StandardException;
    QTest::newRow("anything thrown") << Failure::Anything;
}

void BehaviourTest::anyOtherFailureIsReportedAndTheWindowGoesOn()
{
    QFETCH(Failure, failure);
    WindowDriver driver(NewWindow<FailingListWindow>(failure));
    driver.type(0, QStringLiteral("100"));
    driver.type(1, QStringLiteral("200"));

    const ShownMessage shown = PressAndReadMessage(driver, 0);

    QCOMPARE(shown.text, QString::fromUtf8(rules::UnexpectedErrorMessage.data(),
                                           rules::UnexpectedErrorMessage.size()));
    QCOMPARE(driver.lines(), QStringList());
    // The window must still work after the failure: its second button has to empty all three
    // fields.
    driver.press(1);
    QCOMPARE(driver.fields(), (QStringList{"", "", ""}));
}

void BehaviourTest::qtOwnTextsAreBulgarian_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("menu");
    QTest::newRow("field") << "Text2_0"
                           << QStringList{"&Отмяна",           "По&втаряне", "&Изрязване",
                                          "&Копиране",         "&Поставяне", "Изтриване",
                                          "Избиране на всичко"};
    QTest::newRow("statement") << "Text1_0" << QStringList{"&Копиране", "Избиране на всичко"};
}

void BehaviourTest::qtOwnTextsAreBulgarian()
{
    QFETCH(QString, control);
    QFETCH(QStringList, menu);
    WindowDriver driver;
    QWidget *widget = driver.control(control.toLatin1().constData());
    // The caller owns a menu made by createStandardContextMenu. It stays null if the control is
    // neither kind of widget, which the check below catches.
    std::unique_ptr<QMenu> shown;
    if (auto *field = qobject_cast<QLineEdit *>(widget))
        shown.reset(field->createStandardContextMenu());
    else if (auto *statement = qobject_cast<QPlainTextEdit *>(widget))
        shown.reset(statement->createStandardContextMenu());
    QVERIFY(shown);
    QStringList texts;
    // Qt writes the shortcut after a tab in the item's text, so only the part before the tab is
    // compared. Separators have no text to compare.
    for (const QAction *action : shown->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    QCOMPARE(texts, menu);
}

// Only a press holds the form's lines back; no line may wait unseen for a press to come.
void BehaviourTest::aLineAddedOutsideAPressIsShownAtOnce()
{
    auto owned = NewWindow<LineAddedOutsideAPressWindow>();
    // Kept as the derived type to reach addLine(); the driver takes the ownership on the next
    // line, so the pointer is good as long as the driver lives.
    LineAddedOutsideAPressWindow *window = owned.get();
    WindowDriver driver(std::move(owned));
    window->addLine(" 3 =  2* 1 +  1");
    QCOMPARE(driver.lines(), QStringList{QStringLiteral(" 3 =  2* 1 +  1")});
    driver.type(0, QStringLiteral("100"));
    driver.type(1, QStringLiteral("200"));
    driver.press(0);
    // The press starts the list afresh: the line added before it must be gone, leaving just the
    // four of the range.
    QCOMPARE(driver.lines(), LinesFrom100To200);
}

TORVANE_TEST_MAIN(BehaviourTest)
#include "behaviour_test.moc"
