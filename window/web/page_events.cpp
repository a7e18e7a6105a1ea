// The module meets the page through embind alone, the interface emscripten documents for C++
// (bind.h and val.h): the page's objects are vals, and the page calls the module only through
// functions bound with EMSCRIPTEN_BINDINGS (here, and the field's in field_input.cpp), found by
// their names on Module. A listener is the bound pageEvent with the address of what it calls
// bound to it (Function.prototype.bind), so that no code is made from strings; an embind class
// whose handleEvent made its objects listeners would do as well, but its part of the glue costs
// 3.7 KB more gzipped on every first visit. Only where JavaScript must catch the page's failure,
// or where one call must do what would take several vals (a listener, here; an element made with
// its attributes, in page_elements.cpp; the list's lines, in web_window.cpp), does a line of it
// run (EM_JS), and that takes and gives numbers and strings alone. Nothing reaches into the
// runtime's internals (its table of functions, its handles of JavaScript values), which change
// from one emscripten to the next.
#include "page_events.h"

#include <emscripten/bind.h>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdint>
#include <forward_list>
#include <stdexcept>
#include <string>

using emscripten::val;

namespace {

struct Listener {
    page_events::Handler handler;
    void *data;
};

// listener is the address of a Listener, as a number the page hands back.
void PageEvent(std::uintptr_t listener, val event)
{
    const auto *heard = reinterpret_cast<const Listener *>(listener);
    try {
        heard->handler(heard->data, event);
    } catch (...) {
        // The window goes on as before the event.
    }
}

// work is the address of a std::function<void()>.
void RunInThePage(std::uintptr_t work)
{
    (*reinterpret_cast<const std::function<void()> *>(work))();
}

EM_JS(int, ThrewInThePage, (std::uintptr_t work), {
    try {
        Module.runInThePage(work);
        return 0;
    } catch (error) {
        return 1;
    }
});

// A listener in one call into the page: the element of the id, or the document for none.
EM_JS(int, AddListener, (const char *id, const char *type, std::uintptr_t listener), {
    try {
        const name = UTF8ToString(id);
        const target = name ? document.getElementById(name) : document;
        target.addEventListener(UTF8ToString(type), Module.pageEvent.bind(null, listener));
        return 0;
    } catch (error) {
        return 1;
    }
});

} // namespace

EMSCRIPTEN_BINDINGS(page_events)
{
    emscripten::function("pageEvent", &PageEvent);
    emscripten::function("runInThePage", &RunInThePage);
}

namespace page_events {

void Listen(const std::string &id, const char *type, Handler handler, void *data)
{
    // Listeners live as long as the page.
    static std::forward_list<Listener> listeners;
    listeners.push_front({handler, data});
    // A control that hears nothing would look alive and do nothing: the window does not start.
    if (AddListener(id.c_str(), type, reinterpret_cast<std::uintptr_t>(&listeners.front())))
        throw std::runtime_error("the page refused a change");
}

void InThePage(const std::function<void()> &work)
{
    if (ThrewInThePage(reinterpret_cast<std::uintptr_t>(&work)))
        throw std::runtime_error("the page refused a change");
}

} // namespace page_events
