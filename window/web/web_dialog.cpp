#include "web_dialog.h"

#include "layout.h"
#include "page_elements.h"
#include "page_events.h"
#include "rules.h"

#include <string>

using emscripten::val;

void FailureDialog::appendTo(const std::string &parent)
{
    // A message box: screen readers say its message as it opens, with the focused button.
    AddElement(parent, "dialog",
               Attributes()
                   .set("id", "failure")
                   .set("role", "alertdialog")
                   .set("aria-labelledby", "failure-caption")
                   .set("aria-describedby", "failure-message"));
    AddElement("#failure", "h2", Attributes().set("id", "failure-caption"),
               std::string(layout::MainWindow.caption));
    AddElement("#failure", "p", Attributes().set("id", "failure-message"));
    // A dialog form closes the dialog without script; the dialog gives the focus back.
    AddElement("#failure", "form", Attributes().set("method", "dialog"));
    // Firefox's Orca enters the dialog at its caption and says no more of the dialog when the
    // button takes the focus: the button tells the message too.
    AddElement("#failure > form", "button", Attributes().set("aria-describedby", "failure-message"),
               std::string(rules::MessageButtonText));
    const val document = val::global("document");
    dialog_ = document.call<val>("getElementById", std::string("failure"));
    message_ = document.call<val>("getElementById", std::string("failure-message"));
    page_events::Listen("", "keydown", OnKeyDown, this);
    page_events::Listen("failure", "close", OnClose, nullptr);
}

// Enter anywhere in the open box presses its OK, its only button, as in a desktop message box.
// Orca 48 puts its caret on the caption of an alert that opens, which in Chromium takes the
// focus off the button, and Enter must still close the box there. The key a field has handled
// (the press that opened the box) is not the box's.
void FailureDialog::OnKeyDown(void *dialog, val &event)
{
    if (TextOf(event, "key") != "Enter" || WithModifier(event) ||
        event["defaultPrevented"].as<bool>())
        return;
    val &box = static_cast<FailureDialog *>(dialog)->dialog_;
    if (!box["open"].as<bool>())
        return;
    event.call<void>("preventDefault");
    box.call<void>("close");
}

// The closed box gives the focus back to where it was opened from, but Chromium leaves the
// page's selection where a screen reader's caret last stood in the box, and a field given the
// focus back so takes no keys: the field's own selection is set again.
void FailureDialog::OnClose(void *, val &)
{
    const val focused = val::global("document")["activeElement"];
    if (focused.isNull() || !focused["selectionStart"].isNumber())
        return;
    focused.call<void>("setSelectionRange", focused["selectionStart"], focused["selectionEnd"],
                       focused["selectionDirection"]);
}

void FailureDialog::show(std::string_view failure)
{
    message_.set("textContent", std::string(failure));
    dialog_.call<void>("showModal");
}
