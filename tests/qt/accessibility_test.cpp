#include "window_driver.h"

#include "layout.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <vector>

namespace {

// What the window tells screen readers, as Qt hands it to the accessibility bridge.
struct Told {
    QAccessible::Event type;
    QObject *object;
    int child;
    QAccessible::Role role;
    QString name;
};

std::vector<Told> told;

void Record(QAccessibleEvent *event)
{
    QAccessibleInterface *accessible = event->accessibleInterface();
    told.push_back({event->type(), event->object(), event->child(),
                    accessible ? accessible->role() : QAccessible::NoRole,
                    accessible ? accessible->text(QAccessible::Name) : QString()});
}

// The texts of the notifications shown since the last look.
QStringList Announced()
{
    QStringList texts;
    for (const Told &event : told)
        if (event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification)
            texts << event.name;
    return texts;
}

bool ToldFocusOf(QObject *object, int child)
{
    for (const Told &event : told)
        if (event.type == QAccessible::Focus && event.object == object && event.child == child)
            return true;
    return false;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { told.clear(); }
    void everyPressIsAnnounced_data();
    void everyPressIsAnnounced();
    void enteringTheListReadsItsFirstLine();
    void theMenuFromTheKeyboardStartsAtItsFirstItem_data();
    void theMenuFromTheKeyboardStartsAtItsFirstItem();
    void fieldTextIsOneRunOfAttributes_data();
    void fieldTextIsOneRunOfAttributes();
};

void AccessibilityTest::initTestCase()
{
    QAccessible::installUpdateHandler(Record);
    // As when a screen reader has asked: widgets tell of their changes only then.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    QVERIFY(QAccessible::isActive());
}

void AccessibilityTest::everyPressIsAnnounced_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<QString>("focus"); // where the press leaves it
    const QStringList four{QStringLiteral("Общо: 4")};
    QTest::newRow("click") << "200"
                           << "click 0" << four << "Command1_0";
    QTest::newRow("Enter in the end field") << "200"
                                            << "Enter" << four << "Text2_1";
    QTest::newRow("Space") << "200"
                           << "Space 0" << four << "Command1_0";
    QTest::newRow("nothing found")
        << "110"
        << "Enter" << QStringList{QStringLiteral("Общо: 0")} << "Text2_1";
    QTest::newRow("clear") << "200"
                           << "Space 1" << QStringList{QStringLiteral("Прозорецът е изчистен.")}
                           << "Command1_1";
    // The message box tells the failure itself.
    QTest::newRow("overflow") << "-4e4"
                              << "Enter" << QStringList{} << "Text2_1";
}

void AccessibilityTest::everyPressIsAnnounced()
{
    QFETCH(QString, end);
    QFETCH(QString, how);
    QFETCH(QStringList, announced);
    QFETCH(QString, focus);
    WindowDriver driver;
    driver.type(0, QStringLiteral("100"));
    driver.type(1, end);
    // Twice: the same text again is heard again.
    for (int press = 1; press <= 2; ++press) {
        told.clear();
        QTimer::singleShot(0, driver.window.get(), [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->accept();
        });
        if (how == QLatin1String("Enter")) {
            QTest::keyClick(driver.field(1), Qt::Key_Return);
        } else {
            QWidget *button =
                driver.control(how.endsWith(QLatin1Char('0')) ? "Command1_0" : "Command1_1");
            if (how.startsWith(QLatin1String("click"))) {
                driver.press(button == driver.control("Command1_0") ? 0 : 1);
            } else {
                button->setFocus();
                QTest::keyClick(button, Qt::Key_Space);
            }
        }
        QCOMPARE(Announced(), announced);
        QCOMPARE(driver.window->focusWidget()->objectName(), focus);
        // Qt 6.4's list view would move a screen reader's focus into the list.
        QVERIFY(!ToldFocusOf(driver.list(), 0));
    }
}

void AccessibilityTest::enteringTheListReadsItsFirstLine()
{
    if (DisplayWithoutSeat())
        QSKIP(NoSeat);
    WindowDriver driver;
    driver.type(0, QStringLiteral("100"));
    driver.type(1, QStringLiteral("200"));
    QTest::keyClick(driver.field(1), Qt::Key_Return);
    QListWidget *list = driver.list();
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(list->item(0)->isSelected());

    told.clear();
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ToldFocusOf(list, 0));
    // The line's focus comes after the list's own, or a screen reader reads only the list.
    const auto lineFocus = std::find_if(told.begin(), told.end(), [list](const Told &event) {
        return event.type == QAccessible::Focus && event.object == list && event.child == 0;
    });
    QVERIFY(std::none_of(lineFocus, told.end(), [list](const Told &event) {
        return event.type == QAccessible::Focus && event.object == list && event.child < 0;
    }));

    told.clear();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(ToldFocusOf(list, 1));

    // Selected and current stay so when the focus leaves.
    driver.field(0)->setFocus();
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(list->item(1)->isSelected());
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(list)->child(1);
    QVERIFY(line->state().selected);
}

// Opened from the keyboard, the list's menu makes its first available item current, which a
// screen reader then says after the menu; with nothing available, none.
void AccessibilityTest::theMenuFromTheKeyboardStartsAtItsFirstItem_data()
{
    QTest::addColumn<bool>("lines");
    QTest::addColumn<bool>("shiftF10"); // else the Menu key
    QTest::addColumn<QString>("current");
    QTest::newRow("Menu key") << true << false << QStringLiteral("Копирай");
    QTest::newRow("Shift+F10") << true << true << QStringLiteral("Копирай");
    QTest::newRow("empty list, Menu key") << false << false << QString();
}

void AccessibilityTest::theMenuFromTheKeyboardStartsAtItsFirstItem()
{
    if (DisplayWithoutSeat())
        QSKIP(NoSeat);
    QFETCH(bool, lines);
    QFETCH(bool, shiftF10);
    QFETCH(QString, current);
    WindowDriver driver;
    if (lines) {
        driver.type(0, QStringLiteral("100"));
        driver.type(1, QStringLiteral("200"));
        QTest::keyClick(driver.field(1), Qt::Key_Return);
    }
    QListWidget *list = driver.list();
    list->setFocus(Qt::TabFocusReason);
    told.clear();
    QMenu *menu = nullptr;
    if (shiftF10) {
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu && QTest::qWaitForWindowExposed(menu));
    } else {
        menu = driver.pressMenuKey();
    }
    QVERIFY(menu);
    QCOMPARE(menu->activeAction() ? menu->activeAction()->text() : QString(), current);
    if (!current.isEmpty())
        QTRY_VERIFY(std::any_of(told.begin(), told.end(), [&current](const Told &event) {
            return event.type == QAccessible::Focus && event.name == current;
        }));
    QTest::keyClick(menu, Qt::Key_Escape);
}

void AccessibilityTest::fieldTextIsOneRunOfAttributes_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << 0 << "50";
    QTest::newRow("end") << 1 << "5000";
    QTest::newRow("total, one digit") << 2 << "4";
}

// A screen reader reads a field's value run by run; a run of no characters drops its last one.
void AccessibilityTest::fieldTextIsOneRunOfAttributes()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    WindowDriver driver;
    driver.type(field, text);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(driver.field(field));
    QVERIFY(accessible);
    QAccessibleTextInterface *textOf = accessible->textInterface();
    QVERIFY(textOf);
    QCOMPARE(accessible->text(QAccessible::Value), text);
    QCOMPARE(textOf->text(0, textOf->characterCount()), text);
    for (int offset = 0; offset < text.size(); ++offset) {
        int start = -1;
        int end = -1;
        textOf->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, text.size());
    }
    // Tab selects the whole value, which is read as selected.
    driver.field(field)->selectAll();
    int start = -1;
    int end = -1;
    textOf->selection(0, &start, &end);
    QCOMPARE(textOf->text(start, end), text);
    QVERIFY(accessible->state().editable);

    // What a screen reader's user sets goes through the typing limit, as a paste does: what
    // fits follows once the event loop runs.
    accessible->setText(QAccessible::Value, QStringLiteral("123456"));
    QTRY_COMPARE(driver.field(field)->text(), QStringLiteral("1234"));
}

TORVANE_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
