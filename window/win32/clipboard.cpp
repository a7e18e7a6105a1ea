/*
 * Copies the text into movable global memory and hands that to the clipboard, which stays open
 * until the function returns, by whichever path.
 */
#include "clipboard.h"

#include <cstring>

bool PutOnClipboard(HWND owner, const std::wstring &text)
{
    if (!OpenClipboard(owner))
        return false;
    struct Closer {
        ~Closer() { CloseClipboard(); }
    } closer;
    // Counts the terminating NUL that CF_UNICODETEXT needs: three characters take 8 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return false;
    void *data = GlobalLock(memory);
    if (!data) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(data, text.c_str(), bytes);
    GlobalUnlock(memory);
    // The clipboard owns the memory once it has taken it, and only then.
    if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) {
        GlobalFree(memory);
        return false;
    }
    return true;
}
