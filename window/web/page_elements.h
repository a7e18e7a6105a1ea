#pragma once

#include <emscripten/val.h>

#include <string>

// The few calls by which the window's parts make and dress their elements.

inline emscripten::val Create(const char *tag)
{
    return emscripten::val::global("document")
        .call<emscripten::val>("createElement", std::string(tag));
}

inline void SetStyle(emscripten::val &element, const char *property, const std::string &value)
{
    element["style"].call<void>("setProperty", std::string(property), value);
}

inline void SetAttribute(emscripten::val element, const char *name, const std::string &value)
{
    element.call<void>("setAttribute", std::string(name), value);
}

// A text of the event, or none where it has none: a keydown of Chromium's autofill has no key.
inline std::string TextOf(const emscripten::val &event, const char *property)
{
    const emscripten::val text = event[property];
    return text.isString() ? text.as<std::string>() : std::string();
}

// A key pressed with Ctrl, Alt or the Windows key is another command than the key alone.
inline bool WithModifier(const emscripten::val &keyEvent)
{
    return keyEvent["ctrlKey"].as<bool>() || keyEvent["altKey"].as<bool>() ||
           keyEvent["metaKey"].as<bool>();
}
