#include "field_input.h"

#include "field_edit.h"
#include "rules.h"

#include <emscripten/bind.h>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstddef>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

using emscripten::val;

// The short beep of Windows' own edit control at its limit, where the browser can play one: a
// tenth of a second of a quiet tone. A page that may play no sound stays silent.
EM_JS(void, Beep, (), {
    try {
        const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
        if (!Context)
            return;
        Module.beepContext = Module.beepContext || new Context();
        const context = Module.beepContext;
        const tone = context.createOscillator();
        const volume = context.createGain();
        tone.frequency.value = 800;
        volume.gain.value = 0.1;
        tone.connect(volume).connect(context.destination);
        tone.start();
        tone.stop(context.currentTime + 0.1);
    } catch (error) {
    }
});

namespace {

constexpr std::size_t FieldCapacity = 32767;

std::size_t TypingLimitOf(const val &field)
{
    const layout::Control *control = rules::Named(field["id"].as<std::string>());
    return control ? static_cast<std::size_t>(control->typingLimit) : 0;
}

// What the page tells when a field refuses, and whether it has told it since the field changed.
struct Refusals {
    std::function<void()> tell;
    field_edit::RefusalNotice notice;
};
std::map<std::string, Refusals> &RefusalsOf()
{
    static std::map<std::string, Refusals> fields;
    return fields;
}

void TellRefusal(const val &field)
{
    const auto found = RefusalsOf().find(field["id"].as<std::string>());
    if (found == RefusalsOf().end() || !found->second.notice.Refused())
        return;
    Beep();
    if (found->second.tell)
        found->second.tell();
}

// A string of the page cut to the units the field rule reads, before it is copied into the
// module.
std::u16string Prefix(const val &text)
{
    return text.call<val>("substring", 0, field_edit::InsertionPrefix).as<std::u16string>();
}

struct Inserted {
    std::u16string prefix;
    bool whole = true; // the prefix is all of it
};

Inserted InsertedBy(const val &event)
{
    val data = event["data"];
    if (!data.isString()) {
        const val transfer = event["dataTransfer"];
        if (transfer.isNull() || transfer.isUndefined())
            return {};
        data = transfer.call<val>("getData", std::string("text/plain"));
    }
    return {Prefix(data), data["length"].as<std::size_t>() <= field_edit::InsertionPrefix};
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
    const Inserted inserted = InsertedBy(event);
    const field_edit::Insertion insertion = field_edit::Insert(
        WithinCapacity(field["value"]).as<std::u16string>(),
        field["selectionStart"].as<std::size_t>(), field["selectionEnd"].as<std::size_t>(),
        inserted.prefix, TypingLimitOf(field));
    if (insertion.kept == inserted.prefix && inserted.whole)
        return;
    event.call<void>("preventDefault");
    if (!insertion.kept.empty()) {
        // Chromium would fold this insertion into the typing before it, and one undo would take
        // both back: setting the selection ends that typing.
        field.call<void>("setSelectionRange", field["selectionStart"], field["selectionEnd"],
                         field["selectionDirection"]);
        val::global("document")
            .call<bool>("execCommand", std::string("insertText"), false, insertion.kept);
    }
    if (insertion.refused)
        TellRefusal(field);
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
    const field_edit::Insertion insertion =
        field_edit::Insert(text, start, start, composed, TypingLimitOf(field));
    if (insertion.kept == composed)
        return;
    text.insert(start, insertion.kept);
    field.set("value", text);
    const std::size_t caret = start + insertion.kept.size();
    field.call<void>("setSelectionRange", caret, caret);
    if (insertion.refused)
        TellRefusal(field);
}

// A change of the field's text by the user, or the focus coming to it: its next refusal is
// told.
void OnChange(val event)
{
    const auto found = RefusalsOf().find(event["target"]["id"].as<std::string>());
    if (found != RefusalsOf().end())
        found->second.notice.Changed();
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

// The field's listeners in one call into the page. Returns whether the page refused them.
EM_JS(int, ListenToField, (const char *id), {
    try {
        const field = document.getElementById(UTF8ToString(id));
        for (const change of["input", "focus"])
            field.addEventListener(change, Module.fieldChanged);
        field.addEventListener("beforeinput", Module.fieldBeforeInput);
        field.addEventListener("compositionend", Module.fieldCompositionEnd);
        return 0;
    } catch (error) {
        return 1;
    }
});

} // namespace

EMSCRIPTEN_BINDINGS(field_input)
{
    emscripten::function("fieldBeforeInput", &Guarded<OnBeforeInput>);
    emscripten::function("fieldCompositionEnd", &Guarded<OnCompositionEnd>);
    emscripten::function("fieldChanged", &Guarded<OnChange>);
}

val WithinCapacity(val text)
{
    if (text["length"].as<std::size_t>() > FieldCapacity)
        throw std::length_error("a field holds at most " + std::to_string(FieldCapacity) +
                                " characters");
    return text;
}

void KeepWhatAFieldKeeps(const std::string &field, std::function<void()> tellRefusal)
{
    RefusalsOf()[field].tell = std::move(tellRefusal);
    if (ListenToField(field.c_str()))
        throw std::runtime_error("the page refused a change");
}
