#include "field_input.h"

#include "field_edit.h"
#include "rules.h"

#include <emscripten/bind.h>

#include <cstddef>
#include <stdexcept>
#include <string>

using emscripten::val;

namespace {

constexpr std::size_t FieldCapacity = 32767;

std::size_t TypingLimitOf(const val &field)
{
    const layout::Control *control = rules::Named(field["id"].as<std::string>());
    return control ? static_cast<std::size_t>(control->typingLimit) : 0;
}

std::u16string InsertedBy(const val &event)
{
    const val data = event["data"];
    if (data.isString())
        return data.as<std::u16string>();
    const val transfer = event["dataTransfer"];
    if (transfer.isNull() || transfer.isUndefined())
        return {};
    return transfer.call<std::u16string>("getData", std::string("text/plain"));
}

// Before the browser inserts anything, what the field keeps of it goes in instead, as an
// edit of its own that the user can undo like any other.
void OnBeforeInput(val event)
{
    const std::string type = event["inputType"].as<std::string>();
    // Deleting is never limited; a composition is held to the rule once it ends.
    if (type.rfind("insert", 0) != 0 || type == "insertCompositionText")
        return;
    const val field = event["target"];
    const std::u16string inserted = InsertedBy(event);
    const std::u16string kept =
        field_edit::Kept(WithinCapacity(field["value"]).as<std::u16string>(),
                         field["selectionStart"].as<std::size_t>(),
                         field["selectionEnd"].as<std::size_t>(), inserted, TypingLimitOf(field));
    if (kept == inserted)
        return;
    event.call<void>("preventDefault");
    if (kept.empty())
        return;
    // Chromium would fold this insertion into the typing before it, and one undo would take
    // both back: setting the selection ends that typing.
    field.call<void>("setSelectionRange", field["selectionStart"], field["selectionEnd"],
                     field["selectionDirection"]);
    val::global("document").call<bool>("execCommand", std::string("insertText"), false, kept);
}

// An input method's text cannot be refused while it is composed: once committed, it stands
// just before the caret, and only what the field keeps of it stays.
void OnCompositionEnd(val event)
{
    val field = event["target"];
    const std::u16string composed = event["data"].as<std::u16string>();
    std::u16string text = WithinCapacity(field["value"]).as<std::u16string>();
    const auto end = field["selectionEnd"].as<std::size_t>();
    if (end < composed.size() || end > text.size() ||
        text.compare(end - composed.size(), composed.size(), composed) != 0)
        return;
    const std::size_t start = end - composed.size();
    text.erase(start, composed.size());
    const std::u16string kept =
        field_edit::Kept(text, start, start, composed, TypingLimitOf(field));
    if (kept == composed)
        return;
    text.insert(start, kept);
    field.set("value", text);
    field.call<void>("setSelectionRange", start + kept.size(), start + kept.size());
}

// Called from the browser's event loop: nothing may be thrown into it. An edit that could not
// be worked out is refused.
template <void (*Handler)(val)> void Guarded(val event)
{
    try {
        Handler(event);
    } catch (...) {
        event.call<void>("preventDefault");
    }
}

} // namespace

EMSCRIPTEN_BINDINGS(field_input)
{
    emscripten::function("fieldBeforeInput", &Guarded<OnBeforeInput>);
    emscripten::function("fieldCompositionEnd", &Guarded<OnCompositionEnd>);
}

val WithinCapacity(val text)
{
    if (text["length"].as<std::size_t>() > FieldCapacity)
        throw std::length_error("a field holds at most " + std::to_string(FieldCapacity) +
                                " characters");
    return text;
}

void KeepWhatAFieldKeeps(val field)
{
    field.call<void>("addEventListener", std::string("beforeinput"),
                     val::module_property("fieldBeforeInput"));
    field.call<void>("addEventListener", std::string("compositionend"),
                     val::module_property("fieldCompositionEnd"));
}
