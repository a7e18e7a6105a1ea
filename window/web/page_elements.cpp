/*
 * Builds a page element from strings gathered in C++, with one call into JavaScript. Attributes
 * and Style each append to a text of their own; AddElement passes the attribute text on, and the
 * script splits it again, so both sides must agree on the separators.
 */
#include "page_elements.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstddef>
#include <stdexcept>

namespace {

// Returns whether the page refused the element.
EM_JS(int, AddToPage,
      (const char *parent, const char *tag, const char *attributes, const char *text,
       std::size_t length),
      {
          try {
              const element = document.createElement(UTF8ToString(tag));
              for (const entry of UTF8ToString(attributes).split("\n")) {
                  // The last entry also ends in a line break, so the split leaves an empty piece:
                  // "id=a\n" gives "id=a" and "".
                  if (!entry)
                      continue;
                  // Split at the first =, so a value may hold more of them but a name may not.
                  const at = entry.indexOf("=");
                  const name = entry.slice(0, at);
                  const value = entry.slice(at + 1);
                  // A content security policy against inline styles blocks setAttribute here, but
                  // not cssText.
                  if (name == "style")
                      element.style.cssText = value;
                  else
                      element.setAttribute(name, value);
              }
              const content = UTF8ToString(text, length);
              if (element.tagName == "INPUT") {
                  element.value = content;
              } else if (element.tagName == "TEXTAREA") {
                  element.value = content;
                  // Setting the value moves the caret to the end.
                  element.setSelectionRange(0, 0);
              } else if (content) {
                  element.textContent = content;
              }
              // Attached last, so an earlier failure leaves the page unchanged; a selector that
              // matches nothing throws too, and AddElement turns the 1 into an exception.
              document.querySelector(UTF8ToString(parent)).append(element);
              return 0;
          } catch (error) {
              return 1;
          }
      });

void Append(std::string &text, std::string_view name, std::string_view separator,
            std::string_view value, std::string_view end)
{
    // No name or value of the window holds a line break, which would end its entry.
    if (name.find('\n') != std::string_view::npos || value.find('\n') != std::string_view::npos)
        throw std::invalid_argument("a line break in an attribute");
    text.append(name).append(separator).append(value).append(end);
}

} // namespace

Attributes &Attributes::set(std::string_view name, std::string_view value)
{
    Append(text_, name, "=", value, "\n");
    return *this;
}

Style &Style::set(std::string_view property, std::string_view value)
{
    Append(text_, property, ": ", value, "; ");
    return *this;
}

void AddElement(const std::string &parent, const char *tag, const Attributes &attributes,
                const std::string &text)
{
    if (AddToPage(parent.c_str(), tag, attributes.text().c_str(), text.data(), text.size()))
        throw std::runtime_error("the page refused a change");
}
