#include "window_test.h"

#include <psapi.h>

#include <cstdio>

namespace {

// The window's cases paste at a caret; a selection is replaced by what fits in its place.
TEST_F(MainWindowTest, PasteOverASelectionKeepsWhatFitsInItsPlace)
{
    SetWindowTextW(Field(0), L"1234");
    // Selecting 1 to 3 takes "23" away, leaving two characters. The field takes four by paste, so
    // two of the six pasted ones fit, between the "1" and the "4".
    Edit_SetSel(Field(0), 1, 3);
    ASSERT_TRUE(SetClipboardText(L"abcdef"));
    Deliver(Field(0), WM_PASTE, 0);
    EXPECT_EQ(WindowText(Field(0)), L"1ab4");
}

// Ctrl+V and Shift+Insert reach the edit control as keys, not as WM_PASTE.
TEST_F(MainWindowTest, PasteByKeyKeepsWhatAPasteKeeps)
{
    // The emoji takes two UTF-16 units, which would make five. Cutting at four would leave half a
    // character, so it has to be dropped whole.
    ASSERT_TRUE(SetClipboardText(L"123😀"));
    SetFocus(Field(0));
    // Ctrl+V reaches an edit control as the control character 0x16, which is 'V' minus '@': 0x56 -
    // 0x40.
    Deliver(Field(0), WM_CHAR, 'V' - '@');
    EXPECT_EQ(WindowText(Field(0)), L"123");

    SetFocus(Field(1));
    BYTE keys[256];
    GetKeyboardState(keys);
    // The edit control tells Shift+Insert from Insert by the thread's key state, so the high bit
    // for Shift is set there. It is cleared again below, because the state outlives this test.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    Deliver(Field(1), WM_KEYDOWN, VK_INSERT);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(WindowText(Field(1)), L"123");
}

TEST_F(MainWindowTest, TypedCharacterOfTwoHalvesGoesInWholeOrNotAtAll)
{
    // The first half of the emoji would still fit as the fourth unit, but the second would not, so
    // nothing of it may stay. After "12" both halves fit.
    TypeOver(Field(0), L"123😀");
    EXPECT_EQ(WindowText(Field(0)), L"123");
    TypeOver(Field(0), L"12😀");
    EXPECT_EQ(WindowText(Field(0)), L"12😀");
}

// An emoji picker or an input method for another script commits its text as a result string.
TEST_F(MainWindowTest, InputMethodResultKeepsWhatAPasteKeeps)
{
    SetFocus(Field(0));
    const HIMC context = ImmGetContext(Field(0));
    // The context is null when no input method is available to the field; the test cannot go on
    // then.
    ASSERT_TRUE(context);
    std::wstring composed = L"123😀";
    const auto bytes = static_cast<DWORD>(composed.size() * sizeof(wchar_t));
    EXPECT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, composed.data(), bytes, nullptr, 0));
    // Completing the composition turns it into the result string, which reaches the field through
    // messages. That is why the text is read after the pump.
    EXPECT_TRUE(ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
    ImmReleaseContext(Field(0), context);
    Pump();
    EXPECT_EQ(WindowText(Field(0)), L"123");
}

// What another program or a screen reader's command inserts is held to the same rule.
TEST_F(MainWindowTest, ReplacingTheSelectionKeepsWhatAPasteKeeps)
{
    // The text is cut at the line break, as a pasted one is; what follows the break does not come
    // in.
    SendMessageW(Field(0), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"1\n2"));
    EXPECT_EQ(WindowText(Field(0)), L"1");
}

// A paste of 1 MiB and of 100 MB keeps the four characters and copies no more of the clipboard
// than the field reads: the peak memory that the paste added is printed.
TEST_F(MainWindowTest, HugePasteKeepsFourCharacters)
{
    for (const std::size_t units : {std::size_t{1} << 20, std::size_t{50'000'000}}) {
        SCOPED_TRACE(units);
        SetWindowTextW(Field(0), L"");
        ASSERT_TRUE(OpenClipboard(window.Handle()));
        EmptyClipboard();
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (units + 1) * sizeof(wchar_t));
        ASSERT_TRUE(memory);
        auto *text = static_cast<wchar_t *>(GlobalLock(memory));
        std::fill(text, text + units, L'1');
        text[units] = L'\0';
        GlobalUnlock(memory);
        ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, memory));
        CloseClipboard();

        PROCESS_MEMORY_COUNTERS before{};
        PROCESS_MEMORY_COUNTERS after{};
        K32GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));
        Deliver(Field(0), WM_PASTE, 0);
        K32GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after));
        EXPECT_EQ(WindowText(Field(0)), L"1111");
        // Holding the text on the clipboard set the peak; the paste copies not half of it.
        EXPECT_LT(after.PeakPagefileUsage - before.PeakPagefileUsage, units);
        std::printf("paste of %zu bytes: peak working set %+lld KiB, peak commit %+lld KiB\n",
                    units * sizeof(wchar_t),
                    (static_cast<long long>(after.PeakWorkingSetSize) -
                     static_cast<long long>(before.PeakWorkingSetSize)) /
                        1024,
                    (static_cast<long long>(after.PeakPagefileUsage) -
                     static_cast<long long>(before.PeakPagefileUsage)) /
                        1024);
    }
    ASSERT_TRUE(OpenClipboard(window.Handle()));
    EmptyClipboard();
    CloseClipboard();
}

// A refused key is told once, through the announcement that a press uses; again after an edit.
TEST_F(MainWindowTest, RefusedKeyIsToldOnce)
{
    TypeOver(Field(1), L"40000");
    Type(Field(1), L"0");
    EXPECT_EQ(WindowText(Field(1)), L"4000");
    EXPECT_EQ(announced, std::vector<std::wstring>{L"Полето приема най-много 4 знака."});
    Deliver(Field(1), WM_CHAR, VK_BACK, 1);
    Type(Field(1), L"12");
    EXPECT_EQ(WindowText(Field(1)), L"4001");
    EXPECT_EQ(announced.size(), 2u);
}

TEST_F(MainWindowTest, LockedFieldRefusesAPaste)
{
    window.SetLocked(2, true);
    // Asserted, so that the empty field below means a refused paste and not an empty clipboard.
    ASSERT_TRUE(SetClipboardText(L"12"));
    Deliver(Field(2), WM_PASTE, 0);
    EXPECT_EQ(WindowText(Field(2)), L"");
}

TEST_F(MainWindowTest, StatementBoxRefusesTyping)
{
    const HWND statement = Control("Text1", 0);
    const std::wstring before = WindowText(statement);
    Type(statement, L"x");
    // Delete comes as a key and not as a character, so refusing WM_CHAR alone would still let it
    // change the text.
    Deliver(statement, WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(WindowText(statement), before);
}

TEST_F(MainWindowTest, ProgramSetTextIsKeptWholeAndReadBack)
{
    static const struct {
        const char *description;
        std::string text;
    } cases[] = {
        {"longer than the typing limit", "32000"},
        {"Cyrillic, as UTF-8", "Общо: 4,5"},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        for (int index : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.description) + ", field " + std::to_string(index));
            // SetText is the program's own way in and takes UTF-8. The typing limit does not
            // apply: "32000" has five characters and is kept whole. The text is checked in the
            // control itself and again as read back.
            window.SetText(index, c.text);
            EXPECT_EQ(WindowText(Field(index)), Widen(c.text));
            EXPECT_EQ(window.Text(index), c.text);
        }
    }
    // What the window holds is read as such, whoever put it there.
    SendMessageW(Field(1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"32000"));
    EXPECT_EQ(window.Text(1), "32000");
}

TEST_F(MainWindowTest, SpaceOnAFocusedButtonPressesIt)
{
    Type(Field(0), L"100");
    Type(Field(1), L"200");
    const HWND calculate = Control("Command1", 0);
    SetFocus(calculate);
    // A button is pushed when Space goes down and pressed when it comes up, so both messages are
    // needed.
    Deliver(calculate, WM_KEYDOWN, VK_SPACE);
    Deliver(calculate, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001));
    EXPECT_EQ(Lines(), LinesFrom100To200);

    const HWND clear = Control("Command1", 1);
    SetFocus(clear);
    Deliver(clear, WM_KEYDOWN, VK_SPACE);
    Deliver(clear, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(MainWindowTest, DecimalSeparatorIsTheUsersAtEachPress)
{
    DecimalSeparatorSetting setting;
    for (const std::wstring separator : {L",", L"\u066B", L"."}) {
        SCOPED_TRACE(Narrow(separator));
        ASSERT_TRUE(DecimalSeparatorSetting::Set(separator));
        // The setting is read back, so that a change that did not take hold is not blamed on the
        // window.
        ASSERT_EQ(SystemDecimalSeparator(), separator);
        // The number is typed with a point whatever the separator is. The press rewrites the field
        // with the user's separator and still reads it as two and a half: from there to 9 lie 3
        // and 8, two lines.
        TypeOver(Field(0), L"2.5");
        TypeOver(Field(1), L"9");
        Click(0);
        EXPECT_EQ(WindowText(Field(0)), L"2" + separator + L"5");
        EXPECT_EQ(Lines().size(), 2u);
    }
}

TEST_F(MainWindowTest, TabMovesTheFocusInTabIndexOrder)
{
    std::vector<HWND> expected;
    for (const layout::Control *control : layout::FocusOrder())
        expected.push_back(window.ControlWindow(*control));
    // The first control is added again at the end, so one more step than there are controls checks
    // that Tab wraps around.
    expected.push_back(expected.front()); // and round again

    SetFocus(expected.front());
    std::vector<HWND> visited{GetFocus()};
    for (std::size_t step = 1; step < expected.size(); ++step) {
        Deliver(GetFocus(), WM_KEYDOWN, VK_TAB);
        // By now Tab has moved the focus, so the release belongs to the next control.
        Deliver(GetFocus(), WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC0000001));
        visited.push_back(GetFocus());
    }
    EXPECT_EQ(visited, expected);

    // Labels take no focus, so the dialog walk never stops on one.
    std::vector<HWND> walked{expected.front()};
    // This walk asks Windows' own dialog function, which goes by styles and z-order, so it can
    // differ from the walk by keys if the window steers the focus by itself.
    for (std::size_t step = 1; step < expected.size(); ++step)
        walked.push_back(GetNextDlgTabItem(window.Handle(), walked.back(), FALSE));
    EXPECT_EQ(walked, expected);
}

TEST_F(MainWindowTest, EscapeDoesNotCloseTheWindow)
{
    for (const char *array : {"Text1", "Text2", "List1", "Command1"}) {
        SCOPED_TRACE(array);
        const HWND control = Control(array, 0);
        SetFocus(control);
        // Dialog key handling turns Escape into a cancel command, which a window could take as a
        // wish to close. One control of each focusable kind is tried, since the kinds treat keys
        // differently.
        Deliver(control, WM_KEYDOWN, VK_ESCAPE);
        Deliver(control, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001));
        EXPECT_TRUE(IsWindow(window.Handle()));
        EXPECT_FALSE(quitPosted);
    }
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheMessageLoop)
{
    SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window.Handle()));
    // The object outlives its window here, and Handle must turn null so that nobody uses a
    // destroyed handle.
    EXPECT_EQ(window.Handle(), nullptr);
    // WM_QUIT waits in the queue until pumped, so quitPosted can be true only after this.
    Pump();
    EXPECT_TRUE(quitPosted);
}

// An upgrade run by Windows Installer asks the Restart Manager to close the running program,
// which it does through these messages; a session ending sends them too. The window agrees and
// closes at once, so that the new Torvane.exe replaces the old one without a restart.
TEST_F(MainWindowTest, ClosesWhenWindowsAsksItToForAnUpgrade)
{
    static const struct {
        const char *why;
        LPARAM reason;
    } cases[] = {
        {"the Restart Manager", static_cast<LPARAM>(ENDSESSION_CLOSEAPP)},
        {"the user logging off", static_cast<LPARAM>(ENDSESSION_LOGOFF)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // A window of its own for this case, because agreeing to the end of the session destroys
        // it. The fixture's window stays for the last check.
        MainWindow another(GetModuleHandleW(nullptr), {.reportError = [](HWND, auto &) {}});
        Type(ControlOf(another, "Text2", 0), L"12");
        // The query only asks: the window must say yes and stay, since another program can still
        // refuse.
        EXPECT_TRUE(SendMessageW(another.Handle(), WM_QUERYENDSESSION, 0, c.reason));
        EXPECT_TRUE(IsWindow(another.Handle())) << "closed before the session ends";
        SendMessageW(another.Handle(), WM_ENDSESSION, TRUE, c.reason);
        EXPECT_EQ(another.Handle(), nullptr);
        Pump();
        EXPECT_TRUE(quitPosted);
        // Set back so that the next case and the check after the loop start without the mark of
        // this closing.
        quitPosted = false;
    }
    // Another program refused to let the session end: the window stays.
    SendMessageW(window.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP);
    // FALSE in the first parameter means that the session goes on after all.
    SendMessageW(window.Handle(), WM_ENDSESSION, FALSE, ENDSESSION_CLOSEAPP);
    EXPECT_TRUE(IsWindow(window.Handle()));
    Pump();
    EXPECT_FALSE(quitPosted);
}

TEST_F(MainWindowTest, EachLabelComesJustBeforeTheFieldItNames)
{
    for (const layout::Control &control : layout::Controls) {
        // A negative index means that no label names this control.
        if (control.labelledBy < 0)
            continue;
        SCOPED_TRACE(std::string(control.array) + "(" + std::to_string(control.index) + ")");
        // GW_HWNDPREV is the sibling just before in the z-order. Windows names an edit control for
        // screen readers by the static text before it, so the label has to stand exactly there.
        EXPECT_EQ(GetWindow(window.ControlWindow(control), GW_HWNDPREV),
                  Control("Label1", control.labelledBy));
    }
}

TEST_F(MainWindowTest, WindowHasAFixedBorderAndTheCaptionFromTheTable)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window.Handle(), GWL_STYLE));
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_EQ(WindowText(window.Handle()), Widen(layout::MainWindow.caption));
    // The lowest right point of the frame, one inside since the edges of a rectangle are
    // exclusive, is a corner to drag on a sizable window. HTBORDER says that here it is a mere
    // border.
    EXPECT_EQ(SendMessageW(window.Handle(), WM_NCHITTEST, 0,
                           [&] {
                               RECT frame;
                               GetWindowRect(window.Handle(), &frame);
                               return MAKELPARAM(frame.right - 1, frame.bottom - 1);
                           }()),
              HTBORDER);
}

TEST_F(MainWindowTest, ClientAreaIs484By345PixelsAt96Dpi)
{
    // The pixel sizes below hold at 96 DPI alone, so on a display of another DPI this test stops
    // here.
    ASSERT_EQ(GetDpiForWindow(window.Handle()), 96u);
    RECT client;
    GetClientRect(window.Handle(), &client);
    EXPECT_EQ(client.right, 484);
    EXPECT_EQ(client.bottom, 345);
}

TEST_F(MainWindowTest, StatementWrapsAtTheBoxWidth)
{
    const HWND statement = Control("Text1", 0);
    EXPECT_EQ(WindowText(statement), Widen(layout::Find("Text1", 0).text));
    // Unwrapped, the box counts the twelve lines and the empty one after the last line break.
    EXPECT_GT(Edit_GetLineCount(statement), 13);
}

// Times New Roman is a Roman face of variable pitch. Where it is missing, as on Wine, the text
// must still come in a serif face of the table's character set, not in the default sans-serif
// one.
TEST_F(MainWindowTest, TextIsInARomanFaceWhereTheTablesFaceIsMissing)
{
    const HWND statement = Control("Text1", 0);
    const HDC dc = GetDC(statement);
    const HFONT previous = SelectFont(dc, GetWindowFont(statement));
    TEXTMETRICW metrics{};
    const bool measured = GetTextMetricsW(dc, &metrics);
    wchar_t face[LF_FACESIZE]{};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectFont(dc, previous);
    ReleaseDC(statement, dc);
    ASSERT_TRUE(measured);
    EXPECT_EQ(metrics.tmPitchAndFamily & 0xF0, FF_ROMAN) << Narrow(face);
    EXPECT_EQ(metrics.tmCharSet, layout::WindowFont.characterSet) << Narrow(face);
}

// Every control where the table puts it, in the table's font, at that DPI.
void ExpectControlsLaidOutAt(const MainWindow &window, UINT dpi)
{
    const auto scale = [dpi](int twips) {
        // MulDiv rounds to the nearest, so an expected size can differ by one from a plain integer
        // division.
        return MulDiv(twips, static_cast<int>(dpi), layout::TwipsPerInch);
    };
    for (const layout::Control &control : layout::Controls) {
        SCOPED_TRACE(std::string(control.array) + "(" + std::to_string(control.index) + ")");
        const HWND child = window.ControlWindow(control);
        const RECT rect = RectInParent(child);
        EXPECT_EQ(rect.left, scale(control.left));
        EXPECT_EQ(rect.top, scale(control.top));
        EXPECT_EQ(rect.right - rect.left, scale(control.width));
        EXPECT_EQ(rect.bottom - rect.top, scale(control.height));

        LOGFONTW font{};
        // A control that was given no font returns none, and the query then fails instead of
        // leaving zeros to compare.
        ASSERT_TRUE(GetObjectW(GetWindowFont(child), sizeof font, &font));
        // A negative height asks for the height of the characters without the leading. Points
        // become pixels as points * dpi / 72, so 12 points at 96 DPI would be -16.
        EXPECT_EQ(font.lfHeight, -MulDiv(layout::WindowFont.pointSize, static_cast<int>(dpi), 72));
        EXPECT_EQ(font.lfWeight, layout::WindowFont.weight);
        EXPECT_EQ(font.lfCharSet, layout::WindowFont.characterSet);
        EXPECT_EQ(Narrow(font.lfFaceName), layout::WindowFont.face);
    }
}

TEST_F(MainWindowTest, ControlsFollowTheWindowDpi)
{
    const auto check = [this](UINT dpi) { ExpectControlsLaidOutAt(window, dpi); };
    {
        SCOPED_TRACE("at start");
        check(GetDpiForWindow(window.Handle()));
    }
    // The last step goes back to 96, so shrinking is covered as well as growing.
    for (UINT dpi : {120u, 144u, 96u}) {
        SCOPED_TRACE(dpi);
        // At 120 DPI this suggests a rectangle of 625 by 475 at (40, 30).
        RECT suggested{40, 30, 40 + MulDiv(500, static_cast<int>(dpi), 96),
                       30 + MulDiv(380, static_cast<int>(dpi), 96)};
        // Windows sends this message straight to the window procedure with the new DPI in both
        // halves, horizontal and vertical, so the test does the same.
        SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        // Placed where suggested, but sized for the layout, whatever size was suggested. Wine
        // draws the frame at the system's DPI, so only the frame's size can be compared here;
        // the client area is compared at the prefix's DPI, at start.
        RECT frame;
        GetWindowRect(window.Handle(), &frame);
        EXPECT_EQ(frame.left, suggested.left);
        EXPECT_EQ(frame.top, suggested.top);
        EXPECT_EQ(frame.right - frame.left, FrameSizeAt(dpi).cx);
        EXPECT_EQ(frame.bottom - frame.top, FrameSizeAt(dpi).cy);
        check(dpi);
    }
}

TEST_F(MainWindowTest, ControlsShowTheTableColours)
{
    const COLORREF systemWindow = GetSysColor(COLOR_WINDOW);
    const auto tableColour = [](std::string_view array, int index) {
        // The background is optional and is read without a check, so ask only for controls that
        // have a colour in the table.
        const layout::Rgb rgb = *layout::Find(array, index).background;
        return RGB(rgb.red, rgb.green, rgb.blue);
    };
    const auto background = layout::MainWindow.background;
    // Locking one field gives the second table below a field that is locked and one that is not;
    // both must keep the system's window colour.
    window.SetLocked(0, true);

    static const struct {
        const char *array;
        int index;
    } tableColoured[] = {
        {"Command1", 0}, {"Command1", 1}, {"Label1", 0},
        {"Label1", 1},   {"Label1", 2},   {"Label1", 3},
    };
    for (const auto &c : tableColoured) {
        SCOPED_TRACE(std::string(c.array) + "(" + std::to_string(c.index) + ")");
        const HWND control = Control(c.array, c.index);
        RECT client;
        GetClientRect(control, &client);
        // Below the caption, inside a button's edge (and the default button's frame), outside
        // its focus rectangle.
        const POINT beside{4, client.bottom - 4};
        EXPECT_EQ(PaintedColour(control, beside), tableColour(c.array, c.index));
    }

    static const struct {
        const char *array;
        int index;
        const char *why;
    } systemColoured[] = {
        {"Text1", 0, "read-only multi-line"},
        {"Text2", 0, "locked just now"},
        {"Text2", 2, "unlocked at load"},
        {"List1", 0, "list"},
    };
    for (const auto &c : systemColoured) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PaintedColour(Control(c.array, c.index), {0, 1}), systemWindow);
    }

    EXPECT_EQ(PaintedColour(window.Handle(), {2, 2}),
              RGB(background.red, background.green, background.blue));
}

// As on a dialog, the button that Enter would press wears a frame in the window-frame colour.
TEST_F(MainWindowTest, ButtonThatEnterPressesIsFramed)
{
    static const struct {
        const char *focusOn;
        int focusIndex;
        int framed;
    } cases[] = {
        {"Text2", 0, 0},
        {"Command1", 1, 1},
        {"Command1", 0, 0},
        {"List1", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.focusOn) + "(" + std::to_string(c.focusIndex) + ")");
        SetFocus(Control(c.focusOn, c.focusIndex));
        // The focus change can leave repaints waiting; they are handled before the buttons are
        // painted into bitmaps.
        Pump();
        for (int index : {0, 1}) {
            SCOPED_TRACE(index);
            const Painting painting = Paint(Control("Command1", index));
            // Both the corner and the middle of the top row must have the frame's colour, so a
            // single dark point does not pass for a frame.
            const bool framed =
                painting.At({0, 0}) == GetSysColor(COLOR_WINDOWFRAME) &&
                painting.At({painting.width / 2, 0}) == GetSysColor(COLOR_WINDOWFRAME);
            EXPECT_EQ(framed, index == c.framed);
        }
    }
}

// The second click of a double click reaches an owner-drawn button as a double click of its
// own: it must push the button and press it on release like any other click.
TEST_F(MainWindowTest, EveryClickOfAQuickPairIsAPress)
{
    Type(Field(1), L"9e99"); // each press of «Изчисли» then reports the overflow
    const HWND calculate = Control("Command1", 0);
    RECT button;
    GetWindowRect(calculate, &button);
    // The clicks go through SendInput, so Windows itself decides where they land and whether two
    // make a double click. The cursor must therefore be over the button first.
    ASSERT_TRUE(SetCursorPos((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    Pump();
    const auto mouse = [this](DWORD flags) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
        Pump();
    };
    mouse(MOUSEEVENTF_LEFTDOWN);
    mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_EQ(reported.size(), 1u) << "the first click";
    // Same place and soon after the first click, so this one can arrive as a double click instead
    // of a plain button-down.
    mouse(MOUSEEVENTF_LEFTDOWN);
    // Checked while the mouse button is still held: the second click must look pushed before it
    // acts on release.
    EXPECT_TRUE(Button_GetState(calculate) & BST_PUSHED);
    mouse(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(MainWindowTest, ArrowKeysMoveTheFocusOnlyWhereTabGoes)
{
    std::vector<HWND> focusable;
    for (const layout::Control *control : layout::FocusOrder())
        focusable.push_back(window.ControlWindow(*control));
    for (const layout::Control *control : layout::FocusOrder()) {
        // An arrow is both a list or text key and, in a dialog, a way to move between controls.
        // Seven controls by four arrows are tried, with the focus set anew before each.
        for (WPARAM arrow : {VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP}) {
            SCOPED_TRACE(std::string(control->array) + "(" + std::to_string(control->index) +
                         "), key " + std::to_string(arrow));
            const HWND start = window.ControlWindow(*control);
            SetFocus(start);
            PressKey(start, arrow);
            // Staying where it was is fine as well, for the starting control is in the list; only
            // a label or nothing at all would fail.
            EXPECT_NE(std::find(focusable.begin(), focusable.end(), GetFocus()), focusable.end());
        }
    }
}

// A press writes the bounds back: where a field already shows that text, its caret and
// selection stay where the user left them and it is not drawn again; a new text replaces it.
TEST_F(MainWindowTest, FieldThatAlreadyShowsTheTextIsLeftAsItIs)
{
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        const HWND field = Field(index);
        window.SetText(index, "123");
        Edit_SetSel(field, 1, 2);
        UpdateWindow(field);
        window.SetText(index, "123");
        EXPECT_FALSE(GetUpdateRect(field, nullptr, FALSE));
        DWORD start = 0, end = 0;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 1u);
        EXPECT_EQ(end, 2u);
        window.SetText(index, "45");
        EXPECT_EQ(WindowText(field), L"45");
        EXPECT_TRUE(GetUpdateRect(field, nullptr, FALSE));
    }
}

TEST_F(MainWindowTest, ScreenReadersHearEveryControlByItsNameInReadingOrder)
{
    std::vector<HWND> controls;
    for (const cases::Heard &heard : cases::ReadAloud()) {
        SCOPED_TRACE(heard.control);
        const HWND control = window.ControlWindow(*rules::Named(heard.control));
        controls.push_back(control);
        IAccessible *object = nullptr;
        ASSERT_TRUE(AccessibleObjectFromWindow);
        ASSERT_EQ(AccessibleObjectFromWindow(control, OBJID_CLIENT, __uuidof(IAccessible),
                                             reinterpret_cast<void **>(&object)),
                  S_OK);
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(object->get_accName(self, &name), S_OK);
        EXPECT_EQ(std::wstring(name ? name : L"(none)"), Widen(heard.name));
        SysFreeString(name);
        object->Release();
    }
    // Screen readers walk the z-order, as Tab does.
    std::vector<HWND> zOrder;
    for (HWND child = GetWindow(controls.front(), GW_HWNDFIRST); child;
         child = GetWindow(child, GW_HWNDNEXT))
        zOrder.push_back(child);
    EXPECT_EQ(zOrder, controls);
}

// What a WinEvent hook in this process sees: screen readers outside it hear the same.
class WinEventsSeen {
public:
    struct Event {
        DWORD event;
        HWND window;
        LONG object;
        LONG child;
        // Event, window, object and child must all match for Saw to find an entry.
        bool operator==(const Event &) const = default;
    };

    WinEventsSeen()
    {
        seen_ = &events;
        // The hook is limited to this process and runs in context, so Record is called as the
        // event is raised and the tests need not pump for it.
        hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, GetModuleHandleW(nullptr), Record,
                                GetCurrentProcessId(), 0, WINEVENT_INCONTEXT);
    }
    ~WinEventsSeen()
    {
        // The hook goes first, so that no event can arrive after the pointer to the vector has
        // been cleared.
        UnhookWinEvent(hook_);
        seen_ = nullptr;
    }
    WinEventsSeen(const WinEventsSeen &) = delete;
    WinEventsSeen &operator=(const WinEventsSeen &) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    bool Saw(const Event &event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    std::vector<Event> events;

private:
    static void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                                DWORD, DWORD)
    {
        if (seen_)
            seen_->push_back({event, window, object, child});
    }

    // The system's callback has no parameter for an object, so the way to the vector is static.
    // Just one WinEventsSeen may therefore exist at a time.
    static inline std::vector<Event> *seen_ = nullptr;
    HWINEVENTHOOK hook_ = nullptr;
};

std::string Describe(const WinEventsSeen::Event &event)
{
    // The window is printed as a number, since a handle has no text of its own.
    return "event " + std::to_string(event.event) + " on " +
           std::to_string(reinterpret_cast<UINT_PTR>(event.window)) + " child " +
           std::to_string(event.child);
}

// Every press tells screen readers that the list was rebuilt and the total changed, and says
// what it did; the focus stays where the press came from.
TEST_F(MainWindowTest, ScreenReadersAreToldWhatEveryPressDid)
{
    const HWND list = Control("List1", 0);
    const HWND total = Field(2);
    static const struct {
        const char *what;
        const wchar_t *end;
        int command1Index; // -1: Enter in the end field
        std::wstring announced;
    } cases[] = {
        {"a click on «Изчисли»", L"200", 0, L"Общо: 4"},
        {"the same once more", L"200", 0, L"Общо: 4"},
        {"Enter in the end field", L"200", -1, L"Общо: 4"},
        {"nothing found", L"110", 0, L"Общо: 0"},
        {"«Изтрий»", L"200", 1, L"Прозорецът е изчистен."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TypeOver(Field(0), L"100");
        TypeOver(Field(1), c.end);
        // Typing comes before this line and the hook below, so what is recorded belongs to the
        // press alone.
        announced.clear();
        WinEventsSeen seen;
        ASSERT_TRUE(seen.Hooked());
        if (c.command1Index < 0)
            PressKey(Field(1), VK_RETURN);
        else
            Click(c.command1Index);
        // The reorder event tells that the list's lines changed, the value event that the total
        // did. Both are expected even when the same press is repeated and the texts stay equal.
        for (const auto &expected :
             {WinEventsSeen::Event{EVENT_OBJECT_REORDER, list, OBJID_CLIENT, CHILDID_SELF},
              WinEventsSeen::Event{EVENT_OBJECT_VALUECHANGE, total, OBJID_CLIENT, CHILDID_SELF}})
            EXPECT_TRUE(seen.Saw(expected)) << Describe(expected);
        // The whole vector is compared, so a press that spoke twice would fail. With 110 as the
        // end nothing lies in the range, since 99 comes before it and 120 after.
        EXPECT_EQ(announced, std::vector<std::wstring>{c.announced});
        EXPECT_EQ(GetFocus(),
                  c.command1Index < 0 ? Field(1) : Control("Command1", c.command1Index));
    }

    // A refused end value changes nothing: the message box tells it, nothing else does.
    TypeOver(Field(1), L"-4e4");
    announced.clear();
    WinEventsSeen seen;
    Click(0);
    EXPECT_EQ(reported, std::vector<std::wstring>{Widen(rules::OverflowMessage)});
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(seen.Saw({EVENT_OBJECT_REORDER, list, OBJID_CLIENT, CHILDID_SELF}));
}

// After a press the first line is the list's current and selected one, so that entering the
// list reads it and Down goes on to the second; Enter in the list makes it the focused item.
TEST_F(MainWindowTest, FirstLineIsCurrentAfterAPress)
{
    const HWND list = Control("List1", 0);
    Type(Field(0), L"100");
    Type(Field(1), L"200");
    Click(0);
    // The selection and the caret are separate in a list box: the first is what is highlighted,
    // the second is where the arrow keys start from.
    EXPECT_EQ(ListBox_GetCurSel(list), 0);
    EXPECT_EQ(ListBox_GetCaretIndex(list), 0);

    SetFocus(list);
    PressKey(list, VK_DOWN);
    EXPECT_EQ(ListBox_GetCurSel(list), 1);

    WinEventsSeen seen;
    // Enter in the list presses «Изчисли», which rebuilds the list and so moves the selection from
    // the second line back to the first.
    PressKey(list, VK_RETURN);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(ListBox_GetCurSel(list), 0);
    // Child numbers count from one, so this is the first line and not the second. Without this
    // event a screen reader already in the list would not hear that the current line changed.
    EXPECT_TRUE(seen.Saw({EVENT_OBJECT_FOCUS, list, OBJID_CLIENT, 1}));

    // The selection stays when the focus leaves the list, and a clearing empties it.
    SetFocus(Field(0));
    EXPECT_EQ(ListBox_GetCurSel(list), 0);
    Click(1);
    // LB_ERR is what the list answers when nothing is selected.
    EXPECT_EQ(ListBox_GetCurSel(list), LB_ERR);
}

// A press holds back the list's drawing while it fills the list; it must draw the lines again
// when done, also after refusing an end value.
TEST_F(MainWindowTest, ListDrawsItsLinesAfterAPress)
{
    const HWND list = Control("List1", 0);
    Type(Field(0), L"100");
    // The first pass fills the list. The second is refused and leaves the same lines, so both ways
    // out of a press have to switch drawing on again.
    for (const std::wstring end : {L"200", L"9e99"}) {
        SCOPED_TRACE(Narrow(end));
        TypeOver(Field(1), end);
        Click(0);
        ASSERT_EQ(Lines(), LinesFrom100To200);
        // The selected first line is drawn in highlight colours, but the three others use the
        // window's text colour, which shows that lines were drawn.
        EXPECT_TRUE(Paint(list).Has(GetSysColor(COLOR_WINDOWTEXT)));
    }
}

TEST_F(MainWindowTest, TableFillsKeepTheirTextReadableUnderADarkScheme)
{
    SystemColours colours;
    SystemColours::Set(HighContrastBlack); // dark, but high contrast itself is off
    Pump();
    for (const char *array : {"Command1", "Label1"}) {
        for (int index : {0, 1}) {
            SCOPED_TRACE(std::string(array) + "(" + std::to_string(index) + ")");
            // The outer three rings are left out because edge and frame may use system colours,
            // among them the white that must not be found inside.
            const Painting painting = Paint(Control(array, index)).Inside(3);
            // The system's text colours are white now, while the fills still come from the table.
            // Black and no white inside means that the text colour goes with the fill and not with
            // the scheme.
            EXPECT_TRUE(painting.Has(RGB(0, 0, 0)));
            EXPECT_FALSE(painting.Has(RGB(255, 255, 255)));
        }
    }
}

TEST_F(MainWindowTest, HighContrastTakesTheSystemColoursThroughout)
{
    SystemColours colours;
    SystemColours::Set(HighContrastBlack);
    const auto tableColour = [](const layout::Rgb &rgb) {
        return RGB(rgb.red, rgb.green, rgb.blue);
    };
    // Windows announces the switch both ways; the window must heed either.
    static const struct {
        const char *message;
        UINT id;
        WPARAM wParam;
    } announcements[] = {
        {"WM_SETTINGCHANGE", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST},
        {"WM_SYSCOLORCHANGE", WM_SYSCOLORCHANGE, 0},
    };
    for (const auto &announcement : announcements) {
        SCOPED_TRACE(announcement.message);
        // The answer is changed before the message is sent, because the window asks for it while
        // handling the message.
        highContrast = true;
        SendMessageW(window.Handle(), announcement.id, announcement.wParam, 0);
        EXPECT_EQ(PaintedColour(window.Handle(), {2, 2}), RGB(0, 0, 0));
        for (const char *array : {"Command1", "Label1"}) {
            SCOPED_TRACE(array);
            const Painting painting = Paint(Control(array, 0)).Inside(3);
            // This is point (4, 4) of the control, near its corner and away from the text, so it
            // shows the fill; the white looked for next is the text.
            EXPECT_EQ(painting.At({1, 1}), RGB(0, 0, 0));
            EXPECT_TRUE(painting.Has(RGB(255, 255, 255)));
        }

        highContrast = false;
        // The system colours are still black and white here. Only the answer about high contrast
        // has changed, and that alone must bring the table's colours back.
        SendMessageW(window.Handle(), announcement.id, announcement.wParam, 0);
        EXPECT_EQ(PaintedColour(window.Handle(), {2, 2}),
                  tableColour(layout::MainWindow.background));
        EXPECT_EQ(PaintedColour(Control("Label1", 0), {3, 3}),
                  tableColour(*layout::Find("Label1", 0).background));
    }
}

TEST_F(MainWindowTest, FocusComesBackWhenTheWindowIsActivatedAgain)
{
    // Another top-level window of this thread is needed to take the activation away, as switching
    // to another program would.
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                       0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(other);
    SetActiveWindow(window.Handle());
    SetFocus(Field(1));
    SetActiveWindow(other);
    Pump();
    // Makes sure that the focus really left the field; otherwise the check at the end would prove
    // nothing.
    ASSERT_NE(GetFocus(), Field(1));
    SetActiveWindow(window.Handle());
    Pump();
    EXPECT_EQ(GetFocus(), Field(1));
    DestroyWindow(other);
}

// The size of an icon's picture, and whether it has soft edges: an alpha channel with values
// between clear and opaque, which only the 32-bit images have.
struct IconPicture {
    int width = 0;
    int height = 0;
    bool softEdges = false;
};

IconPicture PictureOf(HICON icon)
{
    ICONINFO info{};
    // A missing icon gives a picture of size zero, which then fails the comparison of sizes
    // instead of stopping the test program.
    if (!icon || !GetIconInfo(icon, &info))
        return {};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    IconPicture picture{bitmap.bmWidth, bitmap.bmHeight, false};
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    // A negative height asks for the rows from the top down.
    format.bmiHeader.biHeight = -bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> pixels(static_cast<std::size_t>(bitmap.bmWidth * bitmap.bmHeight));
    const HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), pixels.data(), &format,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // In a 32-bit image the reserved byte carries the alpha value. An icon with just 0 and 255
    // there has a hard outline, so one value in between proves soft edges.
    picture.softEdges = std::any_of(pixels.begin(), pixels.end(), [](const RGBQUAD &pixel) {
        return pixel.rgbReserved > 0 && pixel.rgbReserved < 255;
    });
    // GetIconInfo makes copies of both bitmaps, the picture and its mask, which the caller has to
    // delete. The icon itself is left alone, as it belongs to the window.
    DeleteBitmap(info.hbmColor);
    DeleteBitmap(info.hbmMask);
    return picture;
}

// The window's two icons, with the system metrics that give their sizes.
struct WindowIcon {
    const char *which;
    WPARAM type;
    int width;
    int height;
};
constexpr WindowIcon WindowIcons[] = {
    {"small", ICON_SMALL, SM_CXSMICON, SM_CYSMICON},
    {"big", ICON_BIG, SM_CXICON, SM_CYICON},
};

TEST_F(MainWindowTest, IconsAreDrawnForTheWindowDpi)
{
    const auto check = [this](UINT dpi) {
        for (const WindowIcon &icon : WindowIcons) {
            SCOPED_TRACE(icon.which);
            // The icon is asked for anew at this DPI, since the window may have replaced its
            // handle on the change.
            const IconPicture picture = PictureOf(
                reinterpret_cast<HICON>(SendMessageW(window.Handle(), WM_GETICON, icon.type, 0)));
            EXPECT_EQ(picture.width, GetSystemMetricsForDpi(icon.width, dpi));
            EXPECT_EQ(picture.height, GetSystemMetricsForDpi(icon.height, dpi));
            EXPECT_TRUE(picture.softEdges);
        }
    };
    {
        SCOPED_TRACE("at start");
        check(GetDpiForWindow(window.Handle()));
    }
    for (UINT dpi : {120u, 144u, 192u, 96u}) {
        SCOPED_TRACE(dpi);
        // The suggested rectangle stays the same for the four steps, so the icon size can follow
        // only from the DPI in the message.
        RECT suggested{0, 0, 600, 500};
        SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        check(dpi);
    }
}

TEST_F(MainWindowTest, StartsAtTheSystemDpi)
{
    const UINT dpi = GetDpiForSystem();
    // Without the variable the window is only compared with what the system reports. With it, the
    // system's DPI is first checked against the one the run is meant to have.
    if (const char *prefixDpi = std::getenv("TORVANE_TEST_DPI")) { // in a prefix of that DPI
        EXPECT_EQ(dpi, std::stoul(prefixDpi));
    }
    EXPECT_EQ(GetDpiForWindow(window.Handle()), dpi);
    RECT client;
    GetClientRect(window.Handle(), &client);
    EXPECT_EQ(client.right, MulDiv(layout::MainWindow.clientWidth, static_cast<int>(dpi), 1440));
    EXPECT_EQ(client.bottom, MulDiv(layout::MainWindow.clientHeight, static_cast<int>(dpi), 1440));
}

TEST_F(MainWindowTest, AsksForTheFrameOfTheLayoutAtANewDpi)
{
    for (UINT dpi : {96u, 120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        // Starts at zero, so the expected size can come only from the window's answer.
        SIZE size{};
        // Returning TRUE says that the size was filled in; otherwise Windows would scale the old
        // frame in proportion, which rounds differently from the layout.
        EXPECT_TRUE(SendMessageW(window.Handle(), GetDpiScaledSizeMessage, dpi,
                                 reinterpret_cast<LPARAM>(&size)));
        EXPECT_EQ(size.cx, FrameSizeAt(dpi).cx);
        EXPECT_EQ(size.cy, FrameSizeAt(dpi).cy);
    }
}

// A window whose list fails while the form writes its lines.
class FailingListWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    // Throws at the first line, so a press fails half-way, after its input was accepted.
    void AddItem(const std::string &) override { throw std::runtime_error("list failed"); }
};

// Nothing thrown inside the window may end the program: a failing press and a failing message
// are both reported, and the window goes on.
TEST(MainWindowFailure, AnyOtherFailureIsReportedAndTheWindowGoesOn)
{
    std::vector<std::wstring> reported;
    int coloursAsked = 0;
    MainWindow::Seams seams;
    seams.reportError = [&reported](HWND, const std::wstring &message) {
        reported.push_back(message);
    };
    // The first question, asked while the window is being made, gets an answer. Later ones throw,
    // so the failure falls inside the handling of a message and not in the constructor.
    seams.highContrast = [&coloursAsked]() -> bool {
        if (++coloursAsked > 1)
            throw std::bad_alloc();
        return false;
    };
    FailingListWindow window(GetModuleHandleW(nullptr), seams);
    window.Show(SW_SHOWNORMAL);
    const auto click = [&window](int index) {
        SendMessageW(window.ControlWindow(layout::Find("Command1", index)), BM_CLICK, 0, 0);
    };
    window.SetText(Torvane::StartField, "100");
    window.SetText(Torvane::EndField, "200");

    click(Torvane::CalculateButton);
    EXPECT_EQ(reported, std::vector<std::wstring>{Widen(rules::UnexpectedErrorMessage)});
    // Clearing writes no lines, so it does not reach the failing list and shows that the form
    // still works after a failure.
    click(Torvane::ClearButton);
    EXPECT_EQ(window.Text(Torvane::StartField), "");

    // An exception must not cross a window procedure back into Windows, so the window has to catch
    // this one itself and report it.
    SendMessageW(window.Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported.back(), Widen(rules::UnexpectedErrorMessage));
    EXPECT_TRUE(IsWindow(window.Handle()));

    // There is no fixture here, so the window and the WM_QUIT it leaves behind are cleaned up by
    // hand.
    DestroyWindow(window.Handle());
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// Windows 7 to Windows 10 1511, whose USER32 has no per-window DPI functions: the window takes
// the screen's DPI, which Windows gives a program that declares itself DPI-aware, and the frame
// and icon sizes of the system metrics.
class MainWindowWithoutPerWindowDpi : public MainWindowTest {
protected:
    // An empty set of functions takes the place of USER32's, so the older path can also be tested
    // on a system that has them.
    MainWindowWithoutPerWindowDpi() : MainWindowTest(DpiFunctions{}) {}

    static UINT ScreenDpi()
    {
        const HDC screen = GetDC(nullptr);
        // The screen's own resolution is the expected value, read without the functions this
        // window does without.
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        return static_cast<UINT>(dpi);
    }
};

TEST_F(MainWindowWithoutPerWindowDpi, LaysOutAtTheScreenDpi)
{
    const UINT dpi = ScreenDpi();
    if (const char *prefixDpi = std::getenv("TORVANE_TEST_DPI")) { // in a prefix of that DPI
        EXPECT_EQ(dpi, std::stoul(prefixDpi));
    }
    RECT client;
    GetClientRect(window.Handle(), &client);
    EXPECT_EQ(client.right, MulDiv(layout::MainWindow.clientWidth, static_cast<int>(dpi), 1440));
    EXPECT_EQ(client.bottom, MulDiv(layout::MainWindow.clientHeight, static_cast<int>(dpi), 1440));
    ExpectControlsLaidOutAt(window, dpi);

    RECT frame = client;
    // This older call takes no DPI and uses the system's frame sizes, which is what the window has
    // to fall back on.
    ASSERT_TRUE(AdjustWindowRectEx(
        &frame, static_cast<DWORD>(GetWindowLongPtrW(window.Handle(), GWL_STYLE)), FALSE,
        static_cast<DWORD>(GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE))));
    RECT placed;
    GetWindowRect(window.Handle(), &placed);
    EXPECT_EQ(placed.right - placed.left, frame.right - frame.left);
    EXPECT_EQ(placed.bottom - placed.top, frame.bottom - frame.top);

    for (const WindowIcon &icon : WindowIcons) {
        SCOPED_TRACE(icon.which);
        const IconPicture picture = PictureOf(
            reinterpret_cast<HICON>(SendMessageW(window.Handle(), WM_GETICON, icon.type, 0)));
        // Likewise the plain metrics, which are those of the system's DPI.
        EXPECT_EQ(picture.width, GetSystemMetrics(icon.width));
        EXPECT_EQ(picture.height, GetSystemMetrics(icon.height));
    }
}

// The text is drawn in a font of the screen's DPI, not in one of 96 DPI that would then need
// stretching: the inked rows of the caption «Информатика - …», from the top of «ф» to the
// foot of «р», span about nine tenths of the font's height in pixels.
TEST_F(MainWindowWithoutPerWindowDpi, DrawsItsTextAtTheScreenDpi)
{
    const int fontPixels = MulDiv(layout::WindowFont.pointSize, static_cast<int>(ScreenDpi()), 72);
    const Painting painting = Paint(Control("Label1", 0));
    const int height = static_cast<int>(painting.pixels.size()) / painting.width;
    // Starting values beyond both ends: with no dark point found, 30 rows would give -1 - 30 + 1 =
    // -30 inked rows, which fails the lower bound.
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < painting.width; ++x) {
            const COLORREF pixel = painting.At({x, y});
            // Darker than middle grey on average over the three channels. That counts the strokes
            // and the darker part of their smoothed edges, but not the fill.
            if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const int inked = bottom - top + 1;
    // Compared in tenths to stay with whole numbers. For a font of 16 pixels, 13 to 17 rows pass:
    // 130 is at least 128, and 170 at most 176.
    EXPECT_GE(inked * 10, fontPixels * 8) << inked << " rows for a font of " << fontPixels;
    EXPECT_LE(inked * 10, fontPixels * 11) << inked << " rows for a font of " << fontPixels;
}

TEST(MainWindowStart, RefusedControlFailsTheStartWithItsError)
{
    int created = 0;
    MainWindow::Seams seams;
    seams.reportError = [](HWND, const std::wstring &) {};
    // Takes whatever arguments CreateWindowExW takes and passes them on, refusing the fourth
    // control, so that the start fails with three already made.
    seams.createControl = [&created](auto... arguments) -> HWND {
        if (++created == 4) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        return CreateWindowExW(arguments...);
    };
    try {
        MainWindow window(GetModuleHandleW(nullptr), seams);
        ADD_FAILURE() << "the window was created";
    } catch (const std::system_error &error) {
        // The error must be the one set by the refused call, so the window has to read it before
        // any cleaning up can replace it.
        EXPECT_EQ(error.code().value(), ERROR_NOT_ENOUGH_MEMORY);
    }
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

TEST(MainWindowStart, FailedStartIsToldInBulgarianAndEndsWithAnError)
{
    std::vector<std::wstring> reported;
    std::vector<HWND> owners;
    MainWindow::Seams seams;
    seams.reportError = [&](HWND owner, const std::wstring &message) {
        owners.push_back(owner);
        reported.push_back(message);
    };
    seams.createControl = [](auto...) -> HWND {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    };
    // SW_HIDE keeps the window from appearing should the start succeed after all. A result other
    // than zero tells the caller that the program failed.
    EXPECT_NE(RunProgram(GetModuleHandleW(nullptr), SW_HIDE, seams), 0);
    EXPECT_EQ(reported, std::vector<std::wstring>{Widen(rules::StartFailedMessage)});
    // There is no usable window yet, so the message box must have no owner.
    EXPECT_EQ(owners, std::vector<HWND>{nullptr});
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// GetMessageW's calling convention, which a lambda has not on 32-bit Windows.
BOOL WINAPI FailingGetMessage(MSG *, HWND, UINT, UINT)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    // GetMessageW returns -1 for an error, and a loop that merely tests for zero would take that
    // for a message and run for ever.
    return -1;
}

TEST(MainWindowStart, FailingMessageQueueEndsWithAnError)
{
    MainWindow::Seams seams;
    seams.reportError = [](HWND, const std::wstring &) {};
    // The failing function takes the place of GetMessageW in the program's loop, so the start
    // succeeds and the loop fails at its first step.
    EXPECT_NE(RunProgram(GetModuleHandleW(nullptr), SW_HIDE, seams, FailingGetMessage), 0);
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// Writes through a null pointer that the compiler cannot see is null: an access violation.
void WriteThroughNull()
{
    volatile int *volatile nowhere = nullptr;
    *nowhere = 1;
}

void ThrowFromWindowProcedure()
{
    throw std::runtime_error("no control");
}

// An enumeration callback's calling convention, which a lambda has not on 32-bit Windows.
BOOL CALLBACK CollectMainWindow(HWND window, LPARAM list)
{
    wchar_t className[32]{};
    GetClassNameW(window, className, 32);
    if (std::wstring_view(className) == L"Torvane")
        reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
    return TRUE;
}

// Every top-level window of this thread that is a main window, finished or not.
std::vector<HWND> MainWindowsOfThisThread()
{
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), CollectMainWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A fault in the middle of WM_CREATE. 64-bit Windows, and Wine, swallow an access violation
// in a window procedure and let CreateWindowExW return the window as it was when the fault
// came: no half-made window may be shown, the start fails and says so.
TEST(MainWindowStart, FaultDuringCreationFailsTheStartAndLeavesNoWindow)
{
    struct Fault {
        const char *name;
        void (*raise)();
    };
    for (const Fault &fault : {Fault{"access violation", WriteThroughNull},
                               Fault{"C++ exception", ThrowFromWindowProcedure}}) {
        SCOPED_TRACE(fault.name);
        std::vector<std::wstring> reported;
        int created = 0;
        MainWindow::Seams seams;
        seams.reportError = [&reported](HWND, const std::wstring &message) {
            reported.push_back(message);
        };
        seams.createControl = [&created, &fault](auto... arguments) -> HWND {
            if (++created == 4)
                fault.raise();
            return CreateWindowExW(arguments...);
        };
        // A window that went on would wait for messages: the failing queue ends the wait.
        EXPECT_NE(RunProgram(GetModuleHandleW(nullptr), SW_HIDE, seams, FailingGetMessage), 0);
        EXPECT_EQ(created, 4);
        EXPECT_EQ(reported, std::vector<std::wstring>{Widen(rules::StartFailedMessage)});
        EXPECT_EQ(MainWindowsOfThisThread(), std::vector<HWND>{});
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
}

} // namespace
