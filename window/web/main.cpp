#include "web_window.h"

#include <emscripten/val.h>

int main()
{
    // The window lives as long as the page; the module keeps running after main returns.
    static WebWindow window;

    // Keeps the site for use without a network. Browsers offer service workers only on
    // secure origins (https, or http on this machine's own address).
    const emscripten::val navigator = emscripten::val::global("navigator");
    if (!navigator["serviceWorker"].isUndefined())
        navigator["serviceWorker"].call<emscripten::val>("register", std::string("sw.js"));
}
