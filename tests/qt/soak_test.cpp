#include "window_driver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QtGlobal>
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
#include <private/qthreadpool_p.h>
#endif

#include <malloc.h>
#include <unistd.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVANE_ASAN 1
#endif
#endif

namespace {

constexpr int WarmUpRounds = 100;
#ifdef TORVANE_ASAN
// Nothing is measured under AddressSanitizer, which doubles the time of a round; a tenth of the
// rounds still repeats every path for it to check.
constexpr int SoakRounds = 500;
#else
// 10,000 presses: 5,000 of «Изчисли» over 1 to 5000, each followed by one of «Изтрий».
constexpr int SoakRounds = 5'000;
#endif
constexpr int LinesFrom1To5000 = 69;

// Measured on Debian 12 with Qt 6.4.2, offscreen, glibc's thread caches off (see main): over
// the 5,000 rounds after the warm-up the heap in use moved by at most 100 bytes, up or down.
// The bound leaves room for one more worker of Qt's thread pool (about 14 KB) and is still ten
// times smaller than the least leak once a round: malloc's smallest chunk is 32 bytes, so one
// lost allocation per press of «Изчисли» adds 160,000 bytes, one lost line about 500,000.
constexpr std::ptrdiff_t AllowedGrowth = 16 * 1024;

constexpr char NoThreadCache[] = "glibc.malloc.tcache_count=0";

// Bytes handed out by malloc and not yet freed, small chunks and mmapped ones together.
std::ptrdiff_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::ptrdiff_t>(info.uordblks + info.hblkhd);
}

// One round as a user does it: type the whole range, calculate, clear, let the window repaint.
// Returns false when the window showed anything but the 69 lines and then an empty window.
bool CalculateThenClear(const WindowDriver &driver)
{
    driver.type(Torvane::StartField, QStringLiteral("1"));
    driver.type(Torvane::EndField, QStringLiteral("5000"));
    driver.press(Torvane::CalculateButton);
    const bool listed = driver.list()->count() == LinesFrom1To5000;
    QCoreApplication::processEvents();

    driver.press(Torvane::ClearButton);
    const bool cleared = driver.list()->count() == 0 && driver.fields() == QStringList{"", "", ""};
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return listed && cleared;
}

int FailedRounds(const WindowDriver &driver, int rounds)
{
    int failed = 0;
    for (int round = 0; round < rounds; ++round)
        failed += CalculateThenClear(driver) ? 0 : 1;
    return failed;
}

} // namespace

class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void pressingBothButtonsForLongKeepsTheHeapFlat();
};

void SoakTest::pressingBothButtonsForLongKeepsTheHeapFlat()
{
    // Qt hands parts of its image work to its global thread pool, which starts one more worker
    // (about 14 KB) whenever all are busy at that moment: on a machine with many cores, at any
    // time. Capped at two, both exist once the warm-up has painted.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // Qt 6.8 (Debian 13) does the image work in a pool of Qt GUI's own instead: capped the same.
    QThreadPoolPrivate::qtGuiInstance()->setMaxThreadCount(2);
#endif
    WindowDriver driver;
    QCOMPARE(FailedRounds(driver, WarmUpRounds), 0);

    QElapsedTimer clock;
    clock.start();
    const std::ptrdiff_t before = HeapInUse();
    QCOMPARE(FailedRounds(driver, SoakRounds), 0);
    const std::ptrdiff_t after = HeapInUse();
#ifdef TORVANE_ASAN
    QSKIP("AddressSanitizer allocates on its own, so mallinfo2 does not see the heap; "
          "LeakSanitizer checks this build for leaks instead");
#endif

    qInfo("heap in use after %d warm-up rounds: %td bytes; after %d more rounds: %td bytes; "
          "growth %td bytes (allowed %td); the rounds took %lld ms",
          WarmUpRounds, before, SoakRounds, after, after - before, AllowedGrowth,
          static_cast<long long>(clock.elapsed()));
    QVERIFY2(after - before <= AllowedGrowth, "the heap grew while pressing the buttons");
}

int main(int argc, char *argv[])
{
    // glibc keeps recently freed small chunks in per-thread caches that mallinfo2 counts as in
    // use, so their filling and emptying would show as tens of KB of noise. Their size is fixed
    // when the process starts: start again without them.
    const QByteArray tunables = qgetenv("GLIBC_TUNABLES");
    if (!tunables.contains(NoThreadCache)) {
        qputenv("GLIBC_TUNABLES",
                tunables.isEmpty() ? QByteArray(NoThreadCache) : tunables + ':' + NoThreadCache);
        execv("/proc/self/exe", argv);
        qFatal("cannot start again without glibc's thread caches");
    }

    QApplication app(argc, argv);
    SoakTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "soak_test.moc"
