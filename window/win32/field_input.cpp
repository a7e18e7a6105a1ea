#include "field_input.h"

#include "field_edit.h"

#include <commctrl.h>
#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <utility>

namespace {

constexpr UINT_PTR FieldInputSubclass = 1;

struct FieldInput {
    std::size_t typingLimit;
    std::function<void()> tellRefusal;
    field_edit::RefusalNotice notice{};
    // A typed character beyond the first 65536 comes as two WM_CHAR, one for each half.
    wchar_t leadSurrogate = 0;
    // The limit refused some of what the message being handled inserted.
    bool refused = false;
    // Messages that the handling of a message sent to the field, such as an EM_REPLACESEL
    // under a WM_CHAR, belong to the outermost one.
    int depth = 0;
};

std::u16string ToUtf16(std::wstring_view text)
{
    return {text.begin(), text.end()};
}

bool IsReadOnly(HWND edit)
{
    return GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY;
}

// What the field's text and selection are now.
struct Shown {
    std::u16string text;
    DWORD start = 0;
    DWORD end = 0;
};

std::wstring WindowText(HWND edit)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

Shown ShownIn(HWND edit)
{
    Shown shown{ToUtf16(WindowText(edit))};
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&shown.start),
                 reinterpret_cast<LPARAM>(&shown.end));
    return shown;
}

// Every insertion ends here: pasting, a pair of surrogates typed, an input method's result, and
// EM_REPLACESEL sent from anywhere else, of which only the first units are read.
LRESULT OnReplaceSel(HWND edit, FieldInput &input, WPARAM canUndo, const wchar_t *inserted)
{
    const Shown shown = ShownIn(edit);
    const std::wstring_view read(inserted ? inserted : L"",
                                 inserted ? wcsnlen(inserted, field_edit::InsertionPrefix) : 0);
    const field_edit::Insertion insertion =
        field_edit::Insert(shown.text, shown.start, shown.end, ToUtf16(read), input.typingLimit);
    const std::wstring replacement(insertion.kept.begin(), insertion.kept.end());
    const LRESULT result = DefSubclassProc(edit, EM_REPLACESEL, canUndo,
                                           reinterpret_cast<LPARAM>(replacement.c_str()));
    if (insertion.refused) {
        // The beep of the edit control's own limit.
        MessageBeep(MB_OK);
        input.refused = true;
    }
    return result;
}

void InsertAsTheUserDid(HWND edit, const std::wstring &text)
{
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

// The clipboard's text ends at its first NUL, as Windows reads it everywhere.
void OnPaste(HWND edit)
{
    if (IsReadOnly(edit) || !IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(edit))
        return;
    std::wstring text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *locked = static_cast<const wchar_t *>(GlobalLock(data))) {
            // No more than the field rule reads, however much the clipboard holds.
            text.assign(locked,
                        wcsnlen(locked, std::min<std::size_t>(GlobalSize(data) / sizeof(wchar_t),
                                                              field_edit::InsertionPrefix)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    InsertAsTheUserDid(edit, text);
}

// Shift+Insert, which the edit control pastes by itself, without a WM_PASTE.
bool PastesByKey(WPARAM key)
{
    return key == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0 &&
           GetKeyState(VK_MENU) >= 0;
}

LRESULT OnChar(HWND edit, FieldInput &input, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto unit = static_cast<wchar_t>(wParam);
    const wchar_t lead = std::exchange(input.leadSurrogate, 0);
    if (IsReadOnly(edit) || unit < L' ')
        return DefSubclassProc(edit, message, wParam, lParam);
    if (IS_HIGH_SURROGATE(unit)) {
        input.leadSurrogate = unit;
        return 0;
    }
    if (IS_LOW_SURROGATE(unit) && lead) {
        InsertAsTheUserDid(edit, {lead, unit});
        return 0;
    }
    const Shown shown = ShownIn(edit);
    const field_edit::Insertion insertion = field_edit::Insert(
        shown.text, shown.start, shown.end, std::u16string(1, unit), input.typingLimit);
    if (insertion.refused) {
        // The edit control refuses it at its own limit, with its own beep.
        input.refused = true;
        return DefSubclassProc(edit, message, wParam, lParam);
    }
    if (insertion.kept.empty())
        return 0;
    // A blank of another kind goes in as the blank.
    return DefSubclassProc(edit, message, static_cast<WPARAM>(insertion.kept.front()), lParam);
}

// The input method's result goes in as an insertion of its own; the edit control still sees
// the rest of the message, so that it ends the composition it shows.
LRESULT OnImeComposition(HWND edit, WPARAM wParam, LPARAM lParam)
{
    if (!(lParam & GCS_RESULTSTR) || IsReadOnly(edit))
        return DefSubclassProc(edit, WM_IME_COMPOSITION, wParam, lParam);
    std::wstring result;
    if (const HIMC context = ImmGetContext(edit)) {
        // No more than the field rule reads.
        const LONG bytes =
            std::min(ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0),
                     static_cast<LONG>(field_edit::InsertionPrefix * sizeof(wchar_t)));
        if (bytes > 0) {
            result.resize(static_cast<std::size_t>(bytes) / sizeof(wchar_t));
            ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(),
                                     static_cast<DWORD>(bytes));
        }
        ImmReleaseContext(edit, context);
    }
    const LRESULT handled =
        DefSubclassProc(edit, WM_IME_COMPOSITION, wParam, lParam & ~LPARAM{GCS_RESULTSTR});
    InsertAsTheUserDid(edit, result);
    return handled;
}

LRESULT HandleMessage(HWND edit, FieldInput &input, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_REPLACESEL:
        return OnReplaceSel(edit, input, wParam, reinterpret_cast<const wchar_t *>(lParam));
    case WM_PASTE:
        OnPaste(edit);
        return 0;
    case WM_KEYDOWN:
        if (!PastesByKey(wParam))
            break;
        OnPaste(edit);
        return 0;
    case WM_CHAR:
    case WM_IME_CHAR:
        return OnChar(edit, input, message, wParam, lParam);
    case WM_IME_COMPOSITION:
        return OnImeComposition(edit, wParam, lParam);
    case WM_SETFOCUS:
        input.notice.Changed();
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

bool MayChangeText(UINT message)
{
    switch (message) {
    case WM_CHAR:
    case WM_IME_CHAR:
    case WM_IME_COMPOSITION:
    case WM_KEYDOWN:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
    case WM_SETTEXT:
        return true;
    default:
        return false;
    }
}

// A refusal is told after the message that brought it, unless the field had been told of one
// and has not changed since.
LRESULT HandleAndTell(HWND edit, FieldInput &input, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (input.depth > 0 || !MayChangeText(message))
        return HandleMessage(edit, input, message, wParam, lParam);
    const std::wstring before = WindowText(edit);
    input.refused = false;
    ++input.depth;
    LRESULT result = 0;
    try {
        result = HandleMessage(edit, input, message, wParam, lParam);
    } catch (...) {
        --input.depth;
        throw;
    }
    --input.depth;
    if (WindowText(edit) != before)
        input.notice.Changed();
    if (std::exchange(input.refused, false) && input.notice.Refused() && input.tellRefusal)
        input.tellRefusal();
    return result;
}

LRESULT CALLBACK FieldInputProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR state)
{
    auto *input = reinterpret_cast<FieldInput *>(state);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(edit, FieldInputProcedure, FieldInputSubclass);
        delete input;
        return DefSubclassProc(edit, message, wParam, lParam);
    }
    // Called from C code inside Windows: nothing may be thrown through it. An edit that could
    // not be worked out is refused.
    try {
        return HandleAndTell(edit, *input, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

} // namespace

bool KeepWhatAFieldKeeps(HWND edit, int typingLimit, std::function<void()> tellRefusal)
{
    auto *input = new FieldInput{static_cast<std::size_t>(typingLimit), std::move(tellRefusal)};
    if (SetWindowSubclass(edit, FieldInputProcedure, FieldInputSubclass,
                          reinterpret_cast<DWORD_PTR>(input)))
        return true;
    delete input;
    return false;
}
