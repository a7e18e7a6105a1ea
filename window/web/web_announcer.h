#pragma once

#include <emscripten/val.h>

#include <string>

// A polite live region, in the page from the start: screen readers watch only regions that
// were there before their text changed.
class WebAnnouncer {
public:
    WebAnnouncer();

    void appendTo(emscripten::val &parent) const;
    // Never the text the region holds already: the second «Общо: 4» in a row would go unheard.
    void announce(const std::string &text);

private:
    emscripten::val region_;
    std::string announced_; // the region's text
};
