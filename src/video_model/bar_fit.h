#pragma once
// Where the transport bar's items go in a pane of a given width. The items keep their order
// and flow over at most a few lines; the first line keeps room at its right end for the
// view's own buttons, so that a view can always be closed. When the items do not fit, the
// least important one is dropped whole and the rest laid out again: a text is shown entire
// or not at all.

#include <optional>
#include <span>
#include <vector>

namespace vexo {

struct BarItem {
  float width = 0.0f;
  // Items of lower rank are dropped first.
  int keep_rank = 0;
};

struct BarSlot {
  int line = 0;
  float x = 0.0f;  // from the row's left edge
};

struct BarFit {
  std::vector<std::optional<BarSlot>> slots;  // one per item; none when dropped
  int lines = 1;
};

// `reserve` is the width kept at the right end of the first line, `gap` the space between
// two items of a line.
BarFit fit_bar(std::span<const BarItem> items, float row_width, float reserve, float gap,
               int max_lines);

}  // namespace vexo
