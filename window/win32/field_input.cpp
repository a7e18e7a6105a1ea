#include "field_input.h"

#include "field_edit.h"

#include <commctrl.h>
#include <imm.h>
#include <windowsx.h>

#include <cwchar>
#include <string>
#include <utility>

namespace {

constexpr UINT_PTR FieldInputSubclass = 1;

struct FieldInput {
    std::size_t typingLimit;
    // A typed character beyond the first 65536 comes as two WM_CHAR, one for each half.
    wchar_t leadSurrogate = 0;
};

std::u16string ToUtf16(std::wstring_view text)
{
    return {text.begin(), text.end()};
}

bool IsReadOnly(HWND edit)
{
    return GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY;
}

// Every insertion ends here: pasting, a pair of surrogates typed, an input method's result, and
// EM_REPLACESEL sent from anywhere else.
LRESULT OnReplaceSel(HWND edit, const FieldInput &input, WPARAM canUndo, const wchar_t *inserted)
{
    std::wstring shown(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    shown.resize(static_cast<std::size_t>(
        GetWindowTextW(edit, shown.data(), static_cast<int>(shown.size()))));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::u16string kept = field_edit::Kept(
        ToUtf16(shown), start, end, ToUtf16(inserted ? inserted : L""), input.typingLimit);
    const std::wstring replacement(kept.begin(), kept.end());
    return DefSubclassProc(edit, EM_REPLACESEL, canUndo,
                           reinterpret_cast<LPARAM>(replacement.c_str()));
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
            text.assign(locked, wcsnlen(locked, GlobalSize(data) / sizeof(wchar_t)));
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
    if (field_edit::OneLine(std::u16string(1, unit)).empty())
        return 0;
    return DefSubclassProc(edit, message, wParam, lParam);
}

// The input method's result goes in as an insertion of its own; the edit control still sees
// the rest of the message, so that it ends the composition it shows.
LRESULT OnImeComposition(HWND edit, WPARAM wParam, LPARAM lParam)
{
    if (!(lParam & GCS_RESULTSTR) || IsReadOnly(edit))
        return DefSubclassProc(edit, WM_IME_COMPOSITION, wParam, lParam);
    std::wstring result;
    if (const HIMC context = ImmGetContext(edit)) {
        const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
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
    }
    return DefSubclassProc(edit, message, wParam, lParam);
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
        return HandleMessage(edit, *input, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

} // namespace

bool KeepWhatAFieldKeeps(HWND edit, int typingLimit)
{
    auto *input = new FieldInput{static_cast<std::size_t>(typingLimit)};
    if (SetWindowSubclass(edit, FieldInputProcedure, FieldInputSubclass,
                          reinterpret_cast<DWORD_PTR>(input)))
        return true;
    delete input;
    return false;
}
