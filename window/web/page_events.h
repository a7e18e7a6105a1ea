#pragma once

#include <emscripten/val.h>

#include <functional>
#include <string>

// How the window hears the page and reaches into it (page_events.cpp says through what).
namespace page_events {

using Handler = void (*)(void *data, emscripten::val &event);

// From now on every event of the type at the element of the id (at the document for an empty
// id) is handed to handler, with data, or std::runtime_error is thrown. Nothing the handler
// throws reaches the page's event loop: the window goes on as before the event.
void Listen(const std::string &id, const char *type, Handler handler, void *data);

// Runs work, which changes or reads the page. A failure of the page itself (a DOM call that
// throws) is no C++ exception: catch (...) does not see it, and it would end the module where
// it crosses a noexcept function. Here it, and anything the work throws, comes out as
// std::runtime_error, so that the form sees any failure as an exception of its own, as in the
// other front ends.
void InThePage(const std::function<void()> &work);

} // namespace page_events
