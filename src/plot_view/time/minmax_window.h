#pragma once
// The two small windows a time window owns: "Max & Min", the extremes and statistics of
// every shown curve over the visible range or the whole recording, and "Aller à…", which
// moves the cursor to a typed time.

#include <optional>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// One row per shown curve with a finite value in the range, in curve order.
std::vector<CurveRangeStats> maxmin_rows(const std::vector<PlotCurve>& curves, const Dataset& data,
                                         double lo, double hi, bool whole_span);

// Tab-separated table with a header line; numbers always with a point and hyphen-minus.
std::string maxmin_clipboard_text(const std::vector<CurveRangeStats>& rows);

// The rows for the range, recomputed only when the range or the whole-span choice changed.
const std::vector<CurveRangeStats>& cached_maxmin_rows(PlotWindow& window, const Dataset& data,
                                                       double lo, double hi);

struct MinMaxOutcome {
  std::optional<double> cursor;     // a time clicked in the table
  std::optional<std::string> copy;  // the clipboard text asked for
};

// The content of "Max & Min" for one frame.
MinMaxOutcome minmax_window_body(double lo, double hi, bool& whole_span,
                                 const std::vector<CurveRangeStats>& rows, std::uint64_t id);

// Shows "Max & Min" while minmax_open is set; the cursor request of the frame, if any.
std::optional<double> show_minmax_window(PlotWindow& window, const Dataset& data, XRange full_time);

// The cursor a confirmed move-to text gives: the number read, clamped to the span; none
// when the text is not a finite number.
std::optional<double> move_to_target(std::string_view text, XRange span);

// Shows "Aller à…" while moveto_open is set; the cursor request of the frame, if any.
std::optional<double> show_moveto_window(PlotWindow& window, XRange full_time);

}  // namespace vexo
