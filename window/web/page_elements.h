#pragma once

#include <emscripten/val.h>

#include <string>
#include <string_view>

// The few calls by which the window's parts make and dress their elements.

// An element's attributes in the order they are set, each "name=value" and a line break; the
// name style sets the whole inline style, as one declaration text. A name set again keeps its
// place, as in the page.
class Attributes {
public:
    Attributes &set(std::string_view name, std::string_view value);
    const std::string &text() const { return text_; }

private:
    std::string text_;
};

// A style's declarations, for Attributes' style.
class Style {
public:
    Style &set(std::string_view property, std::string_view value);
    const std::string &text() const { return text_; }

private:
    std::string text_;
};

// Makes an element of the tag with the attributes and appends it to the element that the CSS
// selector parent finds, in one call into the page, as making the window's forty elements one
// call per attribute took most of its start. text is the value of an <input> or <textarea>
// (a text area's caret then stands at its start) and the text of any other element. Throws
// std::runtime_error where the page refuses.
void AddElement(const std::string &parent, const char *tag, const Attributes &attributes,
                const std::string &text = {});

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
