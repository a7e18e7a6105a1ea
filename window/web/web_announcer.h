#pragma once

#include <emscripten/val.h>

#include <string>

// A polite live region, in the page from the start: screen readers watch only regions that
// were there before their text changed.
class WebAnnouncer {
public:
    // Into the element that the CSS selector parent finds.
    void appendTo(const std::string &parent);
    // Never the text the region holds already: the second «Общо: 4» in a row would go unheard.
    void announce(const std::string &text);

private:
    emscripten::val region_ = emscripten::val::undefined();
    std::string announced_; // the region's text
};
