/*
 * Turns a tile tree into pixel rectangles, and pointer positions back into share changes and drop
 * targets. `layout_tiles` walks down from the root, fills `tree.rects` and returns the panes, tab
 * bars and separators it met. The drag, drop and preview functions read those results, so they
 * need a layout made from the tree as it now stands. Laying out also writes to the tree: share
 * lists are brought to the length of what they divide, which is what lets a separator's index name
 * two neighbouring entries.
 */
#include "VexoFramework/tiling/tile_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexo::fw {
namespace {

// Layout and dragging both read shares through this, so a bad entry weighs the same in each. It
// also keeps the sum that `split_sizes` divides by above zero.
float sane_share(float s) {
  return std::isfinite(s) && s > 0 ? s : 1.0f;
}

// Starts and ends of cells along one axis. Boundaries fall on whole pixels (the last on the
// area's edge) so the gaps stay crisp and match the child windows ImGui places on whole
// pixels.
struct Cells {
  std::vector<float> start, end;
};

// `exact` stays unrounded, so rounding errors do not add up along the row. Three equal cells from
// 0 to 100 with gap 1 are 32.67 long each and come out as 0-33, 34-66 and 67-100.
Cells cells(float from, float to, const std::vector<float>& sizes, float gap) {
  Cells c;
  float exact = from;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    c.start.push_back(i == 0 ? from : std::round(exact));
    exact += sizes[i];
    c.end.push_back(i + 1 == sizes.size() ? to : std::round(exact));
    exact += gap;
  }
  return c;
}

struct Layouter {
  TileTree& tree;
  const TileMetrics& m;
  const std::function<float(TileId)>& tab_width;
  TileLayout out;

  void tile(TileId id, ImRect rect, int depth) {
    Tile* t = tree.find(id);
    // A missing tile gets no rectangle and its place stays blank. The depth limit also ends the
    // descent should containers refer to each other in a loop.
    if (!t || depth > kMaxTileDepth) return;
    tree.rects[id] = tile_rect(rect);
    if (std::holds_alternative<PaneKey>(*t)) {
      out.panes.push_back(id);
      return;
    }
    Container& c = std::get<Container>(*t);
    switch (c.kind) {
      case ContainerKind::Tabs:
        tabs(id, c, rect, depth);
        break;
      case ContainerKind::Horizontal:
      case ContainerKind::Vertical:
        linear(id, c, rect, depth);
        break;
      case ContainerKind::Grid:
        grid(id, c, rect, depth);
        break;
    }
  }

  void tabs(TileId id, const Container& c, ImRect rect, int depth) {
    // In a group shorter than its bar, the bar takes all the height and the shown tile is left
    // with a rectangle of no height.
    const float bar_h = std::min(m.tab_bar_height, rect.GetHeight());
    TabBarLayout bar{id, ImRect(rect.Min, {rect.Max.x, rect.Min.y + bar_h}), {}};
    std::vector<float> widths;
    float total = 0;
    for (TileId child : c.children) {
      // Without a width function, or with a negative, infinite or NaN width, the tab still gets an
      // entry, but of zero width.
      const float w = std::max(0.0f, tab_width ? tab_width(child) : 0.0f);
      widths.push_back(std::isfinite(w) ? w : 0.0f);
      total += widths.back();
    }
    // Tabs of 200, 100 and 100 in a bar of 300 are scaled by 0.75 to 150, 75 and 75. Tabs that fit
    // keep their widths and leave the rest of the bar empty.
    const float squeeze = total > bar.bar.GetWidth() && total > 0 ? bar.bar.GetWidth() / total : 1;
    float x = rect.Min.x;
    for (std::size_t i = 0; i < c.children.size(); ++i) {
      const float w = widths[i] * squeeze;
      bar.tabs.push_back({c.children[i], ImRect({x, bar.bar.Min.y}, {x + w, bar.bar.Max.y})});
      x += w;
    }
    out.tab_bars.push_back(std::move(bar));
    // Only this child is visited, so the other tabs and all below them get no rectangle. An empty
    // group yields 0 and stops at its bar.
    if (const TileId shown = shown_child(c)) {
      tile(shown, ImRect({rect.Min.x, rect.Min.y + bar_h}, rect.Max), depth + 1);
    }
  }

  void linear(TileId id, Container& c, ImRect rect, int depth) {
    const bool along_x = c.kind == ContainerKind::Horizontal;
    // Must come before the sizes are computed: a child without a share gets 1 and surplus shares
    // are dropped, so `span` has one cell per child.
    c.shares.resize(c.children.size(), 1.0f);
    const float from = along_x ? rect.Min.x : rect.Min.y;
    const float to = along_x ? rect.Max.x : rect.Max.y;
    const Cells span = cells(from, to, split_sizes(c.shares, to - from, m.gap), m.gap);
    const auto band = [&](float a, float b) {
      return along_x ? ImRect({a, rect.Min.y}, {b, rect.Max.y})
                     : ImRect({rect.Min.x, a}, {rect.Max.x, b});
    };
    for (std::size_t i = 0; i < c.children.size(); ++i) {
      if (i > 0) {
        out.separators.push_back({id, ShareSet::Children, i - 1, along_x,
                                  band(span.end[i - 1], span.start[i]), span.start[i - 1],
                                  span.end[i]});
      }
      tile(c.children[i], band(span.start[i], span.end[i]), depth + 1);
    }
  }

  void grid(TileId id, Container& c, ImRect rect, int depth) {
    const std::size_t n = c.children.size();
    if (n == 0) return;
    const std::size_t cols = grid_columns(n, rect.GetSize(), m.gap);
    const std::size_t rows = (n + cols - 1) / cols;
    // Shares for another number of columns cannot be matched to these, so they start equal again.
    // Rows are checked on their own: five tiles going from 3 to 4 columns still make 2 rows, and
    // the row shares survive.
    if (c.column_shares.size() != cols) c.column_shares.assign(cols, 1.0f);
    if (c.row_shares.size() != rows) c.row_shares.assign(rows, 1.0f);
    const std::vector<float> widths = split_sizes(c.column_shares, rect.GetWidth(), m.gap);
    const std::vector<float> heights = split_sizes(c.row_shares, rect.GetHeight(), m.gap);
    const Cells x = cells(rect.Min.x, rect.Max.x, widths, m.gap);
    const Cells y = cells(rect.Min.y, rect.Max.y, heights, m.gap);
    // A last row short of tiles would leave empty cells: its last tile takes the rest of the
    // row, and the column boundaries it covers stop above it.
    const std::size_t last_row_tiles = n - (rows - 1) * cols;
    // With 5 tiles in 3 columns the last row holds 2: the first boundary runs the full height,
    // while the second ends at the bottom of the first row, because tile 5 spans columns 2 and 3.
    for (std::size_t i = 1; i < cols; ++i) {
      const float bottom = i < last_row_tiles || rows == 1 ? rect.Max.y : y.end[rows - 2];
      out.separators.push_back({id, ShareSet::Columns, i - 1, true,
                                ImRect({x.end[i - 1], rect.Min.y}, {x.start[i], bottom}),
                                x.start[i - 1], x.end[i]});
    }
    for (std::size_t i = 1; i < rows; ++i) {
      out.separators.push_back({id, ShareSet::Rows, i - 1, false,
                                ImRect({rect.Min.x, y.end[i - 1]}, {rect.Max.x, y.start[i]}),
                                y.start[i - 1], y.end[i]});
    }
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t col = k % cols, row = k / cols;
      const float right = k + 1 == n ? x.end[cols - 1] : x.end[col];
      tile(c.children[k], ImRect({x.start[col], y.start[row]}, {right, y.end[row]}), depth + 1);
    }
  }
};

// Looks the container up by id, so a separator kept from an earlier layout gives null once its
// container is gone.
std::vector<float>* share_list(TileTree& tree, const SeparatorLayout& s) {
  Container* c = tree.container(s.container);
  if (!c) return nullptr;
  switch (s.set) {
    case ShareSet::Children:
      return &c->shares;
    case ShareSet::Columns:
      return &c->column_shares;
    case ShareSet::Rows:
      return &c->row_shares;
  }
  return nullptr;
}

}  // namespace

TileLayout layout_tiles(TileTree& tree, ImRect area, const TileMetrics& metrics,
                        const std::function<float(TileId)>& tab_width) {
  // Without this, tiles no longer shown would keep old rectangles and still count as visible.
  tree.rects.clear();
  Layouter l{tree, metrics, tab_width, {}};
  if (tree.root) l.tile(*tree.root, area, 0);
  return std::move(l.out);
}

std::size_t grid_columns(std::size_t count, ImVec2 size, float gap) {
  if (count <= 1) return 1;
  constexpr double kIdealAspect = 4.0 / 3.0;
  std::size_t best = 0;
  double best_loss = std::numeric_limits<double>::infinity();
  for (std::size_t cols = 1; cols <= count; ++cols) {
    const std::size_t rows = (count + cols - 1) / cols;
    const double w = (size.x - gap * static_cast<double>(cols - 1)) / static_cast<double>(cols);
    const double h = (size.y - gap * static_cast<double>(rows - 1)) / static_cast<double>(rows);
    if (!(w > 0) || !(h > 0)) continue;
    // The logarithm makes twice too wide as bad as twice too tall. Six tiles in 1200 by 600 with
    // no gap get 3 columns: cells of 400 by 300 are exactly 4:3, a loss of 0.
    const double loss = std::abs(std::log(w / h / kIdealAspect));
    if (loss < best_loss) {
      best_loss = loss;
      best = cols;
    }
  }
  if (best == 0) {  // no room at all: a near-square grid
    best = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
  }
  return best;
}

std::vector<float> split_sizes(std::span<const float> shares, float total, float gap) {
  std::vector<float> sizes(shares.size(), 0.0f);
  if (shares.empty()) return sizes;
  // Gaps are taken off first: shares 2, 1, 1 in 402 pixels with gap 1 divide 400 into 200, 100 and
  // 100. When the gaps alone exceed the total, every size is 0.
  const float available = std::max(0.0f, total - gap * static_cast<float>(shares.size() - 1));
  float sum = 0;
  for (float s : shares) sum += sane_share(s);
  for (std::size_t i = 0; i < shares.size(); ++i) {
    sizes[i] = available * sane_share(shares[i]) / sum;
  }
  return sizes;
}

bool drag_separator(TileTree& tree, const SeparatorLayout& s, float boundary, float min_size) {
  std::vector<float>* shares = share_list(tree, s);
  // The index is checked against the list as it is now, since the list may have shrunk after the
  // layout that made the separator.
  if (!shares || s.index + 1 >= shares->size()) return false;
  const float gap = s.along_x ? s.gap.GetWidth() : s.gap.GetHeight();
  const float both = s.span_end - s.span_start - gap;
  // The room check also guarantees that the clamp below gets a lower bound no greater than its
  // upper one; written negated, it refuses NaN too.
  if (!std::isfinite(boundary) || !(both >= 2 * min_size)) return false;
  const float first = std::clamp(boundary - s.span_start, min_size, both - min_size);
  float& a = (*shares)[s.index];
  float& b = (*shares)[s.index + 1];
  // The pair's sum is kept, so the other tiles of the container do not change size. With shares 1
  // and 1 over a span of 0 to 201 with gap 1, a boundary at 150 gives 2 * 150 / 200 = 1.5 and 0.5.
  const float sum = sane_share(a) + sane_share(b);
  const float new_a = sum * first / both;
  const float new_b = sum - new_a;
  if (new_a == a && new_b == b) return false;
  a = new_a;
  b = new_b;
  return true;
}

DropZone zone_in_rect(const ImRect& rect, ImVec2 p) {
  // At least 1, so an empty rectangle does not divide by zero.
  const float w = std::max(rect.GetWidth(), 1.0f), h = std::max(rect.GetHeight(), 1.0f);
  const float u = (p.x - rect.Min.x) / w, v = (p.y - rect.Min.y) / h;
  // Distances are fractions of the rectangle, not pixels. In a 400 by 200 box the point (60, 40)
  // is nearer the top in pixels, yet 0.15 against 0.2 makes it Left. On a tie the earlier entry
  // wins.
  const float edges[4] = {u, 1 - u, v, 1 - v};
  const DropZone zones[4] = {DropZone::Left, DropZone::Right, DropZone::Top, DropZone::Bottom};
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < 4; ++i) {
    if (edges[i] < edges[nearest]) nearest = i;
  }
  return edges[nearest] < 0.25f ? zones[nearest] : DropZone::Center;
}

std::optional<DropTarget> drop_target_at(const TileTree& tree, const TileLayout& layout,
                                         ImVec2 point) {
  for (const TabBarLayout& bar : layout.tab_bars) {
    if (!bar.bar.Contains(point)) continue;
    std::size_t index = 0;
    for (const TabLayout& tab : bar.tabs) {
      // Counts the tabs whose middle is left of the pointer: with tabs at 0-100 and 100-200, x =
      // 120 gives place 1 and x = 180 gives place 2, after the last.
      if (tab.rect.GetCenter().x < point.x) ++index;
    }
    return DropTarget{bar.group, DropZone::TabBar, index};
  }
  for (TileId pane : layout.panes) {
    const auto it = tree.rects.find(pane);
    if (it == tree.rects.end() || !im_rect(it->second).Contains(point)) continue;
    // For a pane directly in a tab group the group's whole box is the target, bar included, so an
    // edge drop splits beside the group rather than inside it.
    TileId box = pane;
    if (const auto up = parent_of(tree, pane)) {
      if (tree.container(up->parent)->kind == ContainerKind::Tabs) box = up->parent;
    }
    const auto box_rect = tree.rects.find(box);
    if (box_rect == tree.rects.end()) return std::nullopt;
    return DropTarget{box, zone_in_rect(im_rect(box_rect->second), point), 0};
  }
  // Points in the gaps between tiles or outside the area end up here.
  return std::nullopt;
}

ImRect drop_preview_rect(const TileTree& tree, const TileLayout& layout, const DropTarget& t) {
  if (t.zone == DropZone::TabBar) {
    for (const TabBarLayout& bar : layout.tab_bars) {
      if (bar.group != t.tile) continue;
      float x = bar.bar.Min.x;
      // The mark sits at the left edge of the tab now at that place; a place past the end uses the
      // last tab's right edge, and an empty bar its own left edge.
      if (t.index < bar.tabs.size()) {
        x = bar.tabs[t.index].rect.Min.x;
      } else if (!bar.tabs.empty()) {
        x = bar.tabs.back().rect.Max.x;
      }
      return ImRect({x - 1.5f, bar.bar.Min.y}, {x + 1.5f, bar.bar.Max.y});
    }
    return {};
  }
  const auto it = tree.rects.find(t.tile);
  if (it == tree.rects.end()) return {};
  ImRect r = im_rect(it->second);
  const ImVec2 c = r.GetCenter();
  switch (t.zone) {
    case DropZone::Left:
      r.Max.x = c.x;
      break;
    case DropZone::Right:
      r.Min.x = c.x;
      break;
    case DropZone::Top:
      r.Max.y = c.y;
      break;
    case DropZone::Bottom:
      r.Min.y = c.y;
      break;
    default:
      break;
  }
  return r;
}

}  // namespace vexo::fw
