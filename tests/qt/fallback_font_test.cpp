#include "window_driver.h"

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QScrollBar>

namespace {

// True when no glyph reaches the outermost pixels of an area: what is drawn there is whole.
bool InkStaysInside(const QImage &image, const QRect &area)
{
    const QRgb fill = image.pixel(area.topLeft()) & RGB_MASK;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x : {area.left(), area.left() + 1, area.right() - 1, area.right()})
            if ((image.pixel(x, y) & RGB_MASK) != fill)
                return false;
    return true;
}

} // namespace

// Runs under a fontconfig setup that has only DejaVu: the wider fallback for the layout's
// Times New Roman when its metric twin Liberation Serif is not installed.
class FallbackFontTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void labelAndButtonTextsAreWhole_data();
    void labelAndButtonTextsAreWhole();
    void widestResultLinesAreWhole();
};

void FallbackFontTest::initTestCase()
{
    WindowDriver driver;
    const QString family = QFontInfo(driver.window->font()).family();
    QVERIFY2(family.startsWith(QStringLiteral("DejaVu")), qPrintable(family));
}

void FallbackFontTest::labelAndButtonTextsAreWhole_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("frame"); // pixels of border drawn inside the control
    QTest::newRow("title") << "Label1_0" << 0;
    QTest::newRow("start label") << "Label1_1" << 0;
    QTest::newRow("end label") << "Label1_2" << 0;
    QTest::newRow("total label") << "Label1_3" << 0;
    QTest::newRow("calculate") << "Command1_0" << 2;
    QTest::newRow("clear") << "Command1_1" << 2;
}

void FallbackFontTest::labelAndButtonTextsAreWhole()
{
    QFETCH(QString, control);
    QFETCH(int, frame);
    WindowDriver driver;
    const QImage image = driver.window->grab().toImage();
    const QWidget *widget = driver.control(control.toLatin1().constData());
    QVERIFY(InkStaysInside(image, widget->geometry().adjusted(frame, frame, -frame, -frame)));
}

void FallbackFontTest::widestResultLinesAreWhole()
{
    WindowDriver driver;
    driver.type(0, QStringLiteral("4000"));
    driver.type(1, QStringLiteral("5000"));
    driver.press(0);
    QCOMPARE(driver.lines().constLast(), QStringLiteral(" 4899 =  70* 69 +  69"));
    QCoreApplication::processEvents();
    QVERIFY(!driver.list()->horizontalScrollBar()->isVisible());
    QWidget *viewport = driver.list()->viewport();
    const QImage image = viewport->grab().toImage();
    // Line by line: the first one is selected after a press, on a fill of its own.
    for (int row = 0; row < driver.list()->count(); ++row) {
        const QRect line =
            driver.list()->visualItemRect(driver.list()->item(row)).intersected(image.rect());
        if (!line.isEmpty())
            QVERIFY2(InkStaysInside(image, line), qPrintable(driver.lines().at(row)));
    }
}

TORVANE_TEST_MAIN(FallbackFontTest)
#include "fallback_font_test.moc"
