// What one press of «Изчисли» over 1 to 5000 (69 lines) costs on the real Win32 window under
// Wine, against the least the list itself needs for it: the same 69 lines added with
// LB_ADDSTRING to the same list with its drawing held back, then drawn once. The same lines
// added with the drawing on give the scale of what holding it back saves. Every sample ends
// with the window drawn, so that what a press leaves to draw counts too. Samples interleave in a
// shuffled order, and each ratio pairs samples of one round.
//
// Beside them, the parts of a press that the insertions do not have, each on its own: the
// three fields written with the texts they already show (what a press would cost if it wrote
// them anyway), the first line selected with the list's and the total's events, the button
// drawn pushed and let go, as a click draws it, and the announcement through UI Automation.
#include "layout.h"
#include "main_window.h"
#include "statistics.h"
#include "ui_automation.h"
#include "utf16.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int LinesFrom1To5000 = 69;
constexpr int Rounds = 60;

void Pump(MainWindow &window)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        window.Deliver(message);
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

struct Measured {
    const char *name;
    int runsPerSample;
    std::function<void()> run;
    std::vector<double> milliseconds;
};

void PrintRatio(const Measured &top, const Measured &bottom)
{
    std::vector<double> ratios;
    for (std::size_t round = 0; round < top.milliseconds.size(); ++round)
        ratios.push_back(top.milliseconds[round] / bottom.milliseconds[round]);
    std::printf("%s / %s: ratio median %.3f  IQR %.3f-%.3f  min-max %.3f-%.3f  (%zu pairs)\n",
                top.name, bottom.name, Quantile(ratios, 0.5), Quantile(ratios, 0.25),
                Quantile(ratios, 0.75), Quantile(ratios, 0.0), Quantile(ratios, 1.0),
                ratios.size());
}

} // namespace

int main()
{
    MainWindow::Seams seams;
    seams.reportError = [](HWND, const std::wstring &message) {
        std::fprintf(stderr, "reported: %s\n", Narrow(message).c_str());
    };
    MainWindow window(GetModuleHandleW(nullptr), seams);
    window.Show(SW_SHOWNORMAL);
    Pump(window);

    const HWND calculate = window.ControlWindow(layout::Find("Command1", 0));
    const HWND list = window.ControlWindow(layout::Find("List1", 0));
    // Calculate writes the bounds back as 1 and 5000, so every press finds the same fields.
    window.SetText(0, "1");
    window.SetText(1, "5000");
    SendMessageW(calculate, BM_CLICK, 0, 0);
    std::vector<std::wstring> lines;
    for (int line = 0; line < ListBox_GetCount(list); ++line) {
        std::wstring text(static_cast<std::size_t>(ListBox_GetTextLen(list, line)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(ListBox_GetText(list, line, text.data())));
        lines.push_back(text);
    }
    if (lines.size() != LinesFrom1To5000) {
        std::fprintf(stderr, "the first press listed %zu lines\n", lines.size());
        return 1;
    }

    const auto addLines = [&](bool redraw) {
        if (!redraw)
            SetWindowRedraw(list, FALSE);
        ListBox_ResetContent(list);
        for (const std::wstring &line : lines)
            ListBox_AddString(list, line.c_str());
        if (!redraw) {
            SetWindowRedraw(list, TRUE);
            RedrawWindow(list, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
        }
    };
    const std::array<HWND, 3> fields{window.ControlWindow(layout::Find("Text2", 0)),
                                     window.ControlWindow(layout::Find("Text2", 1)),
                                     window.ControlWindow(layout::Find("Text2", 2))};
    const auto rewriteFields = [&] {
        for (const HWND field : fields) {
            wchar_t text[16];
            GetWindowTextW(field, text, 16);
            SetWindowTextW(field, text);
        }
    };
    const auto selectFirstLine = [&] {
        ListBox_SetCurSel(list, -1);
        ListBox_SetCurSel(list, 0);
        NotifyWinEvent(EVENT_OBJECT_REORDER, list, OBJID_CLIENT, CHILDID_SELF);
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, fields[2], OBJID_CLIENT, CHILDID_SELF);
    };
    // What BM_CLICK draws: the button pushed, then let go.
    const auto pushButton = [&] {
        SendMessageW(calculate, BM_SETSTATE, TRUE, 0);
        SendMessageW(calculate, BM_SETSTATE, FALSE, 0);
    };
    std::array<Measured, 7> measured{{
        {"press of «Изчисли»", 5, [&] { SendMessageW(calculate, BM_CLICK, 0, 0); }, {}},
        {"69 LB_ADDSTRING, redraw off", 5, [&] { addLines(false); }, {}},
        // Over ten times slower: one run is enough for its scale.
        {"69 LB_ADDSTRING, redraw on", 1, [&] { addLines(true); }, {}},
        {"3 fields rewritten unchanged", 5, rewriteFields, {}},
        {"first line selected, 2 events", 5, selectFirstLine, {}},
        {"button pushed and let go", 5, pushButton, {}},
        {"announcement",
         5,
         [&] { RaiseUiAutomationNotification(window.Handle(), L"Общо: 69"); },
         {}},
    }};

    std::mt19937 shuffle(20261218);
    std::array<std::size_t, 7> order{0, 1, 2, 3, 4, 5, 6};
    for (int round = -1; round < Rounds; ++round) { // round -1 warms up
        std::shuffle(order.begin(), order.end(), shuffle);
        for (std::size_t which : order) {
            Measured &m = measured[which];
            LARGE_INTEGER start, end;
            QueryPerformanceCounter(&start);
            for (int run = 0; run < m.runsPerSample; ++run) {
                m.run();
                RedrawWindow(window.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            }
            QueryPerformanceCounter(&end);
            if (round >= 0)
                m.milliseconds.push_back(Milliseconds(start, end) / m.runsPerSample);
            Pump(window);
        }
    }
    if (ListBox_GetCount(list) != LinesFrom1To5000) {
        std::fprintf(stderr, "the list holds %d lines\n", ListBox_GetCount(list));
        return 1;
    }

    for (const Measured &m : measured)
        std::printf("%s: median %.3f ms  IQR %.3f-%.3f ms  (%d samples of %d runs)\n", m.name,
                    Quantile(m.milliseconds, 0.5), Quantile(m.milliseconds, 0.25),
                    Quantile(m.milliseconds, 0.75), Rounds, m.runsPerSample);
    PrintRatio(measured[0], measured[1]);
    PrintRatio(measured[2], measured[1]);
    for (std::size_t part = 3; part < measured.size(); ++part)
        PrintRatio(measured[part], measured[1]);
    return 0;
}
