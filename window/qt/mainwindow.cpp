#include "mainwindow.h"

#include "announcement.h"
#include "announcer.h"
#include "layout.h"
#include "press.h"
#include "resultlist.h"
#include "rules.h"
#include "typinglimit.h"
#include "windowicon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyleOptionButton>

#include <algorithm>
#include <cstdint>

namespace {

// Qt lays out in device-independent pixels of 1/96 inch and scales them to the screen itself.
int Pixels(int twips)
{
    return rules::Pixels(twips, rules::StandardDpi);
}

QRect Geometry(const layout::Control &control)
{
    return {Pixels(control.left), Pixels(control.top), Pixels(control.width),
            Pixels(control.height)};
}

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ObjectName(const layout::Control &control)
{
    return QString::fromStdString(rules::Name(control));
}

QColor Colour(layout::Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// A push button keeps its colour only under a style sheet; Qt styles may ignore the palette.
QString ButtonStyle(layout::Rgb rgb)
{
    const QColor face = Colour(rgb);
    return QStringLiteral("QPushButton { background-color: %1; color: %4;"
                          " border: 2px outset %2; }"
                          // The button that Enter presses, as a dialog marks its default one.
                          "QPushButton:default { border: 2px solid black; }"
                          "QPushButton:focus { border: 3px double black; }"
                          "QPushButton:pressed { background-color: %3; border-style: inset; }")
        .arg(face.name(), face.lighter(130).name(), face.darker(115).name(),
             Colour(rules::TextOnFill).name());
}

QFont WindowFont()
{
    QFont font(FromUtf8(layout::WindowFont.face), layout::WindowFont.pointSize);
    font.setWeight(static_cast<QFont::Weight>(layout::WindowFont.weight));
    return font;
}

// The layout's font and its metric twin Liberation Serif fit every text into its control; a
// wider fallback (DejaVu Serif, where neither is installed) may not. Such a text is set smaller
// until it fits.
QFont FontThatFits(const QFont &font, const QString &text, int room)
{
    constexpr qreal Step = 0.25;
    constexpr qreal SmallestPointSize = 6;
    QFont fitted = font;
    while (QFontMetrics(fitted).horizontalAdvance(text) > room &&
           fitted.pointSizeF() > SmallestPointSize)
        fitted.setPointSizeF(fitted.pointSizeF() - Step);
    return fitted;
}

// Glyphs may reach a little past their advance; this much room at each side keeps them whole.
constexpr int InkMargin = 2;

int TextRoom(QWidget *widget)
{
    int room = widget->contentsRect().width();
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        button->ensurePolished(); // the style sheet's border counts only once applied
        QStyleOptionButton option;
        option.initFrom(button);
        room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    }
    return room - 2 * InkMargin;
}

// What a line of the list may take once the vertical scroll bar shows.
int LineRoom(const QListWidget *list)
{
    const int itemMargin =
        list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return list->maximumViewportSize().width() - list->verticalScrollBar()->sizeHint().width() -
           2 * (itemMargin + InkMargin);
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(FromUtf8(layout::MainWindow.caption));
    setFont(WindowFont());
    setFixedSize(Pixels(layout::MainWindow.clientWidth), Pixels(layout::MainWindow.clientHeight));
    // No maximise box on a window of fixed size, as on Windows.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // A line field lays out its empty text in the application's font before it takes the
    // window's, which would load a second font at start for nothing. QGuiApplication's setFont,
    // not QApplication's, which would also drop the desktop's fonts for menus and messages.
    const QFont desktopFont = QGuiApplication::font();
    QGuiApplication::setFont(font());
    for (const layout::Control &control : layout::Controls)
        createControl(control);
    QGuiApplication::setFont(desktopFont);

    announcer_ = new Announcer(this);
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::markTheButtonEnterPresses);
    giveLabelsTheirFields();
    orderFocus();
    markTheButtonEnterPresses();
    form_.Form_Load();
    setWindowIcon(
        WindowIcon(QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)));
}

// Closing the window moves the focus, and QWidget's destructor closes it: the focus change must
// not call back into a window that is no longer whole.
MainWindow::~MainWindow()
{
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void MainWindow::createControl(const layout::Control &control)
{
    QWidget *widget = nullptr;
    const QString text = FromUtf8(control.text);
    const Qt::Alignment alignment =
        (control.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;

    switch (control.kind) {
    case layout::Kind::SingleLineText: {
        auto *edit = new QLineEdit(this);
        edit->setAlignment(alignment);
        auto *limit = new TypingLimit(control.typingLimit, edit);
        connect(limit, &TypingLimit::refused, this,
                [this] { announcer_->announce(FromUtf8(rules::RefusedInputAnnouncement)); });
        edit->setValidator(limit);
        limit->setTextWhole(text);
        edit->setReadOnly(control.readOnly);
        text2_.at(control.index) = edit;
        typingLimits_.at(control.index) = limit;
        widget = edit;
        break;
    }
    case layout::Kind::MultiLineText: {
        auto *edit = new QPlainTextEdit(this);
        // A Qt document breaks lines at LF.
        edit->setPlainText(QString::fromStdString(rules::WithLineBreaks(control.text, "\n")));
        edit->setReadOnly(control.readOnly);
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WordWrap);
        edit->setVerticalScrollBarPolicy(control.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                                   : Qt::ScrollBarAsNeeded);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setTabChangesFocus(true);
        edit->setFocusPolicy(Qt::StrongFocus);
        widget = edit;
        break;
    }
    case layout::Kind::List: {
        auto *list = new ResultList(this);
        list1_ = list;
        widget = list;
        break;
    }
    case layout::Kind::PushButton: {
        auto *button = new QPushButton(text, this);
        button->setStyleSheet(ButtonStyle(*control.background));
        // Outside a dialog only an auto-default button takes Enter as a press when focused.
        button->setAutoDefault(true);
        const auto index = static_cast<std::int16_t>(control.index);
        connect(button, &QPushButton::clicked, this, [this, index] { pressButton(index); });
        widget = button;
        break;
    }
    case layout::Kind::Label: {
        auto *label = new QLabel(text, this);
        label->setAlignment(alignment);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Colour(*control.background));
        // A fixed fill needs a fixed text colour: a dark scheme's light text is unreadable on it.
        palette.setColor(QPalette::WindowText, Colour(rules::TextOnFill));
        label->setPalette(palette);
        widget = label;
        break;
    }
    }

    widget->setObjectName(ObjectName(control));
    widget->setGeometry(Geometry(control));
    if (control.kind == layout::Kind::Label || control.kind == layout::Kind::PushButton)
        widget->setFont(FontThatFits(widget->font(), text, TextRoom(widget)));
    widget->setAccessibleName(FromUtf8(rules::AccessibleName(control)));
}

void MainWindow::giveLabelsTheirFields()
{
    for (const layout::Control &control : layout::Controls)
        if (const layout::Control *label = rules::LabelOf(control))
            findChild<QLabel *>(ObjectName(*label))
                ->setBuddy(findChild<QWidget *>(ObjectName(control)));
}

void MainWindow::orderFocus()
{
    QWidget *previous = nullptr;
    for (const layout::Control *control : layout::FocusOrder()) {
        auto *widget = findChild<QWidget *>(ObjectName(*control));
        if (previous)
            setTabOrder(previous, widget);
        else
            widget->setFocus();
        previous = widget;
    }
}

void MainWindow::paintEvent(QPaintEvent *)
{
    // Painted rather than set in the palette, which every child would inherit.
    QPainter(this).fillRect(rect(), Colour(layout::MainWindow.background));
}

// A focused button takes Enter as its own press; the fields, the list and the statement leave it
// to the window.
void MainWindow::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool keypadEnter =
        event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier;
    if (enter && (event->modifiers() == Qt::NoModifier || keypadEnter))
        pressButton(static_cast<std::int16_t>(rules::PressedByEnter(focusedControl()).index));
    else
        QWidget::keyPressEvent(event);
}

// The button that Enter would press wears the frame of a dialog's default button.
void MainWindow::markTheButtonEnterPresses()
{
    const std::string pressed = rules::Name(rules::PressedByEnter(focusedControl()));
    for (QPushButton *button : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        button->setDefault(button->objectName().toStdString() == pressed);
}

const layout::Control *MainWindow::focusedControl() const
{
    const QWidget *focused = focusWidget();
    return focused ? rules::Named(focused->objectName().toStdString()) : nullptr;
}

// While a press runs, the form's lines are held and reach the list in one insertion when it
// ends, also when it fails: inserting 69 rows at once costs the list about a third of what 69
// insertions of one row do.
class MainWindow::LinesHeld {
public:
    explicit LinesHeld(MainWindow &window) : window_(window) { window_.holdingLines_ = true; }
    ~LinesHeld()
    {
        window_.holdingLines_ = false;
        window_.showLines(window_.heldLines_);
        // Cleared, it keeps its room for the next press: growing it line by line took a tenth
        // of a press.
        window_.heldLines_.clear();
    }
    LinesHeld(const LinesHeld &) = delete;
    LinesHeld &operator=(const LinesHeld &) = delete;

private:
    MainWindow &window_;
};

void MainWindow::pressButton(std::int16_t index)
{
    std::string_view failure;
    {
        const LinesHeld held(*this);
        failure = PressCommand1(form_, index);
    }
    // A screen reader entering the list reads its current line: the first one.
    if (failure.empty())
        list1_->makeFirstLineCurrent();
    announcer_->announce(FromUtf8(Announcement(form_, index, failure)));
    if (!failure.empty())
        QMessageBox::warning(this, windowTitle(), FromUtf8(failure));
}

void MainWindow::showLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    fitLinesToTheList(lines);
    list1_->addItems(lines);
}

// Every line has the same shape and digits share one width in these fonts, so a line is as wide
// as it is long: only a line longer than every one before is measured, which keeps a press as
// cheap as the list's own insertion. Once set smaller, the list stays so.
void MainWindow::fitLinesToTheList(const QStringList &lines)
{
    const QString &longest = *std::max_element(
        lines.cbegin(), lines.cend(),
        [](const QString &one, const QString &other) { return one.size() < other.size(); });
    if (longest.size() <= fittedLineLength_)
        return;
    list1_->setFont(FontThatFits(list1_->font(), longest, LineRoom(list1_)));
    fittedLineLength_ = longest.size();
}

std::string MainWindow::Text(int text2Index) const
{
    return text2_.at(text2Index)->text().toStdString();
}

void MainWindow::SetText(int text2Index, const std::string &text)
{
    typingLimits_.at(text2Index)->setTextWhole(QString::fromStdString(text));
}

void MainWindow::SetLocked(int text2Index, bool locked)
{
    text2_.at(text2Index)->setReadOnly(locked);
}

void MainWindow::Clear()
{
    heldLines_.clear();
    list1_->removeLines();
}

void MainWindow::AddItem(const std::string &line)
{
    if (holdingLines_)
        heldLines_.append(QString::fromStdString(line));
    else
        showLines({QString::fromStdString(line)});
}

std::string MainWindow::DecimalSeparator() const
{
    return QLocale().decimalPoint().toStdString();
}
