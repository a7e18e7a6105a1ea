/*
 * Windows entry point; runs the program with the default seams.
 */
#include "program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    return RunProgram(instance, showCommand);
}
