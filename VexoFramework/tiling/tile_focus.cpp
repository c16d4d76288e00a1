/*
 * Works from the rectangles the latest layout left in `tree.rects`: pane tiles are paired with
 * them, and a pane without one is left out. Direction moves then compare rectangle centres alone,
 * so their answer is only as fresh as that layout.
 */
#include "VexoFramework/tiling/tile_focus.h"

#include <cmath>

#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo::fw {

std::optional<VisiblePane> visible_pane_rects(const TileTree& tree, TileId tile) {
  const PaneKey* key = tree.pane(tile);
  if (!key) return std::nullopt;
  const auto it = tree.rects.find(tile);
  if (it == tree.rects.end()) return std::nullopt;
  return VisiblePane{tile, *key, im_rect(it->second)};
}

std::vector<VisiblePane> visible_panes(const TileTree& tree) {
  std::vector<VisiblePane> out;
  for (TileId tile : pane_tiles(tree)) {
    if (auto v = visible_pane_rects(tree, tile)) out.push_back(*v);
  }
  return out;
}

std::optional<std::size_t> pane_toward(std::span<const VisiblePane> panes, std::size_t focused,
                                       FocusDirection direction) {
  if (focused >= panes.size()) return std::nullopt;
  const bool along_x = direction == FocusDirection::Right || direction == FocusDirection::Left;
  const float d = direction == FocusDirection::Right || direction == FocusDirection::Down ? 1 : -1;
  const ImVec2 from = panes[focused].rect.GetCenter();
  std::optional<std::size_t> best;
  float best_score = 0;
  for (std::size_t i = 0; i < panes.size(); ++i) {
    if (i == focused) continue;
    const ImVec2 c = panes[i].rect.GetCenter();
    const float ahead = d * (along_x ? c.x - from.x : c.y - from.y);
    // Distances opposite to the direction are negative and fall out here; the negated test also
    // drops a NaN centre.
    if (!(ahead > 1)) continue;
    // Moving right from centre (100, 100), a pane at (300, 100) scores 200, but one at (200, 260)
    // scores 100 + 80 = 180 and wins.
    const float score = ahead + 0.5f * std::abs(along_x ? c.y - from.y : c.x - from.x);
    if (!best || score < best_score) {
      best = i;
      best_score = score;
    }
  }
  return best;
}

void draw_focus_outline(ImDrawList* list, const ImRect& rect) {
  // Half the stroke's width, so the line stays within the pane's own rectangle.
  const float inset = pt(1);
  list->AddRect(rect.Min + ImVec2(inset, inset), rect.Max - ImVec2(inset, inset),
                widget_color(current_palette().accent), pt(4), ImDrawFlags_RoundCornersAll, pt(2));
}

}  // namespace vexo::fw
