#pragma once
// What the time view reads off its curves: the sample nearest a time (ties to the earlier
// one), the readout statistics over the view, snapping the cursor to samples, and the texts
// of the readout lines and of the cursor label.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// Index of the sample nearest u (ties to the earlier); 0 for an empty base.
std::size_t nearest_sample(std::span<const double> times, double u);

// Value of the sample nearest u; NaN when there is none.
double value_nearest(std::span<const double> times, std::span<const double> values, double u);

// Current: the value nearest c; the others over the finite values whose time lies in
// [a, b]; NaN when there is none.
double readout_value(ReadoutStat stat, std::span<const double> times,
                     std::span<const double> values, double a, double b, double c);

// t moved onto the nearest sample of the shown curve with the most samples (ties to the
// later curve), in display time; t itself when no curve is shown or its base is empty.
double snap_to_sample(std::span<const PlotCurve> curves, const Dataset& data, double t);

// " min", " max", " étendue", " Δ", " moy", or nothing for the current value.
const char* readout_suffix(ReadoutStat stat);

// name, suffix, " = " and v with three decimals (" = —" when v is not finite), then the
// difference to the reference value when there is one, ▶ before a selected curve. Not yet
// localized.
std::string readout_line_text(std::string_view name, ReadoutStat stat, double v,
                              std::optional<double> reference_value, bool selected);

// "12.500 s", with a reference "12.500 s  Δ+2.500 s", with a distance axis "812 m  " before.
// Not yet localized.
std::string cursor_label_text(double cursor, std::optional<double> reference,
                              std::optional<double> distance);

// The time window's curves' readout lines, one per curve (hidden ones included).
struct ReadoutLine {
  std::string text;  // localized
  // Where the channel's name lies in the text, the part a narrow plot may shorten: the mark
  // of a selected curve before it, the unit, the statistic and the value after it.
  std::size_t name_begin = 0;
  std::size_t name_end = 0;
  CurveColor color;
  bool hidden = false;
  bool selected = false;
  bool absent = false;  // the curve waits for a channel the data lacks: drawn dimmed
};
std::vector<ReadoutLine> readout_lines(const PlotWindow& window, const Dataset& data, double t0,
                                       double t1, double cursor);

}  // namespace vexo
