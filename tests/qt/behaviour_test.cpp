#include "window_driver.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

namespace {

const QStringList LinesFrom100To200{
    QStringLiteral(" 120 =  11* 10 +  10"), QStringLiteral(" 143 =  12* 11 +  11"),
    QStringLiteral(" 168 =  13* 12 +  12"), QStringLiteral(" 195 =  14* 13 +  13")};

} // namespace

class BehaviourTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void startsEmptyWithAnEditableTotal();
    void calculateSwapsAndLists();
    void clearEmptiesEverything();
    void overflowIsReportedAndChangesNothing_data();
    void overflowIsReportedAndChangesNothing();
    void commaLocaleRewritesTheFractionThenItsIntegerPart();
};

void BehaviourTest::startsEmptyWithAnEditableTotal()
{
    WindowDriver driver;
    QCOMPARE(driver.fields(), (QStringList{"", "", ""}));
    QCOMPARE(driver.list()->count(), 0);
    QVERIFY(!driver.field(2)->isReadOnly());
    driver.type(2, QStringLiteral("77"));
    QCOMPARE(driver.field(2)->text(), QStringLiteral("77"));
}

void BehaviourTest::calculateSwapsAndLists()
{
    WindowDriver driver;
    driver.type(0, QStringLiteral("200"));
    driver.type(1, QStringLiteral("100"));
    driver.press(0);
    QCOMPARE(driver.fields(), (QStringList{"100", "200", "4"}));
    QCOMPARE(driver.lines(), LinesFrom100To200);
}

void BehaviourTest::clearEmptiesEverything()
{
    WindowDriver driver;
    driver.type(0, QStringLiteral("1"));
    driver.type(1, QStringLiteral("5000"));
    driver.press(0);
    QCOMPARE(driver.list()->count(), 69);
    driver.press(1);
    QCOMPARE(driver.fields(), (QStringList{"", "", ""}));
    QCOMPARE(driver.list()->count(), 0);
    driver.press(0);
    QCOMPARE(driver.fields(), (QStringList{"1", "0", "0"}));
    QCOMPARE(driver.list()->count(), 0);
}

void BehaviourTest::overflowIsReportedAndChangesNothing_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("huge exponent") << "9e99";
    QTest::newRow("just past 16 bits") << "4e4";
    QTest::newRow("infinite") << "1e999";
}

void BehaviourTest::overflowIsReportedAndChangesNothing()
{
    QFETCH(QString, end);
    WindowDriver driver;
    driver.type(0, QStringLiteral("100"));
    driver.type(1, QStringLiteral("200"));
    driver.press(0);
    driver.type(0, QStringLiteral("7"));
    driver.type(1, end);
    const QStringList fieldsBefore = driver.fields();

    QString shownMessage;
    QTimer::singleShot(0, this, [&shownMessage] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shownMessage = box->text();
            box->accept();
        }
    });
    driver.press(0);

    QVERIFY(shownMessage.contains(QStringLiteral("извън")));
    QCOMPARE(driver.fields(), fieldsBefore);
    QCOMPARE(driver.lines(), LinesFrom100To200);

    // The window goes on working.
    driver.type(1, QStringLiteral("200"));
    driver.press(0);
    QCOMPARE(driver.fields(), (QStringList{"7", "200", "12"}));
}

void BehaviourTest::commaLocaleRewritesTheFractionThenItsIntegerPart()
{
    QLocale::setDefault(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
    WindowDriver driver;
    driver.type(0, QStringLiteral("2.5"));
    driver.type(1, QStringLiteral("9"));
    driver.press(0);
    const QStringList twoLines{QStringLiteral(" 3 =  2* 1 +  1"),
                               QStringLiteral(" 8 =  3* 2 +  2")};
    QCOMPARE(driver.fields(), (QStringList{"2,5", "9", "2"}));
    QCOMPARE(driver.lines(), twoLines);
    driver.press(0);
    QCOMPARE(driver.fields(), (QStringList{"2", "9", "2"}));
    QCOMPARE(driver.lines(), twoLines);
}

QTEST_MAIN(BehaviourTest)
#include "behaviour_test.moc"
