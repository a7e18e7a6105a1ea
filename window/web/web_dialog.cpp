#include "web_dialog.h"

#include "layout.h"
#include "page_elements.h"
#include "rules.h"

#include <string>

using emscripten::val;

void FailureDialog::appendTo(const std::string &parent) const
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
}

void FailureDialog::show(std::string_view failure)
{
    const val document = val::global("document");
    document.call<val>("getElementById", std::string("failure-message"))
        .set("textContent", std::string(failure));
    document.call<val>("getElementById", std::string("failure")).call<void>("showModal");
}
