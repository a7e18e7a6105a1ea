// Stands in for a system DLL that is not a KnownDLL: a file of its name left beside the program.
// Loaded, it leaves the file "planted-dll-was-loaded" beside itself, and fails to load.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    DWORD folder = length;
    while (folder > 0 && path[folder - 1] != L'\\')
        --folder;
    constexpr wchar_t Marker[] = L"planted-dll-was-loaded";
    if (length == 0 || length >= MAX_PATH || folder + sizeof Marker / sizeof *Marker > MAX_PATH)
        return FALSE;
    for (DWORD at = 0; at < sizeof Marker / sizeof *Marker; ++at)
        path[folder + at] = Marker[at];
    const HANDLE marker =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE)
        CloseHandle(marker);
    return FALSE;
}
