#include "system_library.h"

#include <string>

void SearchDllsInTheSystemFolderOnly() noexcept
{
    // The current folder out of the search order (Windows XP SP1 and later).
    SetDllDirectoryW(L"");
    // The program's folder too: Windows 8 and later, and Windows 7 with update KB2533623,
    // which is why it is looked up at run time.
    using SetDefaultDllDirectories = BOOL(WINAPI *)(DWORD);
    const auto setDefault = FindFunction<SetDefaultDllDirectories>(
        GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (setDefault)
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE LoadSystemLibrary(const wchar_t *name) noexcept
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    try {
        const std::wstring path = std::wstring(folder, length) + L"\\" + name;
        // A full path, and the DLLs it needs are looked for beside it, in the system folder,
        // even where the default search could not be changed.
        return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    } catch (...) {
        return nullptr;
    }
}
