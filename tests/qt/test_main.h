#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

#include <dlfcn.h>

// Qt 6.4's Wayland client can hang as it disconnects: an event thread that is told to stop
// just after the main thread prepared a read for it leaves without cancelling that read, and
// its other event thread, once anything more arrives from the compositor, waits for that read
// forever in wl_display_read_events() while ~QWaylandDisplay() waits for the thread. A test
// program therefore leaves with nothing in flight: its windows hidden and a round trip made,
// which every prepared read must take part in, and no event loop turning after it.
inline void LeaveTheDisplayQuiet()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    auto *display = QGuiApplication::platformNativeInterface()->nativeResourceForIntegration(
        QByteArrayLiteral("wl_display"));
    // Qt's Wayland plugin has loaded the library; the test programs need not link it.
    void *library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!display || !library)
        qFatal("no Wayland connection to leave quiet");
    using RoundTrip = int (*)(void *);
    const auto roundTrip = reinterpret_cast<RoundTrip>(dlsym(library, "wl_display_roundtrip"));
    if (!roundTrip || roundTrip(display) < 0)
        qFatal("the Wayland round trip before the exit failed");
    dlclose(library);
}

// QTEST_MAIN, leaving the display quiet before the application goes.
#define TORVANE_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int failures = QTest::qExec(&test, argc, argv);                                      \
        LeaveTheDisplayQuiet();                                                                    \
        return failures;                                                                           \
    }
