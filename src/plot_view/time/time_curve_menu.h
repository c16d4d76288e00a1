#pragma once
// The submenu of one curve in a time window's settings popup: colour, filter, the channel's
// calibration, the curve's own scale, visibility, time shift, area, band edges, reference
// lines and removal.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

struct TimeCurveMenuContext {
  const Dataset* data = nullptr;
  std::optional<CalibrationRequest>* pending_calibration = nullptr;
  XRange visible;  // view_start, view_end
  std::uint64_t window_id = 0;
  std::size_t curve_index = 0;
  std::size_t area_count = 1;
  bool manual_layout = false;
  std::optional<std::size_t>* remove_request = nullptr;
};

void time_curve_menu(PlotCurve& curve, const TimeCurveMenuContext& ctx);
void curve_calibration_menu(const Dataset& data, std::size_t channel,
                            std::optional<CalibrationRequest>& pending);
void curve_area_menu(std::size_t area_count, unsigned& area);
void curve_ref_lines_menu(std::vector<RefLine>& lines);

// Reference-line list edits: a kind present is removed everywhere, else appended once.
void toggle_ref_line(std::vector<RefLine>& lines, const RefLine& kind);
// The first Custom level, if any.
std::optional<double> first_custom_level(const std::vector<RefLine>& lines);

}  // namespace vexo
