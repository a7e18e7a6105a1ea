/*
 * Restricts the DLL search first, then runs the program.
 */
#include "program.h"
#include "system_library.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    SearchDllsInTheSystemFolderOnly();
    return RunProgram(instance, showCommand);
}
