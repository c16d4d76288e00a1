#pragma once
// What one Graph frame of the X/Y view knows once its curves are prepared: the window and
// session, the area, the bands and ranges, the cursor sample and, after the plot, its response.
// Built by xy_plot and handed to the painting and navigation steps.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/plot/plot.h"
#include "base/staged_copy.h"
#include "data/dataset.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/xy/xy_model.h"
#include "plot_view/xy/xy_graph_points.h"

namespace vexo {

// An id of the current ImGui window's scope salted with the plot window's id. The Graph and
// grid modes open their plot with xy_salted_id("xy_plot", id): one view per window, whatever
// its mode.
inline ImGuiID xy_salted_id(const char* name, std::uint64_t window_id) {
  ImGui::PushID(name);
  const ImGuiID id = ImGui::GetCurrentWindow()->GetID(static_cast<int>(window_id));
  ImGui::PopID();
  return id;
}

struct XyFrame {
  PlotWindow& w;
  const Dataset& data;
  double cursor;               // the context's: hovering a sample asks for another (`moved_cursor`)
  CopyBudget& copies;          // of the frame, for the pairs copied to the workers
  const fw::Palette& palette;  // the frame's
  ImRect body;                 // the whole area of the view
  float margin = 58.0f;        // width of the axis column
  std::vector<XyBand> bands;
  XRange x_range;
  std::span<const double> x_series;
  std::optional<std::size_t> cursor_index;
  std::optional<double> moved_cursor;  // the view's request: the time it moved the cursor to
  std::string x_label;
  fw::plot::PlotResponse r;

  const PlotCurve& x_curve() const { return w.xy_x_curves.front(); }
  std::span<const std::size_t> shown() const { return w.view_caches.xy_view.shown; }
  XyValueRange range_of(std::size_t curve) const {
    return {w.curves[curve].full_min, w.curves[curve].full_max};
  }
  std::span<const double> y_series(std::size_t curve) const {
    return xy_samples(w.curves[curve], data);
  }
  PlotBounds bounds() const {
    return {r.bounds.x.min, r.bounds.x.max, r.bounds.y.min, r.bounds.y.max};
  }
};

}  // namespace vexo
