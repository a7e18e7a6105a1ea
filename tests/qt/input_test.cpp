#include "window_driver.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>

namespace {

// What fits of a refused insertion follows as an edit of its own, once the event loop runs.
void Paste(QLineEdit *field, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keySequence(field, QKeySequence::Paste);
    QCoreApplication::processEvents();
}

} // namespace

class InputTest : public QObject {
    Q_OBJECT

private slots:
    void pasteKeepsWhatFitsTheLimit_data();
    void pasteKeepsWhatFitsTheLimit();
    void dropKeepsWhatFitsAtTheDropPoint_data();
    void dropKeepsWhatFitsAtTheDropPoint();
    void inputMethodCommitKeepsWhatFits_data();
    void inputMethodCommitKeepsWhatFits();
    void cutPasteCanBeUndoneAndRedone();
    void pasteOverASelectionReplacesIt();
    void keyRightAfterACutPasteActsOnItsResult();
    void programTextIsShownWholeAndOnlyShrinksByHand();
    void statementRefusesTypingButCanBeCopied();
    void windowCannotBeResized();
    void focusStartsOnStatementAndTabFollowsTheLayout();
};

void InputTest::pasteKeepsWhatFitsTheLimit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    // The rows that every front end shares are the window's cases; these are Qt's own.
    // Never half a character: a surrogate pair or a letter with its combining mark stays whole.
    QTest::newRow("emoji without room") << "123" << 3 << QStringLiteral("😀") << "123";
    QTest::newRow("emoji with room") << "12" << 2 << QStringLiteral("😀9") << QStringLiteral("12😀");
    QTest::newRow("breve without room") << "123" << 3 << QStringLiteral("и\u0306") << "123";
    QTest::newRow("breve with room")
        << "12" << 2 << QStringLiteral("и\u0306и\u0306") << QStringLiteral("12и\u0306");
    QTest::newRow("emoji past the limit") << "" << 0 << QStringLiteral("123😀") << "123";
    QTest::newRow("joined emoji") << "" << 0 << QStringLiteral("1👨‍👩‍👧") << "1";
    QTest::newRow("flag without room") << "12" << 2 << QStringLiteral("🇧🇬") << "12";
    // A field holds one line, and shows what it reads.
    QTest::newRow("line feed") << "" << 0 << "1\n2"
                               << "1";
    QTest::newRow("carriage return, line feed") << "" << 0 << "1\r\n2"
                                                << "1";
    QTest::newRow("line feed after the cursor") << "12" << 2 << "3\n"
                                                << "123";
    QTest::newRow("tab") << "" << 0 << "1\t2"
                         << "1 2";
    const QChar withNul[] = {u'1', u'\0', u'2'};
    QTest::newRow("NUL") << "" << 0 << QString(withNul, 3) << "1";
}

void InputTest::pasteKeepsWhatFitsTheLimit()
{
    QFETCH(QString, typed);
    QFETCH(int, cursor);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    if (DisplayWithoutSeat())
        QSKIP(NoSeat);
    WindowDriver driver;
    driver.type(0, typed);
    driver.field(0)->setCursorPosition(cursor);
    Paste(driver.field(0), clipboard);
    QCOMPARE(driver.field(0)->text(), expected);
}

void InputTest::dropKeepsWhatFitsAtTheDropPoint_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("expected");
    QTest::newRow("longer than fits") << "123456"
                                      << "1212";
    QTest::newRow("two lines") << "3\n4"
                               << "312";
}

void InputTest::dropKeepsWhatFitsAtTheDropPoint()
{
    QFETCH(QString, dragged);
    QFETCH(QString, expected);
    WindowDriver driver;
    driver.type(0, QStringLiteral("12"));
    QLineEdit *start = driver.field(0);
    QMimeData data;
    data.setText(dragged);
    const QPoint leftEdge(2, start->height() / 2);
    QDragEnterEvent enter(leftEdge, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(start, &enter);
    QDropEvent drop(leftEdge, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(start, &drop);
    QCoreApplication::processEvents();
    QCOMPARE(start->text(), expected);
}

void InputTest::inputMethodCommitKeepsWhatFits_data()
{
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("emoji past the limit") << QStringLiteral("3😀") << "123";
    QTest::newRow("two lines") << "3\n4"
                               << "123";
}

void InputTest::inputMethodCommitKeepsWhatFits()
{
    QFETCH(QString, committed);
    QFETCH(QString, expected);
    WindowDriver driver;
    driver.type(0, QStringLiteral("12"));
    QLineEdit *start = driver.field(0);
    // An emoji picker or a compose sequence commits its text through the input method.
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QCoreApplication::sendEvent(start, &commit);
    QCoreApplication::processEvents();
    QCOMPARE(start->text(), expected);
}

void InputTest::pasteOverASelectionReplacesIt()
{
    if (DisplayWithoutSeat())
        QSKIP(NoSeat);
    WindowDriver driver;
    driver.type(0, QStringLiteral("1234"));
    driver.field(0)->setSelection(1, 2);
    Paste(driver.field(0), QStringLiteral("abcdef"));
    QCOMPARE(driver.field(0)->text(), QStringLiteral("1ab4"));
}

// A busy window gets the keys typed meanwhile in one batch, before the event loop turns.
void InputTest::keyRightAfterACutPasteActsOnItsResult()
{
    if (DisplayWithoutSeat())
        QSKIP(NoSeat);
    WindowDriver driver;
    QLineEdit *start = driver.field(0);
    driver.type(0, QStringLiteral("1"));
    QApplication::clipboard()->setText(QStringLiteral("23456"));
    QTest::keySequence(start, QKeySequence::Paste);
    QTest::keyClick(start, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QCOMPARE(start->text(), QStringLiteral("123"));
}

void InputTest::cutPasteCanBeUndoneAndRedone()
{
    if (DisplayWithoutSeat())
        QSKIP(NoSeat);
    WindowDriver driver;
    QLineEdit *start = driver.field(0);
    driver.type(0, QStringLiteral("12"));
    Paste(start, QStringLiteral("3456"));
    QCOMPARE(start->text(), QStringLiteral("1234"));

    QTest::keySequence(start, QKeySequence::Undo);
    QCOMPARE(start->text(), QStringLiteral("12"));
    // The typing before the paste is still in the history.
    QTest::keySequence(start, QKeySequence::Undo);
    QCOMPARE(start->text(), QString());
    QTest::keySequence(start, QKeySequence::Redo);
    QCOMPARE(start->text(), QStringLiteral("12"));
    QTest::keySequence(start, QKeySequence::Redo);
    QCOMPARE(start->text(), QStringLiteral("1234"));
}

void InputTest::programTextIsShownWholeAndOnlyShrinksByHand()
{
    WindowDriver driver;
    driver.type(0, QStringLiteral("32e3"));
    driver.type(1, QStringLiteral("32e3"));
    driver.press(0);
    QCOMPARE(driver.field(0)->text(), QStringLiteral("32000"));

    QLineEdit *start = driver.field(0);
    start->setFocus();
    start->end(false);
    QTest::keyClick(start, Qt::Key_1);
    QCOMPARE(start->text(), QStringLiteral("32000"));
    QTest::keyClick(start, Qt::Key_Backspace);
    QCOMPARE(start->text(), QStringLiteral("3200"));
    // Undoing brings the program's text back whole, and the limit still holds after it.
    QTest::keySequence(start, QKeySequence::Undo);
    QCOMPARE(start->text(), QStringLiteral("32000"));
    QTest::keyClick(start, Qt::Key_1);
    QCOMPARE(start->text(), QStringLiteral("32000"));
}

void InputTest::statementRefusesTypingButCanBeCopied()
{
    WindowDriver driver;
    auto *statement = driver.control<QPlainTextEdit>("Text1_0");
    const QString before = statement->toPlainText();
    QVERIFY(before.contains(QStringLiteral("Вход: 100; 200  Изход:120,143,168,195")));

    statement->setFocus();
    QTest::keyClicks(statement, QStringLiteral("abc"));
    QTest::keyClick(statement, Qt::Key_Delete);
    QCOMPARE(statement->toPlainText(), before);

    if (DisplayWithoutSeat())
        QSKIP(NoSeat);
    QApplication::clipboard()->clear();
    QTest::keySequence(statement, QKeySequence::SelectAll);
    QTest::keySequence(statement, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), before);
    QCOMPARE(before.count(QLatin1Char('\n')), 11);
}

void InputTest::windowCannotBeResized()
{
    WindowDriver driver;
    const QSize laidOut(484, 345);
    QCOMPARE(driver.window->size(), laidOut);
    QCOMPARE(driver.window->minimumSize(), laidOut);
    QCOMPARE(driver.window->maximumSize(), laidOut);
    driver.window->resize(800, 600);
    QCOMPARE(driver.window->size(), laidOut);
}

void InputTest::focusStartsOnStatementAndTabFollowsTheLayout()
{
    WindowDriver driver;
    if (!DisplayWithoutSeat())
        QVERIFY(QTest::qWaitForWindowActive(driver.window.get()));
    QStringList visited;
    for (int step = 0; step < 8; ++step) {
        QWidget *focus = driver.window->focusWidget();
        QVERIFY(focus);
        visited << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"Text1_0", "List1_0", "Command1_0", "Command1_1", "Text2_0",
                                   "Text2_1", "Text2_2", "Text1_0"}));
}

QTEST_MAIN(InputTest)
#include "input_test.moc"
