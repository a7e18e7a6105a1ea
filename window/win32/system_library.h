#pragma once

#include <windows.h>

// Windows looks for a DLL named without a folder in the program's own folder first, so a file
// of that name left beside Torvane.exe (a downloads folder, an unpacked zip) would be loaded
// instead of the system's. Only the KnownDLLs and side-by-side assemblies are safe from that.

// Leaves the program's folder and the current one out of every later search, so that DLLs
// come from the system folder only. Call first thing in the program.
void SearchDllsInTheSystemFolderOnly() noexcept;

// The DLL of that name from the system folder, never from anywhere else, with the DLLs it
// loads itself looked for there too. nullptr when it is not there. It stays loaded.
HMODULE LoadSystemLibrary(const wchar_t *name) noexcept;

template <typename Function> Function FindFunction(HMODULE library, const char *name) noexcept
{
    // GetProcAddress gives every function one type; the name says which one it is.
    return library ? reinterpret_cast<Function>(
                         reinterpret_cast<void (*)()>(GetProcAddress(library, name)))
                   : nullptr;
}
