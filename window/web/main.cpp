#include "web_window.h"

int main()
{
    // The window lives as long as the page; the module keeps running after main returns.
    static WebWindow window;
}
