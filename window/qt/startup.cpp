#include "startup.h"

#include "accessibility.h"
#include "mainwindow.h"
#include "rules.h"

#include "build_settings.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace {

constexpr std::string_view Usage = "Употреба: torvane [ОПЦИЯ]\n"
                                   "Отваря прозореца на Torvane: числата от интервал, чиито\n"
                                   "целочислени частно и остатък са равни.\n"
                                   "\n"
                                   "  -h, --help     показва тази помощ и излиза\n"
                                   "      --version  показва версията и излиза\n";

constexpr std::string_view NoGraphicalSession =
    "torvane: не е намерена графична сесия (DISPLAY, WAYLAND_DISPLAY).\n"
    "Стартирайте програмата в графична среда или отдалечено през „ssh -X“.\n";

// Qt 6 draws on 16 bits of colour and more: on fewer it draws nothing and then crashes as a
// field shows its caret.
constexpr int LeastColourDepth = 16;
std::string TooFewColours(int depth)
{
    return "torvane: дисплеят показва само " + std::to_string(depth) +
           " бита цвят, а прозорецът се нуждае от поне 16.\n"
           "Настройте дисплея на 16 или 24 бита цвят и стартирайте програмата отново.\n";
}

void Print(std::FILE *stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Qt ends the program through qFatal when no platform plugin reaches a display, after warnings
// in English from each plugin it tried. Until the application stands, its messages wait here, so
// that such a start ends with the program's own words and status instead of an abort.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<HeldMessage> heldMessages;

void HoldMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        Print(stderr, NoGraphicalSession);
        std::fflush(stderr);
        std::_Exit(1); // Qt is half set up: no destructors, no exit handlers
    }
    heldMessages.append({type, context.category, text});
}

// The program's top-level window, where a plain widget would be a filler. Its children come in
// the reading order, not in the order of drawing, which puts each label over the field it names.
class AccessibleMainWindow : public QAccessibleWidget {
public:
    explicit AccessibleMainWindow(QWidget *window) : QAccessibleWidget(window, QAccessible::Window)
    {
    }
    QAccessibleInterface *child(int index) const override { return inReadingOrder().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return static_cast<int>(
            inReadingOrder().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

private:
    QList<QAccessibleInterface *> inReadingOrder() const
    {
        QList<QAccessibleInterface *> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i)
            children.append(QAccessibleWidget::child(i));
        const auto order = rules::ReadingOrder();
        // Anything that is none of the controls keeps its place after them.
        const auto place = [&order](const QAccessibleInterface *child) {
            const layout::Control *control =
                child && child->object() ? rules::Named(child->object()->objectName().toStdString())
                                         : nullptr;
            return std::find(order.begin(), order.end(), control) - order.begin();
        };
        std::stable_sort(children.begin(), children.end(),
                         [&place](const auto *a, const auto *b) { return place(a) < place(b); });
        return children;
    }
};

// The first text the window measures reads fontconfig's configuration, a third of the whole
// start, which needs nothing of Qt: a thread reads it beside the application's own set-up. At
// idle priority, since that set-up mostly waits for the X server's answers, and a reading that
// took the server's processor cost more than it saved. Nothing waits for the thread: should the
// window need its fonts first, fontconfig reads its configuration in the main thread too and keeps
// whichever reading is whole first. The thread reads in a C locale of its own, which the
// process-wide locale changes at start leave alone; fontconfig reads its numbers in any locale.
void ReadFontconfigAside()
{
    std::thread([] {
        const sched_param idle{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
        const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        if (!c)
            return; // the window's fonts read it then
        uselocale(c);
        FcInit();
        uselocale(LC_GLOBAL_LOCALE);
        freelocale(c);
    }).detach();
}

QAccessibleInterface *AccessibleWindow(const QString &className, QObject *object)
{
    if (className == QLatin1String(MainWindow::staticMetaObject.className()) &&
        object->isWidgetType())
        return new AccessibleMainWindow(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, char *argv[])
{
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            std::fprintf(stderr, "torvane: %s „%s“\nВижте „torvane --help“.\n",
                         argument.starts_with('-') ? "непозната опция" : "излишен аргумент",
                         argv[i]);
            return 2;
        }
    }
    if (help)
        Print(stdout, Usage);
    else if (version)
        Print(stdout, "Torvane " TORVANE_VERSION_TEXT "\n");
    else
        return std::nullopt;
    return std::fflush(stdout) == 0 ? 0 : 1;
}

std::unique_ptr<QApplication> StartOnTheDesktop(int &argc, char *argv[])
{
    ReadFontconfigAside();
    const QtMessageHandler qtHandler = qInstallMessageHandler(HoldMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage &message : std::exchange(heldMessages, {}))
        qt_message_output(message.type,
                          QMessageLogContext(nullptr, 0, nullptr, message.category.constData()),
                          message.text);
    if (const QScreen *screen = QGuiApplication::primaryScreen();
        screen && screen->depth() < LeastColourDepth) {
        Print(stderr, TooFewColours(screen->depth()));
        app.reset();
        std::exit(1);
    }
    JoinTheDesktop(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return app;
}

void JoinTheDesktop(const QString &qtTranslations)
{
    // Xlib writes the legacy WM_NAME in the character set of LC_CTYPE, so under the C locale the
    // UTF-8 caption would go out as Latin-1 STRING that tools cannot match. The decimal separator
    // comes from QLocale, which reads the user's locale settings, not LC_CTYPE.
    if (std::string_view(nl_langinfo(CODESET)) != "UTF-8")
        std::setlocale(LC_CTYPE, "C.UTF-8");

    // The whole window is Bulgarian, so Qt's own texts (a message's button, a field's context
    // menu) are too, whatever the session's language.
    auto *qtTexts = new QTranslator(QCoreApplication::instance());
    if (qtTexts->load(QLocale(QLocale::Bulgarian), QStringLiteral("qtbase"), QStringLiteral("_"),
                      qtTranslations) ||
        qtTexts->load(QStringLiteral(":/translations/qt-texts_bg.qm")))
        QCoreApplication::installTranslator(qtTexts);
    // Docks and task switchers find the launcher, its name and icon by the desktop entry's name:
    // it becomes the Wayland app id.
    QGuiApplication::setDesktopFileName(QStringLiteral(TORVANE_APP_ID));
    QAccessible::installFactory(AccessibleWindow);
    QAccessible::installFactory(AccessibleControl);
}
