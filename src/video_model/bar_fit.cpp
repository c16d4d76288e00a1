#include "video_model/bar_fit.h"

#include <cstddef>

namespace vexo {
namespace {

// The kept items flowed in order, or none when they need more lines than allowed.
std::optional<BarFit> flow(std::span<const BarItem> items, const std::vector<bool>& kept,
                           float row_width, float reserve, float gap, int max_lines) {
  BarFit fit;
  fit.slots.resize(items.size());
  int line = 0;
  float x = 0.0f;
  bool line_empty = true;
  const auto capacity = [&](int l) { return l == 0 ? row_width - reserve - gap : row_width; };
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!kept[i]) continue;
    const float w = items[i].width;
    float at = line_empty ? 0.0f : x + gap;
    if (at + w > capacity(line)) {
      if (line_empty) return std::nullopt;  // wider than its whole line
      ++line;
      at = 0.0f;
      if (line >= max_lines || w > capacity(line)) return std::nullopt;
    }
    fit.slots[i] = BarSlot{line, at};
    x = at + w;
    line_empty = false;
  }
  fit.lines = line + 1;
  return fit;
}

}  // namespace

BarFit fit_bar(std::span<const BarItem> items, float row_width, float reserve, float gap,
               int max_lines) {
  std::vector<bool> kept(items.size(), true);
  for (;;) {
    if (std::optional<BarFit> fit = flow(items, kept, row_width, reserve, gap, max_lines)) {
      return *fit;
    }
    // Drop the least important item still kept (the later one among equals).
    std::optional<std::size_t> least;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (kept[i] && (!least || items[i].keep_rank <= items[*least].keep_rank)) least = i;
    }
    if (!least) return BarFit{std::vector<std::optional<BarSlot>>(items.size()), 1};
    kept[*least] = false;
  }
}

}  // namespace vexo
