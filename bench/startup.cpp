// Start-up of Torvane against a yardstick Qt window, measured from outside under one X server:
// from the spawn until the program's window is mapped and first drawn into (seen through the
// DAMAGE extension), then the CPU time and peak RSS the kernel reports for the ended process.
//   startup_bench [--runs N] [--verbose] <program> <yardstick>
//   startup_bench --callgrind <dir> <program> <yardstick>
// Runs alternate program and yardstick, so that both meet the same machine load; each ratio is
// taken between neighbouring runs. With --callgrind each starts a few times under valgrind
// instead and the ratio is of executed instructions (see CountInstructions).
#include "statistics.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double wallMs;
    double cpuMs;
    double peakRssKiB;
    pid_t pid;
};

struct Session {
    Display *x = nullptr;
    int damageEventBase = 0;
    bool verbose = false;
    std::string callgrindDirectory; // empty: run the programs directly
};

double Milliseconds(const timeval &time)
{
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

double MillisecondsSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

std::string BaseName(const std::string &path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// Windows of other clients may be gone before a request about them arrives; that is no fault.
int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// Blocks until the X server sends something, the deadline passes or the child exits, whichever
// comes first. Returns false on the last two.
bool WaitForXEvent(Session &session, pid_t child, Clock::time_point deadline)
{
    while (!XPending(session.x)) {
        if (Clock::now() >= deadline)
            return false;
        pollfd connection{ConnectionNumber(session.x), POLLIN, 0};
        // Wakes up once a second only to notice a child that died without a window.
        if (poll(&connection, 1, 1000) == 0) {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == child)
                return false;
        }
    }
    return true;
}

pid_t Spawn(const Session &session, const std::string &program)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0)
            environment.emplace_back(*entry);
    }
    environment.emplace_back("QT_QPA_PLATFORM=xcb");

    std::vector<std::string> arguments;
    if (!session.callgrindDirectory.empty()) {
        arguments = {"valgrind", "--tool=callgrind",
                     "--callgrind-out-file=" + session.callgrindDirectory + "/" +
                         BaseName(program) + ".%p"};
    }
    arguments.push_back(program);

    std::vector<char *> argv, envp;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&quiet, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], session.verbose ? nullptr : &quiet, nullptr,
                                   argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (error)
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
    return pid;
}

// One start: spawn, follow the new top-level window from its creation through the map to its
// first damage, end the process and wait until the server has destroyed the window again.
Run StartOnce(Session &session, const std::string &program)
{
    const Clock::time_point start = Clock::now();
    const pid_t child = Spawn(session, program);
    const Clock::time_point deadline = start + std::chrono::seconds(120);

    Window shown = None;
    bool drawn = false;
    Clock::time_point firstDrawn;
    std::vector<Window> created;
    while (!drawn) {
        if (!WaitForXEvent(session, child, deadline)) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            throw std::runtime_error(program + " showed no window");
        }
        XEvent event;
        XNextEvent(session.x, &event);
        if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
            // Watched from its creation, so that no drawing can slip past before the map.
            XDamageCreate(session.x, event.xcreatewindow.window, XDamageReportNonEmpty);
            created.push_back(event.xcreatewindow.window);
        } else if (event.type == MapNotify && shown == None &&
                   std::find(created.begin(), created.end(), event.xmap.window) != created.end()) {
            shown = event.xmap.window;
            if (session.verbose)
                std::printf("  %s mapped after %.1f ms\n", BaseName(program).c_str(),
                            MillisecondsSince(start));
        } else if (event.type == session.damageEventBase + XDamageNotify) {
            const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
            if (damage.drawable == shown) {
                firstDrawn = Clock::now();
                drawn = true;
                if (session.verbose)
                    std::printf("  %s drew %dx%d at %d,%d after %.1f ms\n",
                                BaseName(program).c_str(), damage.area.width, damage.area.height,
                                damage.area.x, damage.area.y, MillisecondsSince(start, firstDrawn));
            }
        }
    }

    // SIGTERM, not SIGKILL: valgrind writes its profile when the program dies of a signal it
    // can see. Neither program handles it, so it ends them at once.
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);

    // The next start must not see this one's windows.
    for (bool destroyed = false; !destroyed;) {
        XEvent event;
        XNextEvent(session.x, &event);
        destroyed = event.type == DestroyNotify && event.xdestroywindow.window == shown;
    }

    return {MillisecondsSince(start, firstDrawn),
            Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime),
            static_cast<double>(usage.ru_maxrss), child};
}

void PrintRow(const char *what, const char *unit, const std::vector<Run> &program,
              const std::vector<Run> &yardstick, double Run::*field)
{
    std::vector<double> ratios, programValues, yardstickValues;
    for (std::size_t i = 0; i < program.size(); ++i) {
        ratios.push_back(program[i].*field / yardstick[i].*field);
        programValues.push_back(program[i].*field);
        yardstickValues.push_back(yardstick[i].*field);
    }
    std::printf("%-10s ratio median %.3f  IQR %.3f-%.3f  min-max %.3f-%.3f   "
                "(medians %.1f vs %.1f %s)\n",
                what, Quantile(ratios, 0.5), Quantile(ratios, 0.25), Quantile(ratios, 0.75),
                Quantile(ratios, 0.0), Quantile(ratios, 1.0), Quantile(programValues, 0.5),
                Quantile(yardstickValues, 0.5), unit);
}

void MeasureSideBySide(Session &session, const std::vector<std::string> &programs, int runs)
{
    // Fills the page cache and fontconfig's caches for both, so the first pair is like the rest.
    StartOnce(session, programs[0]);
    StartOnce(session, programs[1]);

    std::vector<Run> program, yardstick;
    for (int i = 0; i < runs; ++i) {
        // Alternating which goes first cancels a drift in the machine's load.
        const bool programFirst = i % 2 == 0;
        const Run first = StartOnce(session, programs[programFirst ? 0 : 1]);
        const Run second = StartOnce(session, programs[programFirst ? 1 : 0]);
        program.push_back(programFirst ? first : second);
        yardstick.push_back(programFirst ? second : first);
    }

    std::printf("start-up until the window is first drawn, %s against %s, %d pairs\n",
                programs[0].c_str(), programs[1].c_str(), runs);
    PrintRow("wall time", "ms", program, yardstick, &Run::wallMs);
    PrintRow("CPU time", "ms", program, yardstick, &Run::cpuMs);
    PrintRow("peak RSS", "KiB", program, yardstick, &Run::peakRssKiB);
}

// The instructions a callgrind profile counted, from its "summary:" line.
double CountedInstructions(const std::string &profile)
{
    std::ifstream in(profile);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("summary:", 0) == 0)
            return std::strtod(line.c_str() + 8, nullptr);
    }
    throw std::runtime_error("no instruction count in " + profile);
}

// Each program starts several times under callgrind: valgrind runs one thread at a time, and when
// a thread that prepares work for the first paint (the window's font configuration) has not
// finished by then, the main thread does that work too. The lowest count is the start without
// the duplicate, so the ratio is taken between the lowest counts; the highest shows how far the
// counts spread.
void CountInstructions(Session &session, const std::vector<std::string> &programs)
{
    constexpr int starts = 5;
    double lowest[2], highest[2];
    for (int i = 0; i < 2; ++i) {
        lowest[i] = std::numeric_limits<double>::infinity();
        highest[i] = 0;
        for (int start = 0; start < starts; ++start) {
            const Run run = StartOnce(session, programs[i]);
            const double count =
                CountedInstructions(session.callgrindDirectory + "/" + BaseName(programs[i]) + "." +
                                    std::to_string(run.pid));
            lowest[i] = std::min(lowest[i], count);
            highest[i] = std::max(highest[i], count);
        }
    }
    std::printf("instructions until the window is first drawn, under callgrind, lowest of %d "
                "starts: %.0f against %.0f, ratio %.3f\n  (highest %.0f and %.0f; profiles in "
                "%s)\n",
                starts, lowest[0], lowest[1], lowest[0] / lowest[1], highest[0], highest[1],
                session.callgrindDirectory.c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 20;
    Session session;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--callgrind") == 0 && i + 1 < argc)
            session.callgrindDirectory = argv[++i];
        else if (std::strcmp(argv[i], "--verbose") == 0)
            session.verbose = true;
        else
            programs.emplace_back(argv[i]);
    }
    if (programs.size() != 2) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--verbose] [--callgrind DIR] <program> <yardstick>\n",
                     argv[0]);
        return 2;
    }

    session.x = XOpenDisplay(nullptr);
    if (!session.x) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    int damageErrorBase = 0;
    if (!XDamageQueryExtension(session.x, &session.damageEventBase, &damageErrorBase)) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    XSelectInput(session.x, DefaultRootWindow(session.x), SubstructureNotifyMask);
    XSync(session.x, False);

    try {
        if (session.callgrindDirectory.empty()) {
            MeasureSideBySide(session, programs, runs);
        } else {
            if (mkdir(session.callgrindDirectory.c_str(), 0755) != 0 && errno != EEXIST)
                throw std::runtime_error("cannot make " + session.callgrindDirectory);
            CountInstructions(session, programs);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    XCloseDisplay(session.x);
    return 0;
}
