#include "rules.h"
#include "web_window.h"

#include <emscripten/val.h>

#include <string>

using emscripten::val;

namespace {

// The page then says only why it does not work.
void ShowStartFailure()
{
    const val document = val::global("document");
    val message = document.call<val>("createElement", std::string("p"));
    message.call<void>("setAttribute", std::string("role"), std::string("alert"));
    message.set("textContent", std::string(rules::StartFailedMessage));
    document.call<val>("getElementById", std::string("window"))
        .call<void>("replaceChildren", message);
}

} // namespace

int main()
{
    try {
        // The window lives as long as the page; the module keeps running after main returns.
        static WebWindow window;
    } catch (...) {
        ShowStartFailure();
        return 1;
    }
}
