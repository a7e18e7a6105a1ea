#include "read_only_text.h"

#include "page_events.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <string>

using emscripten::val;

namespace {

// How a key moves the caret through a text area, as Selection.modify takes it; to the text's
// start or end, no granularity (Selection.modify would leave the text area).
struct CaretMove {
    const char *key;
    bool ctrl;
    const char *direction;
    const char *granularity;
};

constexpr CaretMove CaretMoves[] = {
    {"ArrowDown", false, "forward", "line"},
    {"ArrowUp", false, "backward", "line"},
    {"ArrowRight", false, "forward", "character"},
    {"ArrowLeft", false, "backward", "character"},
    {"ArrowRight", true, "forward", "word"},
    {"ArrowLeft", true, "backward", "word"},
    {"End", false, "forward", "lineboundary"},
    {"Home", false, "backward", "lineboundary"},
    {"End", true, "forward", ""},
    {"Home", true, "backward", ""},
};

// Once the key's own work is done: moves the caret (extending, the selection) of the text
// area of that id, unless the browser moved it itself, and never past the text's start or end.
EM_JS(void, MoveCaretUnlessMoved,
      (const char *areaId, bool extend, const char *direction, const char *granularity), {
          const area = document.getElementById(UTF8ToString(areaId));
          const forward = UTF8ToString(direction) == "forward";
          const by = UTF8ToString(granularity);
          const start = area.selectionStart;
          const end = area.selectionEnd;
          setTimeout(
              function() {
                  if (area.selectionStart != start || area.selectionEnd != end)
                      return;
                  const backward = area.selectionDirection == "backward";
                  const anchor = backward ? end : start;
                  const focus = backward ? start : end;
                  if (forward ? focus >= area.value.length : focus <= 0)
                      return;
                  const to = forward ? area.value.length : 0;
                  if (by) {
                      // Where the page's selection stands at the text area, as in Chromium, it
                      // moves through the text area's own; elsewhere it would move another.
                      const selection = getSelection();
                      const at = Array.prototype.indexOf.call(area.parentNode.childNodes, area);
                      if (selection.anchorNode != area.parentNode || selection.anchorOffset < at ||
                          selection.anchorOffset > at + 1)
                          return;
                      selection.modify(extend ? "extend" : "move", forward ? "forward" : "backward",
                                       by);
                      // Past the first or last line the move leaves the text area, whose own
                      // selection then falls back to its start: to the text's start or end
                      // instead, as in a text area one may edit.
                      const left = area.selectionStart == 0 && area.selectionEnd == 0 &&
                                   (start != 0 || end != 0);
                      if (!left || !(forward || extend))
                          return;
                  }
                  const from = extend ? anchor : to;
                  area.setSelectionRange(Math.min(from, to), Math.max(from, to),
                                         to < from ? "backward" : "forward");
              },
              0);
      });

void OnKeyDown(void *, val &event)
{
    if (event["altKey"].as<bool>() || event["metaKey"].as<bool>())
        return;
    const std::string key = event["key"].as<std::string>();
    const bool ctrl = event["ctrlKey"].as<bool>();
    for (const CaretMove &move : CaretMoves)
        if (key == move.key && ctrl == move.ctrl) {
            MoveCaretUnlessMoved(event["target"]["id"].as<std::string>().c_str(),
                                 event["shiftKey"].as<bool>(), move.direction, move.granularity);
            return;
        }
}

} // namespace

void MoveCaretThrough(const std::string &readOnlyArea)
{
    page_events::Listen(readOnlyArea, "keydown", OnKeyDown, nullptr);
}
