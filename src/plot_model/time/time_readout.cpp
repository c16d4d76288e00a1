/*
 * Reads values off curves and turns them into the texts of the time view. readout_lines takes each
 * curve in turn: it moves the view and the cursor into the curve's own time by subtracting
 * shift_x, gets the statistic from curve_readout, then builds and localizes the line. NaN stands
 * for "no value" all the way through and becomes a dash only in readout_line_text. The searches
 * are binary, so time bases must be sorted in ascending order.
 */
#include "plot_model/time/time_readout.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/min_max_pyramid.h"
#include "analysis/series_range.h"
#include "base/numbers.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"

namespace vexo {
namespace {

// [first time ≥ a, last time ≤ b] as an index range.
IndexRange time_window(std::span<const double> times, std::size_t n, double a, double b) {
  // Only the first n times, those paired with values, are searched. The second search starts at
  // the first result, so when b lies before a the range is empty rather than reversed.
  const auto first = std::lower_bound(times.begin(), times.begin() + n, a);
  const auto last = std::upper_bound(first, times.begin() + n, b);
  return {static_cast<std::size_t>(first - times.begin()),
          static_cast<std::size_t>(last - times.begin())};
}

// The finite range of a window through the curve's pyramid when it holds one for these
// values, so that the Min, Max and Range readouts cost no walk over the view.
std::optional<ValueRange> pyramid_range(const PlotCurve& curve, std::span<const double> values,
                                        IndexRange range) {
  // When the cache cannot be borrowed, or its pyramid belongs to another data version or value
  // count, none is returned and stat_of_range walks the samples itself.
  auto cache = curve.decimation.try_borrow();
  if (!cache) return std::nullopt;
  const auto& p = (*cache)->pyramid;
  if (!p || (*cache)->pyramid_version != curve.data_version || p->value_count != values.size())
    return std::nullopt;
  return extreme_values(values, pyramid_extremes(*p, values, range));
}

// known saves the walk for Min, Max and Range; the other statistics ignore it.
double stat_of_range(ReadoutStat stat, std::span<const double> values, IndexRange r,
                     std::optional<ValueRange> known) {
  switch (stat) {
    case ReadoutStat::Min:
    case ReadoutStat::Max:
    case ReadoutStat::Range: {
      const ValueRange vr = known ? *known : finite_range(values, r);
      // Written as a negation so that NaN bounds, as well as reversed ones, read as no value.
      if (!(vr.low <= vr.high)) return kNaN;
      if (stat == ReadoutStat::Min) return vr.low;
      if (stat == ReadoutStat::Max) return vr.high;
      return vr.high - vr.low;
    }
    case ReadoutStat::Delta: {
      // Last finite value minus first finite value, closing in from both ends: {NaN, 2, 5, NaN}
      // gives 3. A single finite sample gives 0, and none at all gives NaN.
      std::size_t i = r.begin, j = r.end;
      while (i < j && !std::isfinite(values[i])) ++i;
      while (j > i && !std::isfinite(values[j - 1])) --j;
      return i < j ? values[j - 1] - values[i] : kNaN;
    }
    case ReadoutStat::Average: {
      // A plain mean over the finite samples, not weighted by their spacing in time: {10, NaN, 20}
      // gives 15.
      double sum = 0.0;
      std::size_t count = 0;
      for (std::size_t i = r.begin; i < r.end; ++i) {
        if (std::isfinite(values[i])) {
          sum += values[i];
          ++count;
        }
      }
      return count ? sum / static_cast<double>(count) : kNaN;
    }
    case ReadoutStat::Current:
      // Depends on the cursor and not on a range, so both callers answer it before coming here.
      break;
  }
  return kNaN;
}

// The channel's whole time base, not only the part paired with values: a nearest sample
// beyond the values reads as missing.
std::span<const double> curve_times(const PlotCurve& curve, const Dataset& data) {
  // A curve whose channel index lies outside the data set falls back to the common time base.
  if (curve.channel < data.channels.size())
    return effective_time(data, data.channels[curve.channel]);
  return data.time;
}

double curve_readout(const PlotCurve& curve, const Dataset& data, ReadoutStat stat, double a,
                     double b, double c) {
  const CurveSeries s = curve_series(curve, data);
  if (stat == ReadoutStat::Current) return value_nearest(curve_times(curve, data), s.values, c);
  const IndexRange r = time_window(s.times, s.values.size(), a, b);
  return stat_of_range(stat, s.values, r, pyramid_range(curve, s.values, r));
}

}  // namespace

std::size_t nearest_sample(std::span<const double> times, double u) {
  const std::size_t n = times.size();
  if (n == 0) return 0;
  // Finds the first time not before u, then compares it with the one before. For times {0, 1, 2}
  // and u = 1.5 both are 0.5 away, and index 1 wins.
  const std::size_t i =
      static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), u) - times.begin());
  if (i == 0) return 0;
  if (i == n) return n - 1;
  return std::abs(times[i - 1] - u) <= std::abs(times[i] - u) ? i - 1 : i;
}

double value_nearest(std::span<const double> times, std::span<const double> values, double u) {
  // Without the NaN test the search would settle on index 0 and return the first sample as if it
  // were the nearest.
  if (times.empty() || std::isnan(u)) return kNaN;
  const std::size_t i = nearest_sample(times, u);
  return i < values.size() ? values[i] : kNaN;
}

double readout_value(ReadoutStat stat, std::span<const double> times,
                     std::span<const double> values, double a, double b, double c) {
  if (stat == ReadoutStat::Current) return value_nearest(times, values, c);
  // Lists of unequal length are read only as far as both reach.
  const std::size_t n = std::min(times.size(), values.size());
  return stat_of_range(stat, values, time_window(times, n, a, b), std::nullopt);
}

double snap_to_sample(std::span<const PlotCurve> curves, const Dataset& data, double t) {
  const PlotCurve* best = nullptr;
  std::size_t most = 0;
  for (const PlotCurve& c : curves) {
    if (c.hidden) continue;
    const std::size_t n = curve_value_count(c, data);
    // Equality lets a later curve replace an earlier one with the same number of samples.
    if (!best || n >= most) {
      best = &c;
      most = n;
    }
  }
  if (!best) return t;
  const std::span<const double> times = curve_times(*best, data);
  if (times.empty()) return t;
  // The search runs in the curve's own time and the shift is added back afterwards. With a shift
  // of 0.5 and samples every 0.1, t = 1.53 is looked up as 1.03, finds 1.0 and returns 1.5.
  return best->shift_x + times[nearest_sample(times, t - best->shift_x)];
}

const char* readout_suffix(ReadoutStat stat) {
  switch (stat) {
    case ReadoutStat::Min:
      return " min";
    case ReadoutStat::Max:
      return " max";
    case ReadoutStat::Range:
      return " étendue";
    case ReadoutStat::Delta:
      return " Δ";
    case ReadoutStat::Average:
      return " moy";
    case ReadoutStat::Current:
      break;
  }
  return "";
}

namespace {

// Shared by readout_line_text, which writes it, and readout_lines, which uses its length to find
// the name; the two must agree.
constexpr std::string_view kSelectedMark = "▶ ";

}  // namespace

std::string readout_line_text(std::string_view name, ReadoutStat stat, double v,
                              std::optional<double> reference_value, bool selected) {
  std::string text = selected ? std::string(kSelectedMark) : "";
  text += name;
  text += readout_suffix(stat);
  // Leaves before the difference is added, so a missing value never shows one. A finite Max of
  // 12.5 against a reference of 10 ends in " max = 12.500  Δ+2.500".
  if (!std::isfinite(v)) return text + " = —";
  text += fmt::format(" = {:.3f}", v);
  if (reference_value && std::isfinite(*reference_value))
    text += fmt::format("  Δ{:+.3f}", v - *reference_value);
  return text;
}

std::string cursor_label_text(double cursor, std::optional<double> reference,
                              std::optional<double> distance) {
  // The difference is cursor minus reference, so it is positive when the cursor lies after the
  // reference.
  std::string time = reference ? fmt::format("{:.3f} s  Δ{:+.3f} s", cursor, cursor - *reference)
                               : fmt::format("{:.3f} s", cursor);
  if (!distance) return time;
  return fmt::format("{:.0f} m  ", *distance) + time;
}

std::vector<ReadoutLine> readout_lines(const PlotWindow& window, const Dataset& data, double t0,
                                       double t1, double cursor) {
  std::vector<ReadoutLine> lines;
  lines.reserve(window.curves.size());
  for (std::size_t k = 0; k < window.curves.size(); ++k) {
    const PlotCurve& c = window.curves[k];
    const double s = c.shift_x;
    const double v = curve_readout(c, data, window.readout_stat, t0 - s, t1 - s, cursor - s);
    std::optional<double> ref;
    // The reference is the curve's value at ref_time whatever the statistic, so with Max the line
    // shows the maximum minus that single value. It is not looked up when v is not finite, since
    // the line would drop it.
    if (window.ref_time && std::isfinite(v)) {
      ref = value_nearest(curve_times(c, data), curve_series(c, data).values, *window.ref_time - s);
    }
    const bool selected = window.selected_curve == k;
    const std::string label = curve_label(data, c);
    const std::string text = readout_line_text(label, window.readout_stat, v, ref, selected);
    // The name ends where the unit begins; what follows it starts with a space, so the name
    // and the mark before it localize alone as they do within the whole line.
    const std::size_t unit =
        c.absent_channel || !label.ends_with(']') ? label.size() : label.rfind(" [");
    // A length in bytes, not characters, as are the offsets below.
    const std::size_t mark = selected ? kSelectedMark.size() : 0;
    // Localizing can change the length of a text, so each offset is measured on its own localized
    // prefix. For an unselected "speed [km/h]" the unit starts at 5 and the name covers 0 to 5. If
    // the label ends in a bracket but has no " [", the search finds nothing and the minimum takes
    // the whole label.
    lines.push_back(
        {.text = localize_numbers(text),
         .name_begin = localize_numbers(text.substr(0, mark)).size(),
         .name_end = localize_numbers(text.substr(0, mark + std::min(unit, label.size()))).size(),
         .color = c.color,
         .hidden = c.hidden,
         .selected = selected,
         .absent = c.absent_channel.has_value()});
  }
  return lines;
}

}  // namespace vexo
