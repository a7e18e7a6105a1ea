/*
 * Drives a real window with keys, drops, menus and input method events, and checks what its
 * fields, statement and frame make of them. The fields take four UTF-16 units by hand; of a longer
 * insertion the part that fits must stay, at the right place and open to undo. Each window test
 * makes its own WindowDriver, so none depends on another's text. Where the kept part can arrive as
 * a later edit, the event loop is turned before the text is compared. Steps that need the
 * clipboard are skipped on a display without a seat.
 */
#include "rules.h"
#include "typinglimit.h"
#include "window_driver.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>

namespace {

// What fits of a refused insertion follows as an edit of its own, once the event loop runs.
void Paste(QLineEdit *field, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keySequence(field, QKeySequence::Paste);
    // Callers compare the field's text as soon as this returns, so the follow-up edit has to be in
    // by then.
    QCoreApplication::processEvents();
}

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot ending in _data fills a
// table first, and its namesake then runs once per row.
class InputTest : public QObject {
    Q_OBJECT

private slots:
    void anotherProgramsTextIsReadByItsFirstUnits_data();
    void anotherProgramsTextIsReadByItsFirstUnits();
    void dropKeepsWhatFitsAtTheDropPoint_data();
    void dropKeepsWhatFitsAtTheDropPoint();
    void inputMethodCommitKeepsWhatFits_data();
    void inputMethodCommitKeepsWhatFits();
    void cutPasteCanBeUndoneAndRedone();
    void pasteFromTheFieldsMenuKeepsWhatFits();
    void pasteOverASelectionReplacesIt();
    void keyRightAfterACutPasteActsOnItsResult();
    void undoBringsTheProgramsTextBackWhole();
    void statementRefusesTypingButCanBeCopied();
    void windowCannotBeResized();
    void focusStartsOnStatementAndTabFollowsTheLayout();
};

// Of another program's UTF-8 text only enough bytes are converted for the units the field rule
// reads, also where a character of four bytes stands at the cut.
void InputTest::anotherProgramsTextIsReadByItsFirstUnits_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("asUtf8");
    const QString digits = QString(100000, QLatin1Char('1'));
    // In UTF-8 a euro sign is three bytes for one unit, an emoji four bytes for two. The row is
    // thus 63 + 6 = 69 units in 189 + 12 = 201 bytes, and a cut counted in bytes can fall inside
    // an emoji.
    const QString euros = QString(63, QChar(0x20AC)) + QString::fromUtf8("😀😀😀");
    QTest::newRow("digits") << digits << true;
    QTest::newRow("two-byte letters") << QString(1000, QChar(0xE9)) << true;
    QTest::newRow("three-byte signs, then an emoji at the cut") << euros << true;
    QTest::newRow("as plain text") << euros << false;
}

void InputTest::anotherProgramsTextIsReadByItsFirstUnits()
{
    QFETCH(QString, offered);
    QFETCH(bool, asUtf8);
    QMimeData data;
    data.setData(asUtf8 ? QStringLiteral("text/plain;charset=utf-8") : QStringLiteral("text/plain"),
                 offered.toUtf8());
    // left() counts UTF-16 units, not characters, so the expected prefix may end in half an emoji;
    // the result has to agree even then. A text shorter than the prefix is expected whole.
    QCOMPARE(TypingLimit::TextPrefix(&data, false),
             offered.left(static_cast<qsizetype>(field_edit::InsertionPrefix)));
}

// The field already holds 12, so two of its four units are free: 123456 is cut to 12 and lands in
// front, giving 1212. Of two lines only the first goes in, so 3 before 12 gives 312.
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
    // Two pixels from the left edge is before the first character, so the drop point is position 0
    // and not the cursor, which typing left at the end.
    const QPoint leftEdge(2, start->height() / 2);
    QDragEnterEvent enter(leftEdge, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Both events go straight to the field, in the order a real drag sends them, so no pointer,
    // clipboard or seat is needed.
    QCoreApplication::sendEvent(start, &enter);
    QDropEvent drop(leftEdge, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(start, &drop);
    QCoreApplication::processEvents();
    QCOMPARE(start->text(), expected);
}

// Two units are free after 12. The emoji is a surrogate pair, so 3 and the emoji need three;
// cutting at two would leave half a character, and the pair is dropped whole: 123.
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
    // Replacing the selected 23 frees two units, so ab of abcdef goes between 1 and 4.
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
    // No event loop turn may come between the paste and this key: that gap is what is tested. The
    // paste makes 1234 and Backspace 123; a Backspace acting on the old text 1 could not end
    // there.
    QTest::keyClick(start, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QCOMPARE(start->text(), QStringLiteral("123"));
}

// The field's own menu, from the Menu key, pastes as the keys do, and tells the refusal.
void InputTest::pasteFromTheFieldsMenuKeepsWhatFits()
{
    if (DisplayWithoutSeat())
        QSKIP(NoSeat);
    WindowDriver driver;
    driver.type(0, QStringLiteral("12"));
    // The menu key event goes to the window's focused control, so the field must have the focus
    // for its own menu to open.
    driver.field(0)->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("3456"));
    QMenu *menu = driver.pressMenuKey();
    QVERIFY(menu);
    QAction *paste = nullptr;
    // Matched by its beginning because Qt can append the shortcut to the text. The label is
    // Bulgarian, so the test also needs Qt's translation to be loaded.
    for (QAction *action : menu->actions())
        if (action->text().startsWith(QStringLiteral("&Поставяне")))
            paste = action;
    QVERIFY(paste);
    paste->trigger();
    menu->close();
    QCoreApplication::processEvents();
    QCOMPARE(driver.field(0)->text(), QStringLiteral("1234"));
    // The refusal is read from the accessible name of the announcement control, the text a screen
    // reader gets.
    QCOMPARE(driver.control("announcement")->accessibleName(),
             QString::fromUtf8(rules::RefusedInputAnnouncement.data(),
                               static_cast<qsizetype>(rules::RefusedInputAnnouncement.size())));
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

    // One undo must take back the whole cut paste. If the refused insertion left a step of its own
    // in the history, this would not be 12 yet.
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

// That a text the program sets only shrinks by hand is the case table's; Qt's undo must then
// bring the program's text back whole, and the limit must still hold after it.
void InputTest::undoBringsTheProgramsTextBackWhole()
{
    WindowDriver driver;
    // Four characters are the most that can be typed, and 32e3 stands for 32000. The press writes
    // the number out in five digits, one more than the limit allows by hand.
    driver.type(0, QStringLiteral("32e3"));
    driver.type(1, QStringLiteral("32e3"));
    driver.press(0);

    QLineEdit *start = driver.field(0);
    start->setFocus();
    // Backspace has to remove the last digit, so the cursor is put at the end, with nothing
    // selected.
    start->end(false);
    QTest::keyClick(start, Qt::Key_Backspace);
    QCOMPARE(start->text(), QStringLiteral("3200"));
    QTest::keySequence(start, QKeySequence::Undo);
    QCOMPARE(start->text(), QStringLiteral("32000"));
    // The field is full again, past the limit even, so one more digit must change nothing.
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

    // The skip comes only here, so that the refusal of typing above is still checked on every
    // display.
    if (DisplayWithoutSeat())
        QSKIP(NoSeat);
    // Emptied first, so that text left by an earlier test cannot pass for a successful copy.
    QApplication::clipboard()->clear();
    QTest::keySequence(statement, QKeySequence::SelectAll);
    QTest::keySequence(statement, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), before);
    // Eleven line breaks make the twelve lines of the statement.
    QCOMPARE(before.count(QLatin1Char('\n')), 11);
}

void InputTest::windowCannotBeResized()
{
    WindowDriver driver;
    const QSize laidOut(484, 345);
    QCOMPARE(driver.window->size(), laidOut);
    QCOMPARE(driver.window->minimumSize(), laidOut);
    QCOMPARE(driver.window->maximumSize(), laidOut);
    // With equal minimum and maximum sizes Qt clamps the request, so the size stays as laid out.
    driver.window->resize(800, 600);
    QCOMPARE(driver.window->size(), laidOut);
}

void InputTest::focusStartsOnStatementAndTabFollowsTheLayout()
{
    WindowDriver driver;
    QStringList visited;
    // Seven controls take the focus; the eighth step shows that Tab wraps round to the first.
    for (int step = 0; step < 8; ++step) {
        QWidget *focus = driver.window->focusWidget();
        QVERIFY(focus);
        // Noted before Tab is pressed, so the first entry is where the focus starts. The statement
        // is a text edit, yet Tab must leave it rather than be kept as input.
        visited << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"Text1_0", "List1_0", "Command1_0", "Command1_1", "Text2_0",
                                   "Text2_1", "Text2_2", "Text1_0"}));
}

// The class is defined in this source file, so its moc output has to be included here as well,
// after the class.
TORVANE_TEST_MAIN(InputTest)
#include "input_test.moc"
