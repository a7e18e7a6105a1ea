#include "web_dialog.h"

#include "layout.h"
#include "page_elements.h"
#include "rules.h"

#include <string>

using emscripten::val;

FailureDialog::FailureDialog() : dialog_(Create("dialog")), message_(val::undefined())
{
    dialog_.set("id", std::string("failure"));
    // A message box: screen readers say its message as it opens, with the focused button.
    SetAttribute(dialog_, "role", "alertdialog");
    SetAttribute(dialog_, "aria-labelledby", "failure-caption");
    SetAttribute(dialog_, "aria-describedby", "failure-message");

    val caption = Create("h2");
    caption.set("id", std::string("failure-caption"));
    caption.set("textContent", std::string(layout::MainWindow.caption));
    message_ = Create("p");
    message_.set("id", std::string("failure-message"));
    // A dialog form closes the dialog without script; the dialog gives the focus back.
    val form = Create("form");
    form.set("method", std::string("dialog"));
    val ok = Create("button");
    ok.set("textContent", std::string(rules::MessageButtonText));
    // Firefox's Orca enters the dialog at its caption and says no more of the dialog when the
    // button takes the focus: the button tells the message too.
    SetAttribute(ok, "aria-describedby", "failure-message");
    form.call<void>("append", ok);

    dialog_.call<void>("append", caption, message_, form);
}

void FailureDialog::appendTo(val &parent) const
{
    parent.call<void>("append", dialog_);
}

void FailureDialog::show(std::string_view failure)
{
    message_.set("textContent", std::string(failure));
    dialog_.call<void>("showModal");
}
