/*
 * Rebuilds splits from flat rectangles by cutting the set of panes again and again. `build` tries
 * cuts across x first, then y, makes one child per run and recurses until a run holds a single
 * pane. A failure at any depth travels up and discards the whole tree, so the caller gets either
 * every pane or nothing.
 */
#include "VexoFramework/tiling/tile_rects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vexo::fw {

namespace {

// Panes are a little smaller than their tiles (title rows, gaps): edges this close meet.
constexpr float kEdgeSlack = 0.02f;

float lo(const PlacedPane& p, bool along_x) {
  return along_x ? p.rect[0] : p.rect[1];
}
float hi(const PlacedPane& p, bool along_x) {
  return along_x ? p.rect[0] + p.rect[2] : p.rect[1] + p.rect[3];
}

// The panes sorted along one axis and split into runs that no pane straddles.
std::vector<std::vector<PlacedPane>> runs_along(std::vector<PlacedPane> panes, bool along_x) {
  std::sort(panes.begin(), panes.end(), [&](const PlacedPane& a, const PlacedPane& b) {
    return lo(a, along_x) < lo(b, along_x);
  });
  std::vector<std::vector<PlacedPane>> runs;
  float reach = -1e9f;
  for (const PlacedPane& p : panes) {
    // A pane opens a new run when it starts no more than the slack before the furthest end so far.
    // After a pane ending at 0.5, one starting at 0.49 opens a run, while one at 0.4 joins the
    // current run.
    if (runs.empty() || lo(p, along_x) >= reach - kEdgeSlack) runs.emplace_back();
    runs.back().push_back(p);
    reach = std::max(reach, hi(p, along_x));
  }
  return runs;
}

std::optional<TileId> build(TileTree& tree, const std::vector<PlacedPane>& panes, int depth) {
  if (panes.empty() || depth > kMaxTileDepth) return std::nullopt;
  if (panes.size() == 1) return tree.insert(panes.front().key);
  for (const bool along_x : {true, false}) {
    const auto runs = runs_along(panes, along_x);
    if (runs.size() < 2) continue;
    float end = 0.0f;
    for (const PlacedPane& p : panes) end = std::max(end, hi(p, along_x));
    Container c{.kind = along_x ? ContainerKind::Horizontal : ContainerKind::Vertical};
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const auto child = build(tree, runs[i], depth + 1);
      if (!child) return std::nullopt;
      const float start = lo(runs[i].front(), along_x);
      // A share reaches to the next run's start, so a gap counts towards the run before it: starts
      // at 0 and 0.6 with an end at 1 give 0.6 and 0.4, even if the first pane ends at 0.58.
      const float next = i + 1 < runs.size() ? lo(runs[i + 1].front(), along_x) : end;
      c.children.push_back(*child);
      c.shares.push_back(std::max(next - start, 0.01f));
    }
    return tree.insert(std::move(c));
  }
  // Neither axis has a cut that clears all panes, as with overlaps or a pinwheel.
  return std::nullopt;
}

bool sane(const PlacedPane& p) {
  return std::all_of(p.rect.begin(), p.rect.end(), [](float v) { return std::isfinite(v); }) &&
         p.rect[2] > 0 && p.rect[3] > 0;
}

}  // namespace

std::optional<TileTree> tree_from_pane_rects(std::string id, std::span<const PlacedPane> panes) {
  if (panes.empty() || !std::all_of(panes.begin(), panes.end(), sane)) return std::nullopt;
  TileTree tree;
  tree.id = std::move(id);
  const auto root = build(tree, std::vector<PlacedPane>(panes.begin(), panes.end()), 0);
  if (!root) return std::nullopt;
  tree.root = root;
  return tree;
}

}  // namespace vexo::fw
