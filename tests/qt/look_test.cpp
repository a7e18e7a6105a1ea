/*
 * Checks what the window looks like and how it presents itself to desktops and screen readers:
 * colours, fonts, icon, accessible names, button frames and text contrast. The pixel tests grab
 * the window into an image and judge a control's area by its most frequent colour, by its
 * strongest contrast or by a pixel on its edge. Tests that change the application's palette or
 * fonts do so before they build a WindowDriver, and a scope guard puts the old values back even
 * when a check fails, since later tests share the same application.
 */
#include "window_driver.h"

#include "build_settings.h"
#include "cases.h"
#include "rules.h"
#include "windowicon.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The colour that covers most of an area: robust against the text drawn on it.
QColor DominantColour(const QImage &image, const QRect &area)
{
    // The mask drops the alpha bits, so pixels of the same colour count together whatever their
    // alpha.
    QMap<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) & RGB_MASK];
    QRgb best = 0;
    // Lies below any real count, so the first colour is taken. The map runs in order of colour
    // value and `>` keeps the earlier entry, so a tie goes to the lower value and the result is
    // repeatable. An empty area gives black.
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    return QColor(best);
}

// WCAG's relative luminance and contrast ratio: 4.5 : 1 is the least for text this size.
double Luminance(const QColor &colour)
{
    // Undoes the sRGB curve for a channel between 0 and 1: a straight line near black, a power
    // above it. The weights below add up to 1, so black gives 0 and white gives 1.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double Contrast(const QColor &one, const QColor &other)
{
    // Ordering the two makes the ratio the same either way round and never below 1: white and
    // black give 1.05 / 0.05 = 21, equal colours give 1. The braced form of minmax returns values;
    // the two-argument form would return references to temporaries that are gone by the next line.
    const auto [darker, lighter] = std::minmax({Luminance(one), Luminance(other)});
    return (lighter + 0.05) / (darker + 0.05);
}

// The contrast between an area's fill and the text drawn on it: the pixel that differs most
// from the fill is the core of a glyph.
double TextContrast(const QImage &image, const QRect &area)
{
    const QColor fill = DominantColour(image, area);
    // The ratio of a colour to itself, so an area without any text yields 1 and falls short of the
    // 4.5 asked for.
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, Contrast(fill, image.pixelColor(x, y)));
    return best;
}

// setColor without a colour group sets the active, inactive and disabled colours alike. Base
// differs from Window, so a control filled with the wrong one of the two is noticed.
QPalette DarkScheme()
{
    QPalette dark;
    const QColor window(0x2d, 0x2d, 0x2d), base(0x1e, 0x1e, 0x1e), text(0xee, 0xee, 0xee);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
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
    void textStaysReadableInADarkScheme_data();
    void textStaysReadableInADarkScheme();
    void screenReadersAnnounceAWindow();
    void buttonThatEnterPressesIsFramed_data();
    void buttonThatEnterPressesIsFramed();
    void desktopFindsTheLauncher();
    void iconThemeTakesOverTheLargeSizes_data();
    void iconThemeTakesOverTheLargeSizes();
    void desktopFontsOutlastTheWindow();
};

void LookTest::coloursMatchTheLayout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("title") << "Label1_0" << QColor(255, 192, 128);
    QTest::newRow("start label") << "Label1_1" << QColor(255, 192, 128);
    QTest::newRow("calculate") << "Command1_0" << QColor(128, 255, 128);
    QTest::newRow("clear") << "Command1_1" << QColor(255, 0, 0);
    // The dark scheme test expects the palette's Base in the fields and the list, so white in
    // these two rows presumes a light palette.
    QTest::newRow("start field") << "Text2_0" << QColor(255, 255, 255);
    QTest::newRow("list") << "List1_0" << QColor(255, 255, 255);
}

void LookTest::coloursMatchTheLayout()
{
    QFETCH(QString, control);
    QFETCH(QColor, colour);
    WindowDriver driver;
    const QImage image = driver.window->grab().toImage();
    // The middle of a 484 by 345 window is pixel 242, 172. It has to lie on bare background; a
    // control moved over it would break this check.
    QCOMPARE(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(192, 192, 255));

    const QWidget *widget = driver.control(control.toLatin1().constData());
    // Three pixels in from each side leaves the border out of the count. Widget geometry is used
    // as image coordinates, which holds while one logical pixel is one image pixel.
    const QRect inner = widget->geometry().adjusted(3, 3, -3, -3);
    QCOMPARE(DominantColour(image, inner), colour);
}

void LookTest::everyControlUsesTheWindowFont()
{
    WindowDriver driver;
    // Direct children only: the inner widgets of a scrolling control, such as its viewport, are
    // left out.
    for (QWidget *widget :
         driver.window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // QFontInfo tells which font is really used, where QFont would just repeat the one asked
        // for. Either family passes, since Liberation Serif has the same metrics.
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
             QStringLiteral(TORVANE_PUBLISHER_URL " " TORVANE_CAPTION));
    // Sharp at twice the size too: a desktop asks for each of these. Each is the very picture of
    // its PNG file, which the build turns into the pixels the program carries.
    const QIcon icon = driver.window->windowIcon();
    // The macro expands to a list of sizes parted by commas, which the braces turn into something
    // to loop over.
    for (int size : {TORVANE_THEME_ICON_SIZES}) {
        // Asked before the pixels are compared, because pixmap() may scale down a larger picture
        // when the exact size is missing.
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
        const QImage picture =
            QImage(QStringLiteral(TORVANE_SOURCE_DIR "/resources/icons/torvane-%1.png").arg(size))
                .convertToFormat(QImage::Format_ARGB32);
        // Both pictures are brought to one format first: QImage counts images of different formats
        // as unequal even when they look the same.
        QCOMPARE(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32),
                 picture);
    }

    // A screen reader meets every control by its name, in reading order: each field by the
    // label just before it.
    QStringList expected;
    // Checks the name of each control and gathers the controls in reading order, to be held
    // against the order of the accessible tree below.
    for (const cases::Heard &heard : cases::ReadAloud()) {
        QCOMPARE(driver.control(heard.control.c_str())->accessibleName(),
                 QString::fromStdString(heard.name));
        expected << QString::fromStdString(heard.control);
    }
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(driver.window.get());
    QStringList met;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        // A screen reader also goes from a child back to its place in the parent, so both
        // directions have to agree.
        QCOMPARE(window->indexOfChild(child), i);
        // Children whose object name rules::Named turns down are left out, so they may stand in
        // the tree without upsetting the order.
        if (rules::Named(child->object()->objectName().toStdString()))
            met << child->object()->objectName();
    }
    QCOMPARE(met, expected);
}

void LookTest::statementWrapsItsLongLines()
{
    WindowDriver driver;
    auto *statement = driver.control<QPlainTextEdit>("Text1_0");
    QCOMPARE(statement->document()->blockCount(), 12);
    // Blocks count from 0, so 3 is the fourth paragraph, one long enough to wrap.
    const QTextBlock fourth = statement->document()->findBlockByNumber(3);
    QVERIFY(fourth.layout()->lineCount() > 1);
    // Broken between words, never inside one.
    const QTextLine first = fourth.layout()->lineAt(0);
    const QString text = fourth.text();
    // Index of the first character on the second line. It is within the text because the paragraph
    // has more than one line, as checked above. The space at the break may belong to the end of
    // the first line or the start of the second, so both neighbours are looked at.
    const int breakAt = first.textStart() + first.textLength();
    QVERIFY(text.at(breakAt - 1).isSpace() || text.at(breakAt).isSpace());
    // Wrapping leaves nothing to scroll sideways, while the twelve paragraphs are taller than the
    // control.
    QCOMPARE(statement->horizontalScrollBar()->isVisible(), false);
    QVERIFY(statement->verticalScrollBar()->isVisible());
}

void LookTest::textStaysReadableInADarkScheme_data()
{
    QTest::addColumn<QString>("control");
    // True for the controls that take their fill from the palette. The others keep colours of
    // their own, so for them only the contrast is checked.
    QTest::addColumn<bool>("systemColours");
    QTest::newRow("title") << "Label1_0" << false;
    QTest::newRow("start label") << "Label1_1" << false;
    QTest::newRow("end label") << "Label1_2" << false;
    QTest::newRow("total label") << "Label1_3" << false;
    QTest::newRow("calculate") << "Command1_0" << false;
    QTest::newRow("clear") << "Command1_1" << false;
    QTest::newRow("start field") << "Text2_0" << true;
    QTest::newRow("total field") << "Text2_2" << true;
    QTest::newRow("list") << "List1_0" << true;
    QTest::newRow("statement") << "Text1_0" << true;
}

void LookTest::textStaysReadableInADarkScheme()
{
    QFETCH(QString, control);
    QFETCH(bool, systemColours);
    const QPalette light = QApplication::palette();
    // Set before the window is built, so that the window comes up under the dark scheme as it
    // would on such a desktop.
    QApplication::setPalette(DarkScheme());
    // A failing check returns from the function at once, so the palette is put back by a guard and
    // not by a last statement.
    const auto restore = qScopeGuard([&light] { QApplication::setPalette(light); });

    WindowDriver driver;
    // Fills the fields, the total and the list; without text in them there would be no contrast to
    // measure.
    driver.type(0, QStringLiteral("100"));
    driver.type(1, QStringLiteral("200"));
    driver.press(0);
    const QImage image = driver.window->grab().toImage();
    const QWidget *widget = driver.control(control.toLatin1().constData());
    const QRect inner = widget->geometry().adjusted(3, 3, -3, -3);

    if (systemColours)
        QCOMPARE(DominantColour(image, inner), DarkScheme().color(QPalette::Base));
    // Measured on the same inner area as the fill, since a dark border would otherwise count as
    // text.
    const double contrast = TextContrast(image, inner);
    QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("contrast %1 : 1").arg(contrast)));
}

void LookTest::buttonThatEnterPressesIsFramed_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("framed");
    // With the focus on a control that is no button, Enter goes to Command1_0. A focused button
    // takes Enter over, so only the last row frames Command1_1.
    QTest::newRow("statement") << "Text1_0"
                               << "Command1_0";
    QTest::newRow("end field") << "Text2_1"
                               << "Command1_0";
    QTest::newRow("list") << "List1_0"
                          << "Command1_0";
    QTest::newRow("calculate") << "Command1_0"
                               << "Command1_0";
    QTest::newRow("clear") << "Command1_1"
                           << "Command1_1";
}

// As on a dialog, the button that Enter would press wears a black frame, the other one its
// own colours.
void LookTest::buttonThatEnterPressesIsFramed()
{
    QFETCH(QString, focus);
    QFETCH(QString, framed);
    if (DisplayWithoutSeat())
        QSKIP(NoSeat);
    WindowDriver driver;
    driver.control(focus.toLatin1().constData())->setFocus();
    const QImage image = driver.window->grab().toImage();
    for (const char *name : {"Command1_0", "Command1_1"}) {
        const QRect button = driver.control(name)->geometry();
        // The leftmost pixel column at half height: on the frame, and clear of the corners and the
        // text.
        const QColor edge(image.pixel(button.left(), button.center().y()));
        // Compares two truth values, so a missing frame on the one button fails just as a frame on
        // the other does.
        QCOMPARE(edge == Qt::black, framed == QLatin1String(name));
    }
}

void LookTest::screenReadersAnnounceAWindow()
{
    WindowDriver driver;
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(driver.window.get());
    // Checked before the role is read, as the query gives null for an object without an accessible
    // interface.
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
}

// Looks for a file named after the application's desktop file name; its being there is enough, its
// content is not read.
void LookTest::desktopFindsTheLauncher()
{
    WindowDriver driver;
    // The Wayland app id and what docks look the launcher up by: the desktop entry's name.
    QVERIFY(QFile::exists(QStringLiteral(TORVANE_SOURCE_DIR "/resources/%1.desktop")
                              .arg(QGuiApplication::desktopFileName())));
}

void LookTest::iconThemeTakesOverTheLargeSizes_data()
{
    // Icon files put into the XDG data folders, as folder number:theme size; and whether the
    // window still carries its large sizes itself.
    QTest::addColumn<QStringList>("themeIcons");
    QTest::addColumn<bool>("carriesLargeSizes");
    QTest::newRow("no icon theme holds it") << QStringList() << true;
    const QString largest = QString::number(TORVANE_LARGEST_THEME_ICON);
    QTest::newRow("installed") << QStringList{QStringLiteral("0:") + largest} << false;
    QTest::newRow("installed in a later folder")
        << QStringList{QStringLiteral("1:") + largest} << false;
    // A 48 pixel icon in the theme cannot stand in for the large sizes, so the window has to keep
    // carrying them.
    QTest::newRow("only small sizes in the theme") << QStringList{QStringLiteral("0:48")} << true;
}

void LookTest::iconThemeTakesOverTheLargeSizes()
{
    QFETCH(QStringList, themeIcons);
    QFETCH(bool, carriesLargeSizes);
    // Play the part of two XDG data folders and are deleted when the test returns. A folder no row
    // entry names gets just the other program's icon, or stays empty.
    const QTemporaryDir folders[2];
    for (const QString &themeIcon : themeIcons) {
        // Splits at the colon: "0:48" means folder 0 and size 48, and the icon goes to
        // icons/hicolor/48x48/apps there.
        const auto folder = themeIcon.section(QLatin1Char(':'), 0, 0).toInt();
        const QString size = themeIcon.section(QLatin1Char(':'), 1);
        const QString apps =
            folders[folder].filePath(QStringLiteral("icons/hicolor/%1x%1/apps").arg(size));
        // mkpath also succeeds when the folder exists already, as the second call below finds in
        // the "installed" row.
        QVERIFY(QDir().mkpath(apps));
        QVERIFY(QFile::copy(
            QStringLiteral(TORVANE_SOURCE_DIR "/resources/icons/torvane-%1.png").arg(size),
            apps + QStringLiteral("/" TORVANE_APP_ID ".png")));
    }
    // Another program's icon in the theme changes nothing.
    const QString other = folders[0].filePath(
        QStringLiteral("icons/hicolor/%1x%1/apps").arg(TORVANE_LARGEST_THEME_ICON));
    QVERIFY(QDir().mkpath(other));
    // Copied in every row, so the row without a themed icon also shows that a file of the right
    // size under another name does not count.
    QVERIFY(QFile::copy(QStringLiteral(TORVANE_SOURCE_DIR "/resources/icons/torvane-%1.png")
                            .arg(TORVANE_LARGEST_THEME_ICON),
                        other + QStringLiteral("/org.example.other.png")));

    const QIcon icon = WindowIcon({folders[0].path(), folders[1].path()});
    QList<int> expected;
    // Sizes up to LargestDrawnByTheWindow are expected in every row, larger ones only in rows that
    // say so. This list is not sorted, unlike the carried one, so the macro has to name its sizes
    // in ascending order.
    for (int size : {TORVANE_WINDOW_ICON_SIZES})
        if (carriesLargeSizes || size <= LargestDrawnByTheWindow)
            expected << size;
    QList<int> carried;
    for (const QSize &size : icon.availableSizes()) {
        // Square pictures only, so the width alone can stand for the size.
        QCOMPARE(size.width(), size.height());
        carried << size.width();
    }
    // QIcon promises no order for its sizes, so they are sorted before the comparison.
    std::sort(carried.begin(), carried.end());
    QCOMPARE(carried, expected);
}

void LookTest::desktopFontsOutlastTheWindow()
{
    // The window's controls are built under the window's font as the application's; what the
    // desktop gave the application and its menus must be back once the window stands.
    const QFont application = QGuiApplication::font();
    const QFont menus = QApplication::font("QMenu");
    // Captures by reference, which works because both fonts are declared before the guard and so
    // outlive it.
    const auto restore = qScopeGuard([&] {
        QGuiApplication::setFont(application);
        QApplication::setFont(menus, "QMenu");
    });
    // The sizes 11, 13 and the window's own 12 all differ, so a font that leaks from one place to
    // another cannot go unnoticed.
    QFont desktop(QStringLiteral("DejaVu Sans"), 11);
    QGuiApplication::setFont(desktop);
    QFont desktopMenus(QStringLiteral("DejaVu Sans Mono"), 13);
    QApplication::setFont(desktopMenus, "QMenu");

    WindowDriver driver;
    QCOMPARE(QGuiApplication::font(), desktop);
    QCOMPARE(QApplication::font("QMenu"), desktopMenus);
    // The window itself must still have its own size and not have picked up the desktop's 11.
    QCOMPARE(QFontInfo(driver.window->font()).pointSize(), 12);
}

TORVANE_TEST_MAIN(LookTest)
#include "look_test.moc"
