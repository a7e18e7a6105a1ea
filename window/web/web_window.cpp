#include "web_window.h"

#include "announcement.h"
#include "field_input.h"
#include "layout.h"
#include "page_elements.h"
#include "page_events.h"
#include "press.h"
#include "read_only_text.h"
#include "rules.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <stdexcept>
#include <string>
#include <string_view>

using emscripten::val;
using page_events::InThePage;
using page_events::Listen;

namespace {

constexpr int TwipsPerPixel = rules::TwipsPerStandardPixel;
constexpr std::string_view FontFallbacks = "\"Liberation Serif\", \"Tinos\", serif";
const std::string WindowSelector = "#window";

// Every length is a multiple of --px, which shrinks below one pixel when the page is narrower
// than the window, so that the whole window scales down uniformly.
std::string Length(int twips)
{
    return "calc(var(--px) * " + std::to_string(twips) + " / " + std::to_string(TwipsPerPixel) +
           ")";
}

std::string Colour(layout::Rgb rgb)
{
    return "rgb(" + std::to_string(rgb.red) + ", " + std::to_string(rgb.green) + ", " +
           std::to_string(rgb.blue) + ")";
}

// Whether the page's Intl takes the tag as a language: a kiosk whose system locale is C hands
// the page "C", and an empty or broken tag would make Intl throw on the whole list.
EM_JS(bool, IsLanguageTag, (const char *tag), {
    try {
        Intl.getCanonicalLocales(UTF8ToString(tag));
        return true;
    } catch (error) {
        return false;
    }
});

// The browser's languages that name a language.
val WellFormedLanguages(const val &languages)
{
    val wellFormed = val::array();
    if (!languages.as<bool>())
        return wellFormed;
    const int count = languages["length"].as<int>();
    for (int i = 0; i < count; ++i) {
        const val tag = languages[i];
        if (!tag.isString())
            continue;
        // No tag holds a NUL, which would end the text handed to Intl.
        const std::string text = tag.as<std::string>();
        if (text.find('\0') == std::string::npos && IsLanguageTag(text.c_str()))
            wellFormed.call<void>("push", tag);
    }
    return wellFormed;
}

// The list's lines, each in one call into the page: a press adds up to 69, and every call
// costs. Like the other functions written in the page's own language, they take only texts
// and numbers, and find the list by its id. Each returns whether the page refused the change.
EM_JS(int, EmptyList, (const char *listId, const char *emptyPartId), {
    try {
        const box = document.getElementById(UTF8ToString(listId));
        box.replaceChildren();
        box.removeAttribute("aria-activedescendant");
        box.setAttribute("aria-owns", UTF8ToString(emptyPartId));
        return 0;
    } catch (error) {
        return 1;
    }
});

// A line of the list box, numbered after the list's own id, not selected.
EM_JS(int, AppendLine, (const char *listId, int index, const char *text, std::size_t length), {
    try {
        const box = document.getElementById(UTF8ToString(listId));
        const line = document.createElement("div");
        line.setAttribute("role", "option");
        line.setAttribute("aria-selected", "false");
        line.id = box.id + "_" + index;
        line.textContent = UTF8ToString(text, length);
        box.append(line);
        if (index == 0)
            box.removeAttribute("aria-owns");
        return 0;
    } catch (error) {
        return 1;
    }
});

} // namespace

WebWindow::WebWindow()
{
    for (std::size_t index = 0; index < buttons_.size(); ++index)
        buttons_[index] = {this, static_cast<std::int16_t>(index)};
    document_.set("title", std::string(layout::MainWindow.caption));
    const std::string width = std::to_string(layout::MainWindow.clientWidth);
    Style style;
    style.set("--px", "min(1px, 100cqw * " + std::to_string(TwipsPerPixel) + " / " + width + ")")
        .set("width", Length(layout::MainWindow.clientWidth))
        .set("height", Length(layout::MainWindow.clientHeight))
        .set("background-color", Colour(layout::MainWindow.background))
        .set("font-family",
             "\"" + std::string(layout::WindowFont.face) + "\", " + std::string(FontFallbacks))
        .set("font-size", "calc(var(--px) * " + std::to_string(layout::WindowFont.pointSize) +
                              " * " + std::to_string(rules::StandardDpi) + " / " +
                              std::to_string(rules::PointsPerInch) + ")")
        .set("font-weight", std::to_string(layout::WindowFont.weight));
    window_["style"].set("cssText", style.text());

    // The page's order is the order of the tab key and of a screen reader. No two controls
    // overlap, so the order of drawing does not matter.
    for (const layout::Control *control : rules::ReadingOrder())
        createControl(*control);
    failureDialog_.appendTo(WindowSelector);
    announcer_.appendTo(WindowSelector);

    form_.Form_Load();
    document_.call<val>("getElementById", rules::Name(*layout::FocusOrder().front()))
        .call<void>("focus");
}

void WebWindow::createControl(const layout::Control &control)
{
    const std::string id = rules::Name(control);
    const std::string idSelector = "#" + id;
    Attributes attributes;
    Style style;
    const char *tag = "div";
    std::string text(control.text);

    switch (control.kind) {
    case layout::Kind::SingleLineText:
        tag = "input";
        attributes.set("type", "text").set("id", id);
        // Not maxlength: it cuts inside a character.
        if (control.readOnly)
            attributes.set("readonly", "");
        // What the user types is not remembered by the browser either.
        attributes.set("autocomplete", "off").set("spellcheck", "false");
        break;
    case layout::Kind::MultiLineText:
        tag = "textarea";
        // Setting the text leaves the caret, and so the view once focused, at its end: the
        // page puts it back at the start.
        text = rules::WithLineBreaks(control.text, "\n");
        if (control.readOnly)
            attributes.set("readonly", "");
        attributes.set("spellcheck", "false");
        style.set("overflow-y", control.verticalScrollBar ? "scroll" : "auto");
        // The style comes before the id here; set again below, it keeps its place.
        attributes.set("style", style.text());
        break;
    case layout::Kind::List:
        text.clear();
        createList(id, attributes);
        break;
    case layout::Kind::PushButton:
        tag = "button";
        attributes.set("type", "button");
        // Marked as a dialog marks its default button; the style moves the mark to a focused one.
        if (control.index == Torvane::CalculateButton)
            attributes.set("class", "default");
        break;
    case layout::Kind::Label:
        if (rules::IsTitle(control)) {
            tag = "h1";
        } else {
            tag = "label";
            attributes.set("for", rules::Name(*rules::FieldNamedBy(control)));
        }
        break;
    }

    style.set("left", Length(control.left))
        .set("top", Length(control.top))
        .set("width", Length(control.width))
        .set("height", Length(control.height))
        .set("text-align", control.centred ? "center" : "left");
    if (control.background)
        style.set("background-color", Colour(*control.background))
            .set("color", Colour(rules::TextOnFill));
    attributes.set("id", id);
    attributes.set("class", control.kind == layout::Kind::PushButton &&
                                    control.index == Torvane::CalculateButton
                                ? "default control"
                                : "control");
    attributes.set("style", style.text());
    // A label, a button's caption and a field's <label> say the others' names themselves.
    if (const std::string_view name = rules::AccessibleName(control);
        !rules::LabelOf(control) && name != control.text)
        attributes.set("aria-label", name);
    AddElement(WindowSelector, tag, attributes, text);

    switch (control.kind) {
    case layout::Kind::SingleLineText:
        text2_.at(control.index) = document_.call<val>("getElementById", id);
        KeepWhatAFieldKeeps(
            id, [this] { announcer_.announce(std::string(rules::RefusedInputAnnouncement)); });
        break;
    case layout::Kind::MultiLineText:
        if (control.readOnly)
            MoveCaretThrough(id);
        // A text area prints only what its box shows; on paper the statement is this copy, whole.
        AddElement(WindowSelector, "div", Attributes().set("class", "printed-statement"), text);
        break;
    case layout::Kind::List:
        list1_ = document_.call<val>("getElementById", id);
        listenToList();
        break;
    case layout::Kind::PushButton:
        Listen(id, "click", OnButtonClick, &buttons_.at(control.index));
        break;
    case layout::Kind::Label:
        break;
    }
    if (control.kind == layout::Kind::SingleLineText || control.kind == layout::Kind::MultiLineText)
        Listen(id, "keydown", OnFieldKeyDown, this);
}

void WebWindow::pressButton(std::int16_t index)
{
    const std::string_view failure = PressCommand1(form_, index);
    announcer_.announce(Announcement(form_, index, failure));
    if (failure.empty()) {
        // A screen reader entering the list reads its current line: the first one.
        selectLine(0, false);
        return;
    }
    failureDialog_.show(failure);
}

void WebWindow::OnButtonClick(void *button, val &)
{
    const auto *pressed = static_cast<Button *>(button);
    pressed->window->pressButton(pressed->index);
}

std::string WebWindow::Text(int text2Index) const
{
    val value = val::undefined();
    InThePage([&] { value = text2_.at(text2Index)["value"]; });
    // A press on a text no field holds fails as any other failed press does.
    return WithinCapacity(value).as<std::string>();
}

void WebWindow::SetText(int text2Index, const std::string &text)
{
    // Only what the user types, pastes, drops or composes is held to the typing limit.
    InThePage([&] { text2_.at(text2Index).set("value", text); });
}

void WebWindow::SetLocked(int text2Index, bool locked)
{
    InThePage([&] { text2_.at(text2Index).set("readOnly", locked); });
}

void WebWindow::Clear()
{
    if (EmptyList(listId_.c_str(), emptyListPartId_.c_str()))
        throw std::runtime_error("the page refused a change");
    lineCount_ = 0;
    selectedLine_ = -1;
}

void WebWindow::AddItem(const std::string &line)
{
    if (AppendLine(listId_.c_str(), lineCount_, line.data(), line.size()))
        throw std::runtime_error("the page refused a change");
    ++lineCount_;
}

std::string WebWindow::DecimalSeparator() const
{
    std::string separator;
    InThePage([&] { separator = askedSeparator(); });
    return separator;
}

std::string WebWindow::askedSeparator() const
{
    // The browser keeps one languages list until the user changes it; a number format costs a
    // tenth of a millisecond, twice in every press.
    const val languages = val::global("navigator")["languages"];
    if (languages.strictlyEquals(separatorLanguages_))
        return separator_;
    separatorLanguages_ = languages;
    separator_ = ".";
    // With no language left, the browser's own default would decide: the point stays.
    const val wellFormed = WellFormedLanguages(languages);
    if (wellFormed["length"].as<int>() == 0)
        return separator_;
    const val format = val::global("Intl")["NumberFormat"].new_(wellFormed);
    const val parts = format.call<val>("formatToParts", 1.5);
    const int count = parts["length"].as<int>();
    for (int i = 0; i < count; ++i)
        if (parts[i]["type"].as<std::string>() == "decimal")
            separator_ = parts[i]["value"].as<std::string>();
    return separator_;
}
