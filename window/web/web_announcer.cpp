#include "web_announcer.h"

#include "announcement.h"
#include "page_elements.h"

using emscripten::val;

void WebAnnouncer::appendTo(const std::string &parent)
{
    // A plain live region rather than role="status": Orca 48 lets through every text insertion
    // of a live section, but drops one of a status bar that comes within 0.1 s of another, as
    // the count does after the list's lines.
    AddElement(parent, "div",
               Attributes()
                   .set("id", "announcement")
                   .set("aria-live", "polite")
                   .set("aria-atomic", "true"));
    region_ = val::global("document").call<val>("getElementById", std::string("announcement"));
}

void WebAnnouncer::announce(const std::string &text)
{
    announced_ = Repeatable(text, announced_);
    if (announced_.empty())
        region_.call<void>("replaceChildren");
    else
        region_.call<void>("replaceChildren",
                           val::global("document").call<val>("createTextNode", announced_));
}
