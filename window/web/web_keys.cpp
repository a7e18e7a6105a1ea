#include "web_window.h"

#include "page_elements.h"
#include "rules.h"

using emscripten::val;

// Only the fields and the list hand Enter over: a focused button takes it as a press of its own.
// Keypad Enter has the same key.
bool WebWindow::pressOnEnter(const std::string &key)
{
    if (key != "Enter")
        return false;
    const val focused = document_["activeElement"];
    const layout::Control *control =
        focused.isNull() ? nullptr : rules::Named(focused["id"].as<std::string>());
    pressButton(static_cast<std::int16_t>(rules::PressedByEnter(control).index));
    return true;
}

// Handled, the key goes no further: its keypress would press the OK of the overflow dialog.
void WebWindow::OnFieldKeyDown(void *window, val &event)
{
    if (WithModifier(event))
        return;
    if (static_cast<WebWindow *>(window)->pressOnEnter(TextOf(event, "key")))
        event.call<void>("preventDefault");
}
