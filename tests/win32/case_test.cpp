/*
 * Runs each case of the shared table as a parameterised googletest test against the real window. A
 * test takes its case by index, sets the decimal separator and passes itself as the driver to
 * cases::Run, which returns the differences to report as failures. The overrides turn steps into
 * window messages, focus changes and clipboard contents, and read back what the window shows,
 * converting between narrow and wide strings on the way. Message boxes and announcements collect
 * in the fixture's state and are emptied when taken.
 */
#include "window_test.h"

namespace {

// The window's cases (tests/cases.h), driven by the messages that keys and clicks send.
class WindowCaseTest : public ListMenuFixture,
                       public testing::WithParamInterface<std::size_t>,
                       public cases::Driver {
protected:
    void Type(const layout::Control &field, const std::string &text) override
    {
        TypeOver(ControlWindow(field), Widen(text));
    }

    void TypeAt(const layout::Control &field, int cursor, const std::string &text) override
    {
        // The qualification is needed because the Type override above hides the inherited one.
        MainWindowTest::Type(PlaceCaret(field, cursor), Widen(text));
    }

    void Erase(const layout::Control &field) override
    {
        // With the caret at the end, Backspace removes the last character.
        Deliver(PlaceCaret(field, -1), WM_CHAR, VK_BACK, 1);
    }

    void Paste(const layout::Control &field, int cursor, const std::string &text) override
    {
        // Must come before WM_PASTE. ASSERT_TRUE leaves the method on failure, so the clipboard's
        // earlier contents are not pasted instead.
        ASSERT_TRUE(SetClipboardText(Widen(text)));
        Deliver(PlaceCaret(field, cursor), WM_PASTE, 0);
    }

    void Press(const layout::Control &button) override { Click(button.index); }

    // The keypad's Enter is Return with the extended-key flag.
    void Enter(const layout::Control &focused, bool keypad) override
    {
        const HWND target = ControlWindow(focused);
        SetFocus(target);
        const LPARAM extended = keypad ? LPARAM{1} << 24 : 0;
        // The low bits of the last argument are the repeat count, 1; bit 24 is the extended-key
        // flag.
        Deliver(target, WM_KEYDOWN, VK_RETURN, 1 | extended);
        // The key's release goes to whichever window has the focus by then, as handling the press
        // may have moved it. The two top bits mark a key that was down and is now released.
        Deliver(GetFocus(), WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001) | extended);
    }

    cases::Fields ShownFields() override
    {
        cases::Fields fields;
        for (std::size_t index = 0; index < fields.size(); ++index)
            fields[index] = Narrow(WindowText(Field(static_cast<int>(index))));
        return fields;
    }

    std::vector<std::string> ShownLines() override
    {
        std::vector<std::string> lines;
        for (const std::wstring &line : Lines())
            lines.push_back(Narrow(line));
        return lines;
    }

    std::vector<std::string> TakeMessages() override
    {
        std::vector<std::string> messages;
        // The exchange leaves the list empty, so the next call returns only messages reported
        // after this one.
        for (const std::wstring &message : std::exchange(reported, {}))
            messages.push_back(Narrow(message));
        // A message box the window owns is modal to it.
        for (const HWND owner : std::exchange(reportedOwners, {}))
            EXPECT_EQ(owner, window.Handle()) << "the owner of a message box";
        return messages;
    }

    // Gives an empty string when the focus is on none of the layout's controls.
    std::string FocusedName() override
    {
        for (const layout::Control &control : layout::Controls)
            if (ControlWindow(control) == GetFocus())
                return rules::Name(control);
        return "";
    }

    std::vector<std::string> TakeAnnouncements() override
    {
        std::vector<std::string> texts;
        for (const std::wstring &text : std::exchange(announced, {}))
            texts.push_back(Narrow(text));
        return texts;
    }

    void Focus(const layout::Control &control) override { SetFocus(ControlWindow(control)); }

    void SelectLine(const layout::Control &list, int line) override
    {
        const HWND shown = ControlWindow(list);
        SetFocus(shown);
        PressKey(shown, VK_HOME);
        for (int down = 0; down < line; ++down)
            PressKey(shown, VK_DOWN);
    }

    void CopyKey(const layout::Control &focused, const std::string &key) override
    {
        // A named object, so that it lives until PressKey is done; a temporary would be gone
        // before it.
        const KeysHeld control{VK_CONTROL};
        PressKey(ControlWindow(focused), key == "Insert" ? VK_INSERT : 'C');
    }

    void ChooseFromMenu(const layout::Control &list, const std::string &text) override
    {
        SetFocus(ControlWindow(list));
        OpenMenu(Opening::MenuKey, Widen(text));
    }

    std::vector<std::string> ShownMenu(const layout::Control &list) override
    {
        SetFocus(ControlWindow(list));
        std::vector<std::string> items;
        // Inside this class the plain name means the method itself; the leading colons reach the
        // type.
        const ::ShownMenu shown = OpenMenu(Opening::MenuKey);
        for (std::size_t item = 0; item < shown.texts.size(); ++item) {
            const std::string text = Narrow(shown.texts[item]);
            // An unavailable item is reported in parentheses, so one string carries both its text
            // and its state.
            items.push_back(shown.enabled[item] ? text : "(" + text + ")");
        }
        return items;
    }

    void SetClipboard(const std::string &text) override
    {
        ASSERT_TRUE(SetClipboardText(Widen(text)));
    }

    std::string ShownClipboard() override { return Narrow(ClipboardText()); }

    std::string_view ClipboardLineEnd() override { return "\r\n"; }

private:
    HWND ControlWindow(const layout::Control &control) const
    {
        return window.ControlWindow(control);
    }

    // A negative cursor means the end of the text: for a field of four characters, -1 puts the
    // caret at 4. Equal start and end leave nothing selected, so what follows is inserted and
    // replaces nothing. The caret is set after the focus, so a selection made on gaining focus
    // does not last.
    HWND PlaceCaret(const layout::Control &field, int cursor)
    {
        const HWND edit = ControlWindow(field);
        SetFocus(edit);
        const int at = cursor < 0 ? GetWindowTextLengthW(edit) : cursor;
        Edit_SetSel(edit, at, at);
        return edit;
    }
};

TEST_P(WindowCaseTest, ShowsWhatTheCaseExpects)
{
    const cases::Case &c = cases::Table()[GetParam()];
    DecimalSeparatorSetting setting;
    ASSERT_TRUE(DecimalSeparatorSetting::Set(c.separator == cases::Separator::Comma ? L"," : L"."));
    // ADD_FAILURE does not end the test, so one run reports every difference.
    for (const std::string &difference : cases::Run(*this, c))
        ADD_FAILURE() << difference;
}

// Test names in CamelCase from the cases' names: "overflow: huge exponent", OverflowHugeExponent.
std::string TestName(const testing::TestParamInfo<std::size_t> &info)
{
    std::string name;
    bool wordStarts = true;
    // googletest allows only letters, digits and underscores here and requires unique names, so
    // two cases must differ in more than dropped characters. A digit stays as it is: "1 to 200"
    // becomes 1To200.
    for (char c : cases::Table()[info.param].name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool kept = letter || (c >= '0' && c <= '9') || c == '_';
        if (kept)
            name += wordStarts && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStarts = !kept;
    }
    return name;
}

// The end of the range is exclusive, so each index is valid in the table, and a case added there
// becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Table, WindowCaseTest,
                         testing::Range<std::size_t>(0, cases::Table().size()), TestName);

} // namespace
