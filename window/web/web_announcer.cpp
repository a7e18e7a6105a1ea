#include "web_announcer.h"

#include "announcement.h"
#include "page_elements.h"

using emscripten::val;

WebAnnouncer::WebAnnouncer() : region_(Create("div"))
{
    region_.set("id", std::string("announcement"));
    SetAttribute(region_, "role", "status");
}

void WebAnnouncer::appendTo(val &parent) const
{
    parent.call<void>("append", region_);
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
