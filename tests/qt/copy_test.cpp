/*
 * Checks copying from the list to the clipboard, by keys and by the context menu, on a real
 * window. SelectLine works out a range, selects a line and then puts a known text on the
 * clipboard; a test next copies, or tries to, and compares the clipboard with what it expects.
 * OpenMenu opens the menu in each of the three ways a user can, and StateOf reads its items. The
 * clipboard is shared by all the tests, so each one relies on SelectLine to reset it before it
 * looks.
 */
#include "window_driver.h"

#include "copying.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace {

const QString Untouched = QStringLiteral("what the clipboard held before");

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Clipboard()
{
    return QApplication::clipboard()->text();
}

// The range worked out, the list focused and its line `row` selected by the arrow keys.
void SelectLine(const WindowDriver &driver, const QString &start, const QString &end, int row)
{
    driver.type(0, start);
    driver.type(1, end);
    driver.press(0);
    QListWidget *list = driver.list();
    list->setFocus();
    // The list's first line is current once it has the focus, but not selected.
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Home);
    // Rows count from 0, so row 2 takes two presses of Down and selects the third line.
    for (int down = 0; down < row; ++down)
        QTest::keyClick(list, Qt::Key_Down);
    // Comes last, so that whatever else a test finds on the clipboard was put there by the copying
    // under test.
    QApplication::clipboard()->setText(Untouched);
}

void Deselect(const WindowDriver &driver, int row)
{
    QListWidget *list = driver.list();
    // Ctrl+click toggles, so the line must be selected beforehand; on an unselected line it would
    // select instead.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(row)).center());
}

enum class Opening { RightClick, MenuKey, ShiftF10 };

// Opens the list's context menu as a user does: the window takes the mouse and Shift+F10 as it
// takes them from the display.
QMenu *OpenMenu(const WindowDriver &driver, Opening opening)
{
    QListWidget *list = driver.list();
    QWindow *window = driver.window->windowHandle();
    switch (opening) {
    case Opening::RightClick: {
        const QPoint onLine = list->visualItemRect(list->item(0)).center();
        // visualItemRect speaks in the viewport's coordinates, while the click is sent to the
        // window, hence the mapping.
        QTest::mouseClick(window, Qt::RightButton, {},
                          list->viewport()->mapTo(driver.window.get(), onLine));
        break;
    }
    case Opening::MenuKey:
        return driver.pressMenuKey();
    case Opening::ShiftF10:
        QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
        break;
    }
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // Keys are sent to the menu next, so it has to be on screen first. Null stands for no menu as
    // well as for one that did not show in time, and the callers check for it.
    if (menu && !QTest::qWaitForWindowExposed(menu))
        return nullptr;
    return menu;
}

// The two lists run in step: enabled[n] belongs to texts[n].
struct MenuState {
    QStringList texts;
    QList<bool> enabled;
};

MenuState StateOf(const QMenu *menu)
{
    MenuState state;
    for (const QAction *action : menu->actions()) {
        state.texts << action->text();
        state.enabled << action->isEnabled();
    }
    return state;
}

QStringList MenuTexts()
{
    QStringList texts;
    for (const copying::MenuItem &item : copying::Menu)
        texts << FromUtf8(item.text);
    return texts;
}

} // namespace

class CopyTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keysCopyTheSelectedLine_data();
    void keysCopyTheSelectedLine();
    void keysCopyNothingWithoutASelectedLine();
    void menuCopies_data();
    void menuCopies();
    void menuOffersOnlyWhatThereIsToCopy();
};

void CopyTest::init()
{
    // A skip in init() also skips the test function that would have followed, so no test here
    // needs its own check.
    if (DisplayWithoutSeat())
        QSKIP(NoSeat);
}

void CopyTest::keysCopyTheSelectedLine_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::newRow("Ctrl+C") << QKeyCombination(Qt::ControlModifier, Qt::Key_C);
    QTest::newRow("Ctrl+Insert") << QKeyCombination(Qt::ControlModifier, Qt::Key_Insert);
}

void CopyTest::keysCopyTheSelectedLine()
{
    QFETCH(QKeyCombination, keys);
    WindowDriver driver;
    SelectLine(driver, QStringLiteral("100"), QStringLiteral("200"), 2);
    QTest::keyClick(driver.list(), keys.key(), keys.keyboardModifiers());
    QCOMPARE(Clipboard(), LinesFrom100To200[2]);
}

// A Ctrl+click takes the selection off the selected line, which stays current.
void CopyTest::keysCopyNothingWithoutASelectedLine()
{
    WindowDriver driver;
    SelectLine(driver, QStringLiteral("100"), QStringLiteral("200"), 1);
    Deselect(driver, 1);
    QVERIFY(driver.list()->selectedItems().isEmpty());
    QTest::keyClick(driver.list(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(driver.list(), Qt::Key_Insert, Qt::ControlModifier);
    // One check serves both keys, since a copy by either would have replaced the text.
    QCOMPARE(Clipboard(), Untouched);
}

void CopyTest::menuCopies_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("copied"); // empty: every line shown, each ended by LF
    // join() puts LF between the lines but not after the last, so that one is added.
    const QString allFour = LinesFrom100To200.join(QLatin1Char('\n')) + QLatin1Char('\n');
    QTest::newRow("right click, the line") << Opening::RightClick << 0 << "100"
                                           << "200" << LinesFrom100To200[0];
    QTest::newRow("right click, all") << Opening::RightClick << 1 << "100"
                                      << "200" << allFour;
    QTest::newRow("menu key, the line") << Opening::MenuKey << 0 << "100"
                                        << "200" << LinesFrom100To200[0];
    QTest::newRow("Shift+F10, all") << Opening::ShiftF10 << 1 << "100"
                                    << "200" << allFour;
    QTest::newRow("Shift+F10, the line") << Opening::ShiftF10 << 0 << "100"
                                         << "200" << LinesFrom100To200[0];
    QTest::newRow("menu key, all of 1 to 5000") << Opening::MenuKey << 1 << "1"
                                                << "5000"
                                                << "";
}

// The item is chosen by the keyboard, as from a menu opened by the keyboard.
void CopyTest::menuCopies()
{
    QFETCH(Opening, opening);
    QFETCH(int, item);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, copied);
    WindowDriver driver;
    SelectLine(driver, start, end, 0);
    // The expected text is taken from the list as shown, before the menu is opened, for a range
    // too long to write out in the row.
    if (copied.isEmpty())
        copied = driver.lines().join(QLatin1Char('\n')) + QLatin1Char('\n');

    QMenu *menu = OpenMenu(driver, opening);
    QVERIFY(menu);
    QCOMPARE(StateOf(menu).texts, MenuTexts());
    if (opening != Opening::RightClick) {
        // Below the selected line, where the keyboard user's eyes are.
        const QRect line = driver.list()->visualItemRect(driver.list()->item(0));
        QCOMPARE(menu->pos(), driver.list()->viewport()->mapToGlobal(line.bottomLeft()));
    }
    // Opened from the keyboard, the menu starts at its first item; from the mouse, at none.
    const int downs = opening == Opening::RightClick ? item + 1 : item;
    // For item 1 that is two presses of Down after a right click, but one after a keyboard
    // opening.
    for (int down = 0; down < downs; ++down)
        QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);

    QCOMPARE(Clipboard(), copied);
    QVERIFY(!QApplication::activePopupWidget());
    if (end == QLatin1String("5000")) {
        // The lines run from 3 = 2*1 + 1 to 4899 = 70*69 + 69, with the remainder going from 1 to
        // 69, hence 69 lines. The next, 71*70 + 70 = 5040, lies past 5000.
        QCOMPARE(copied.count(QLatin1Char('\n')), 69);
        QVERIFY(copied.endsWith(QStringLiteral("\n 4899 =  70* 69 +  69\n")));
    }
}

void CopyTest::menuOffersOnlyWhatThereIsToCopy()
{
    WindowDriver driver;
    driver.list()->setFocus();
    QMenu *menu = OpenMenu(driver, Opening::MenuKey);
    QVERIFY(menu);
    // Nothing has been worked out yet, so there is neither a selected line nor any line to copy.
    QCOMPARE(StateOf(menu).enabled, (QList<bool>{false, false}));
    // An open menu would take the keys that SelectLine sends next.
    menu->close();

    SelectLine(driver, QStringLiteral("100"), QStringLiteral("200"), 0);
    Deselect(driver, 0);
    menu = OpenMenu(driver, Opening::ShiftF10);
    QVERIFY(menu);
    // With lines shown but none selected, copying the line is unavailable and copying all is
    // available.
    QCOMPARE(StateOf(menu).enabled, (QList<bool>{false, true}));
    menu->close();
}

TORVANE_TEST_MAIN(CopyTest)
#include "copy_test.moc"
