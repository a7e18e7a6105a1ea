// What Windows Installer's Restart Manager asks of a program whose files it must replace:
// WM_QUERYENDSESSION and then WM_ENDSESSION, both with ENDSESSION_CLOSEAPP, to the window of
// class Torvane. Exits 0 when the window agreed and its process ended within five seconds,
// printing how long that took; 1 when there is no such window; 2 when it refused or stayed.
#include <windows.h>

#include <cstdio>

int wmain()
{
    const HWND window = FindWindowW(L"Torvane", nullptr);
    if (!window) {
        std::fprintf(stderr, "no window of class Torvane\n");
        return 1;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    DWORD_PTR agreed = 0;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG,
                             5000, &agreed) ||
        !agreed) {
        std::fprintf(stderr, "the window did not agree to end the session\n");
        return 2;
    }
    const ULONGLONG start = GetTickCount64();
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000,
                        &ignored);
    if (!process || WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "the program still runs five seconds after WM_ENDSESSION\n");
        return 2;
    }
    std::printf("%llu\n", GetTickCount64() - start);
    return 0;
}
