// Loads a DLL by its bare name, as Windows loads a load-time import.
#include <windows.h>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 2;
    const HMODULE library = LoadLibraryW(argv[1]);
    if (library)
        FreeLibrary(library);
    return 0;
}
