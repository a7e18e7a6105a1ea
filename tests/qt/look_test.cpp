#include "window_driver.h"

#include "build_settings.h"

#include <QFontInfo>
#include <QImage>
#include <QMap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// The colour that covers most of an area: robust against the text drawn on it.
QColor DominantColour(const QImage &image, const QRect &area)
{
    QMap<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) & RGB_MASK];
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    return QColor(best);
}

} // namespace

class LookTest : public QObject {
    Q_OBJECT

private slots:
    void coloursMatchTheLayout_data();
    void coloursMatchTheLayout();
    void everyControlUsesTheWindowFont();
    void captionIconAndNamesAreSet();
    void statementWrapsItsLongLines();
};

void LookTest::coloursMatchTheLayout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("title") << "Label1_0" << QColor(255, 192, 128);
    QTest::newRow("start label") << "Label1_1" << QColor(255, 192, 128);
    QTest::newRow("calculate") << "Command1_0" << QColor(128, 255, 128);
    QTest::newRow("clear") << "Command1_1" << QColor(255, 0, 0);
    QTest::newRow("start field") << "Text2_0" << QColor(255, 255, 255);
    QTest::newRow("list") << "List1_0" << QColor(255, 255, 255);
}

void LookTest::coloursMatchTheLayout()
{
    QFETCH(QString, control);
    QFETCH(QColor, colour);
    WindowDriver driver;
    const QImage image = driver.window->grab().toImage();
    QCOMPARE(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(192, 192, 255));

    const QWidget *widget = driver.control(control.toLatin1().constData());
    const QRect inner = widget->geometry().adjusted(3, 3, -3, -3);
    QCOMPARE(DominantColour(image, inner), colour);
}

void LookTest::everyControlUsesTheWindowFont()
{
    WindowDriver driver;
    for (QWidget *widget :
         driver.window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QFontInfo font(widget->font());
        QVERIFY2(font.family() == QStringLiteral("Times New Roman") ||
                     font.family() == QStringLiteral("Liberation Serif"),
                 qPrintable(widget->objectName() + ": " + font.family()));
        QCOMPARE(font.pointSize(), 12);
        QCOMPARE(font.weight(), 400);
        QVERIFY(!font.italic());
    }
}

void LookTest::captionIconAndNamesAreSet()
{
    WindowDriver driver;
    QCOMPARE(driver.window->windowTitle(),
             QStringLiteral(TORVANE_PUBLISHER_URL " Информатика - целочислени частно и остатък"));
    QVERIFY(driver.window->windowIcon().availableSizes().contains(QSize(32, 32)));

    // A screen reader announces each field by the label beside it.
    QCOMPARE(driver.field(0)->accessibleName(), QStringLiteral("Начало:"));
    QCOMPARE(driver.field(1)->accessibleName(), QStringLiteral("Край:"));
    QCOMPARE(driver.field(2)->accessibleName(), QStringLiteral("Общо:"));
    QVERIFY(!driver.list()->accessibleName().isEmpty());
    QVERIFY(!driver.control("Text1_0")->accessibleName().isEmpty());
}

void LookTest::statementWrapsItsLongLines()
{
    WindowDriver driver;
    auto *statement = driver.control<QPlainTextEdit>("Text1_0");
    QCOMPARE(statement->document()->blockCount(), 12);
    const QTextBlock fourth = statement->document()->findBlockByNumber(3);
    QVERIFY(fourth.layout()->lineCount() > 1);
    // Broken between words, never inside one.
    const QTextLine first = fourth.layout()->lineAt(0);
    const QString text = fourth.text();
    const int breakAt = first.textStart() + first.textLength();
    QVERIFY(text.at(breakAt - 1).isSpace() || text.at(breakAt).isSpace());
    QCOMPARE(statement->horizontalScrollBar()->isVisible(), false);
    QVERIFY(statement->verticalScrollBar()->isVisible());
}

QTEST_MAIN(LookTest)
#include "look_test.moc"
