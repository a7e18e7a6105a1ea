/*
 * Checks what reaches the clipboard from the window's list, by the copy keys and by the list's
 * menu. The tests put a marker text on the clipboard, fill the list and select a line, act, and
 * then compare: the marker still being there shows that nothing was copied. The clipboard outlasts
 * a single action, so loops put the marker back before each one.
 */
#include "window_test.h"

namespace {

class CopyTest : public ListMenuFixture {
protected:
    // googletest builds a new fixture for each test, so every test starts with the marker, and the
    // last one relies on this alone.
    CopyTest() { SetClipboardText(Untouched); }

    // The range worked out, the list focused and its line `line` selected by the arrow keys.
    void SelectLine(std::wstring_view start, std::wstring_view end, int line)
    {
        TypeOver(Field(0), start);
        TypeOver(Field(1), end);
        // Fills the list from the two fields, so it must follow both entries and precede the
        // selection.
        Click(0);
        SetFocus(List());
        PressKey(List(), VK_HOME);
        for (int down = 0; down < line; ++down)
            PressKey(List(), VK_DOWN);
    }
};

TEST_F(CopyTest, CopyKeysCopyTheSelectedLineOnly)
{
    static const struct {
        const char *keys;
        std::initializer_list<int> held;
        WPARAM key;
        bool copies;
    } cases[] = {
        {"Ctrl+C", {VK_CONTROL}, 'C', true},
        {"Ctrl+Insert", {VK_CONTROL}, VK_INSERT, true},
        {"C alone", {}, 'C', false},
        {"Ctrl+Shift+C", {VK_CONTROL, VK_SHIFT}, 'C', false},
        {"Shift+Insert", {VK_SHIFT}, VK_INSERT, false},
    };
    SelectLine(L"100", L"200", 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        // Without this, a copy made in an earlier round could pass for one made in this round.
        SetClipboardText(Untouched);
        // Declared inside the loop, so each round has its own held keys and none outlive it.
        const KeysHeld held(c.held);
        Deliver(List(), WM_KEYDOWN, c.key);
        EXPECT_EQ(ClipboardText(), c.copies ? LinesFrom100To200[2] : Untouched);
        // The keys must leave the selection where it was, which later rounds also depend on.
        EXPECT_EQ(ListBox_GetCurSel(List()), 2);
    }

    // The line with the focus rectangle is not copied once nothing is selected.
    SetClipboardText(Untouched);
    ListBox_SetCurSel(List(), -1);
    const KeysHeld control{VK_CONTROL};
    Deliver(List(), WM_KEYDOWN, 'C');
    Deliver(List(), WM_KEYDOWN, VK_INSERT);
    EXPECT_EQ(ClipboardText(), Untouched);
}

// Typed on the keyboard, as Wine takes it from the X server, with the key state it keeps.
TEST_F(CopyTest, TypedCtrlCCopiesTheSelectedLine)
{
    SelectLine(L"100", L"200", 3);
    const auto key = [this](WORD virtualKey, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.dwFlags = flags;
        // SendInput only queues the event, so Pump must run before the next one or before the
        // clipboard is read. A failed assertion here leaves the lambda, not the test.
        ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
        Pump();
    };
    key(VK_CONTROL, 0);
    key('C', 0);
    key('C', KEYEVENTF_KEYUP);
    key(VK_CONTROL, KEYEVENTF_KEYUP);
    EXPECT_EQ(ClipboardText(), LinesFrom100To200[3]);
}

TEST_F(CopyTest, MenuCopiesTheLineOrEveryLine)
{
    // The chosen index is 0 for the line and 1 for all. The counts fit numbers of the form (k + 1)
    // * k + k: 120, 143, 168 and 195 lie between 100 and 200, and k from 1 to 69 gives 3 to 4899,
    // the next being 5040, past 5000.
    static const struct {
        const char *name;
        Opening opening;
        int chosen;
        const wchar_t *end;
        std::size_t lineCount;
    } cases[] = {
        {"right click, the line", Opening::RightClick, 0, L"200", 4},
        {"right click, all", Opening::RightClick, 1, L"200", 4},
        {"Menu key, the line", Opening::MenuKey, 0, L"200", 4},
        {"Menu key, all", Opening::MenuKey, 1, L"200", 4},
        {"Shift+F10, the line", Opening::ShiftF10, 0, L"200", 4},
        {"Shift+F10, all of 1 to 5000", Opening::ShiftF10, 1, L"5000", 69},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as a string_view to match the text; two equal literals need not share an
        // address.
        SelectLine(c.end == std::wstring_view(L"200") ? L"100" : L"1", c.end, 0);
        SetClipboardText(Untouched);
        const std::vector<std::wstring> lines = Lines();
        // Stops the test on a wrong count, so lines[0] below exists.
        ASSERT_EQ(lines.size(), c.lineCount);

        const ShownMenu shown = OpenMenu(c.opening, MenuTexts().at(c.chosen));

        ASSERT_TRUE(shown.opened);
        EXPECT_EQ(shown.texts, MenuTexts());
        EXPECT_EQ(shown.enabled, (std::vector<bool>{true, true}));
        EXPECT_EQ(ClipboardText(), c.chosen == 0 ? lines[0] : Joined(lines));
        if (c.opening != Opening::RightClick) {
            // Below the selected line, where the keyboard user looks.
            RECT line{};
            // The rectangle is relative to the list, so its corner is converted to screen
            // coordinates before it is compared with the menu's place.
            ListBox_GetItemRect(List(), 0, &line);
            POINT below{line.left, line.bottom};
            ClientToScreen(List(), &below);
            EXPECT_EQ(shown.place.left, below.x);
            EXPECT_EQ(shown.place.top, below.y);
        }
    }
    // Still holds the last round's copy, so the row for 1 to 5000 must stay last in the table. The
    // ending shows that the final line has a line end too.
    const std::wstring all = ClipboardText();
    EXPECT_TRUE(all.ends_with(L"\r\n 4899 =  70* 69 +  69\r\n"));
}

TEST_F(CopyTest, MenuOffersOnlyWhatThereIsToCopy)
{
    // Nothing has been worked out yet, so the list is empty and both items are unavailable.
    SetFocus(List());
    ShownMenu shown = OpenMenu(Opening::MenuKey);
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.enabled, (std::vector<bool>{false, false}));

    SelectLine(L"100", L"200", 1);
    // Lines without a selection: copying all stays available, copying the line does not.
    ListBox_SetCurSel(List(), -1);
    shown = OpenMenu(Opening::MenuKey, MenuTexts()[0]); // unavailable, chosen all the same
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.enabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(ClipboardText(), Untouched);
}

} // namespace
