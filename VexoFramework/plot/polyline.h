#pragma once
// From plot points to screen polylines the draw list can take in one call each: the runs
// between non-finite points, clipped to a guard rectangle around the plot, with the points
// that share a pixel column folded to that column's first, lowest, highest and last point in
// their order (the stroke those points cover, entered and left where the line crosses into
// the neighbouring columns: at most four points per column) and the points within a
// fifth of a pixel of a straight stroke dropped, and the cutting of runs into dashes.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <span>
#include <vector>

#include "VexoFramework/plot/transform.h"

namespace vexo::fw::plot {

// Runs stored back to back; run k spans [ends[k-1], ends[k]) of `points` (ends[-1] = 0).
// Every run holds at least two points.
struct ScreenRuns {
  std::vector<ImVec2> points;
  std::vector<std::uint32_t> ends;

  void clear() {
    points.clear();
    ends.clear();
  }
  std::size_t run_count() const { return ends.size(); }
  std::span<const ImVec2> run(std::size_t k) const {
    const std::uint32_t begin = k == 0 ? 0 : ends[k - 1];
    return {points.data() + begin, ends[k] - begin};
  }
};

// Replaces `out` with the screen runs of the points under the transform. A point with a
// NaN or infinite coordinate ends the run before it; a segment leaving the guard is cut at
// its edge. The buffers are reused, so a warm caller allocates nothing.
void build_runs(std::span<const Point> points, const Transform& transform, const ImRect& guard,
                ScreenRuns& out);

// Replaces `out` with the dashes along every run of `in`: `dash` pixels drawn, `gap`
// pixels left out, the pattern starting afresh at each run.
void dash_runs(const ScreenRuns& in, float dash, float gap, ScreenRuns& out);

}  // namespace vexo::fw::plot
