// What one press of «Изчисли» over 1 to 5000 (69 lines) costs on the real window, against the
// least Qt itself needs for it: the same 69 lines added to the same list. The form driven
// through the in-memory controls of the tests gives the scale of the form's own work.
// The window is shown but not repainted between presses: drawing the list costs the same after
// either and would drown the difference. Repetitions of the three interleave at random, and
// each ratio pairs equal repetitions.
#include "fake_controls.h"
#include "mainwindow.h"
#include "startup.h"
#include "statistics.h"
#include "torvane.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr qsizetype LinesFrom1To5000 = 69;

MainWindow *window = nullptr;
QStringList linesFrom1To5000;

template <typename Widget> Widget *Control(const char *objectName)
{
    auto *widget = window->findChild<Widget *>(QLatin1String(objectName));
    if (!widget)
        qFatal("no control %s", objectName);
    return widget;
}

void CalculateOnTheWindow(benchmark::State &state)
{
    auto *calculate = Control<QPushButton>("Command1_0");
    // Calculate writes the bounds back as 1 and 5000, so every press finds the same fields.
    Control<QLineEdit>("Text2_0")->setText(QStringLiteral("1"));
    Control<QLineEdit>("Text2_1")->setText(QStringLiteral("5000"));
    for (auto _ : state)
        calculate->click();
    if (Control<QListWidget>("List1_0")->count() != LinesFrom1To5000)
        state.SkipWithError("the press did not list the 69 lines");
}

void AddItemOnTheList(benchmark::State &state)
{
    auto *list = Control<QListWidget>("List1_0");
    for (auto _ : state) {
        list->clear();
        for (const QString &line : linesFrom1To5000)
            list->addItem(line);
    }
}

void CalculateOnTestDouble(benchmark::State &state)
{
    FakeControls controls;
    controls.texts = {"1", "5000", ""};
    Torvane form(controls);
    for (auto _ : state) {
        form.Calculate();
        controls.calls.clear();
    }
    if (controls.lines.size() != static_cast<std::size_t>(LinesFrom1To5000))
        state.SkipWithError("the form did not list the 69 lines");
}

// Under callgrind: a fixed number of rounds of each, their instructions counted between two
// client requests; no clock, so every run gives the same figures. Each count is written to a
// profile of its own, named after the benchmark (scripts/bench.sh reads them).
void CountInstructions()
{
    constexpr int Rounds = 20;
    auto *calculate = Control<QPushButton>("Command1_0");
    auto *list = Control<QListWidget>("List1_0");
    FakeControls controls;
    controls.texts = {"1", "5000", ""};
    Torvane form(controls);

    const auto count = [](const char *name, const auto &round) {
        round(); // the first round may still fill caches
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < Rounds; ++i)
            round();
        CALLGRIND_DUMP_STATS_AT(name);
    };
    count("CalculateOnTheWindow", [calculate] { calculate->click(); });
    count("AddItemOnTheList", [list] {
        list->clear();
        for (const QString &line : linesFrom1To5000)
            list->addItem(line);
    });
    count("CalculateOnTestDouble", [&form, &controls] {
        form.Calculate();
        controls.calls.clear();
    });
    std::printf("instructions of %d rounds each written to callgrind's profiles\n", Rounds);
}

BENCHMARK(CalculateOnTheWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(AddItemOnTheList)->Unit(benchmark::kMicrosecond);
BENCHMARK(CalculateOnTestDouble)->Unit(benchmark::kMicrosecond);

// Shows the aggregates only, and keeps each repetition's time to pair them up afterwards.
class PairingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> aggregates;
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate || run.error_occurred)
                aggregates.push_back(run);
            else
                timesByName[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
        }
        if (!aggregates.empty())
            ConsoleReporter::ReportRuns(aggregates);
    }

    std::map<std::string, std::vector<double>> timesByName;
};

void PrintRatio(const PairingReporter &reporter, const std::string &numerator,
                const std::string &denominator)
{
    const auto top = reporter.timesByName.find(numerator);
    const auto bottom = reporter.timesByName.find(denominator);
    if (top == reporter.timesByName.end() || bottom == reporter.timesByName.end())
        return;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(top->second.size(), bottom->second.size()); ++i)
        ratios.push_back(top->second[i] / bottom->second[i]);
    std::printf("%s / %s: ratio median %.3f  IQR %.3f-%.3f  min-max %.3f-%.3f  (%zu pairs)\n",
                numerator.c_str(), denominator.c_str(), Quantile(ratios, 0.5),
                Quantile(ratios, 0.25), Quantile(ratios, 0.75), Quantile(ratios, 0.0),
                Quantile(ratios, 1.0), ratios.size());
}

} // namespace

int main(int argc, char *argv[])
{
    // Moving between cores mid-run meets other neighbours and caches, which swamps the
    // difference measured here; on one core neighbouring repetitions stay comparable.
    cpu_set_t here;
    CPU_ZERO(&here);
    CPU_SET(sched_getcpu(), &here);
    sched_setaffinity(0, sizeof here, &here);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    JoinTheDesktop(QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    MainWindow mainWindow;
    window = &mainWindow;
    mainWindow.show();
    if (!QTest::qWaitForWindowExposed(&mainWindow))
        qFatal("the window was not shown");

    Control<QLineEdit>("Text2_0")->setText(QStringLiteral("1"));
    Control<QLineEdit>("Text2_1")->setText(QStringLiteral("5000"));
    Control<QPushButton>("Command1_0")->click();
    auto *list = Control<QListWidget>("List1_0");
    for (int row = 0; row < list->count(); ++row)
        linesFrom1To5000 << list->item(row)->text();
    if (linesFrom1To5000.size() != LinesFrom1To5000)
        qFatal("the first press listed %lld lines",
               static_cast<long long>(linesFrom1To5000.size()));

    if (RUNNING_ON_VALGRIND) {
        CountInstructions();
        return 0;
    }

    // Defaults first, so that flags given on the command line override them.
    std::vector<char *> arguments{argv[0]};
    char repetitions[] = "--benchmark_repetitions=40";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char minTime[] = "--benchmark_min_time=0.2";
    // The first half second runs slower on the machines measured so far, the list included.
    char warmUp[] = "--benchmark_min_warmup_time=0.5";
    arguments.insert(arguments.end(), {repetitions, interleaving, minTime, warmUp});
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int argumentCount = static_cast<int>(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments.data()))
        return 2;

    PairingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    PrintRatio(reporter, "CalculateOnTheWindow", "AddItemOnTheList");
    PrintRatio(reporter, "CalculateOnTestDouble", "AddItemOnTheList");
    return 0;
}
