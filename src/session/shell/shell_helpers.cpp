#include "session/shell/shell_helpers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/resample.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "session/laps/lap_texts.h"
#include "session/laps/laps.h"

namespace vexo {

namespace {

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

std::string channel_name_or_empty(const Dataset& ds, const PlotCurve& curve) {
  if (curve.absent_channel) return *curve.absent_channel;
  return curve.channel < ds.channels.size() ? ds.channels[curve.channel].name : std::string();
}

void rebind_list(const Dataset& ds, std::vector<PlotCurve>& curves,
                 const std::vector<std::string>& names) {
  std::vector<PlotCurve> kept;
  kept.reserve(curves.size());
  for (std::size_t i = 0; i < curves.size() && i < names.size(); ++i) {
    const auto found = find_channel_exact(ds, names[i]);
    // A curve already waiting for its channel keeps waiting; one whose channel the change
    // removed goes with it.
    if (names[i].empty() || (!found && !curves[i].absent_channel)) continue;
    PlotCurve curve = std::move(curves[i]);
    curve.channel = found.value_or(kAbsentChannel);
    curve.absent_channel = found ? std::nullopt : std::optional<std::string>(names[i]);
    mark_curve_stale(curve);
    refresh_curve_cache(curve, ds);
    kept.push_back(std::move(curve));
  }
  curves = std::move(kept);
}

}  // namespace

std::string format_fixed_decimals(double value, unsigned decimals, bool english) {
  decimals = std::min(decimals, 65535u);
  std::string s = fmt::format("{:.{}f}", value, decimals);
  replace_all(s, "-", "−");
  if (!english) std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

std::vector<WindowChannelNames> collect_window_channel_names(std::span<const PlotWindow> windows,
                                                             const Dataset& ds) {
  std::vector<WindowChannelNames> out;
  out.reserve(windows.size());
  for (const PlotWindow& w : windows) {
    WindowChannelNames names;
    for (const PlotCurve& c : w.curves) names.curves.push_back(channel_name_or_empty(ds, c));
    for (const PlotCurve& c : w.xy_x_curves) names.x_curves.push_back(channel_name_or_empty(ds, c));
    out.push_back(std::move(names));
  }
  return out;
}

void rebind_window_curves(const Dataset& ds, std::vector<PlotWindow>& windows,
                          std::span<const WindowChannelNames> names) {
  for (std::size_t i = 0; i < windows.size() && i < names.size(); ++i) {
    rebind_list(ds, windows[i].curves, names[i].curves);
    rebind_list(ds, windows[i].xy_x_curves, names[i].x_curves);
  }
}

std::vector<double> collect_finite_values(std::span<const double> values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (double v : values) {
    if (std::isfinite(v)) out.push_back(v);
  }
  return out;
}

std::vector<std::string> collect_channel_names(const Dataset& ds) {
  std::vector<std::string> out;
  out.reserve(ds.channels.size());
  for (const Channel& ch : ds.channels) out.push_back(ch.name);
  return out;
}

std::pair<std::vector<double>, std::vector<double>> channel_time_and_values(const Dataset& ds,
                                                                            std::size_t index) {
  const Channel& ch = ds.channels[index];
  const auto times = effective_time(ds, ch);
  std::vector<double> t(times.begin(), times.end());
  std::vector<double> v(ch.values.begin(), ch.values.end());
  if (ch.cal) {
    for (double& x : v) x = x * ch.cal->scale + ch.cal->offset;
  }
  return {std::move(t), std::move(v)};
}

std::vector<double> best_sector_times(std::span<const Lap> laps,
                                      std::span<const std::vector<double>> sectors,
                                      std::size_t sector_count, double min_lap_s) {
  std::vector<double> best(sector_count, std::numeric_limits<double>::infinity());
  const std::size_t n = laps.size();
  for (std::size_t a = 0; a < n && a < sectors.size(); ++a) {
    if (!lap_counts(laps[a], n, min_lap_s) || sectors[a].size() != sector_count) continue;
    for (std::size_t i = 0; i < sector_count; ++i) {
      const double d = sectors[a][i];
      if (std::isfinite(d) && d < best[i]) best[i] = d;
    }
  }
  return best;
}

LapSummary format_lap_summary(std::size_t a, std::span<const Lap> laps,
                              std::span<const std::vector<double>> sectors,
                              std::span<const double> speeds, std::optional<std::size_t> reference,
                              std::optional<std::size_t> fastest,
                              std::span<const double> best_sectors, double min_lap_s,
                              bool cumulative, bool english, std::span<const bool> excluded) {
  LapSummary out;
  const std::size_t n = laps.size();
  if (a >= n) return out;
  // No reference reads as one past the laps: no lap is it and none is measured against it.
  const std::size_t r = reference.value_or(n);
  const Lap& lap = laps[a];
  auto is_timed = [&](std::size_t i) { return i < n && laps[i].number >= 2 && laps[i].number < n; };
  const bool excluded_a = a < excluded.size() && excluded[a];
  out.timed = is_timed(a);
  out.marked = excluded_a || out.timed;
  out.label = lap_label(lap, n);
  out.time = format_lap_time_local(lap_duration(lap), english);

  // Delta to the reference lap.
  if (a == r) {
    out.delta_tone = 0;
  } else if (excluded_a) {
    out.delta_tone = 3;
  } else if (out.timed && r < n) {
    const double w = lap_duration(lap) - lap_duration(laps[r]);
    out.delta_tone = w < -1e-6 ? 1 : (w > 1e-6 ? 2 : 0);
    out.delta = (w < 0 ? "−" : "+") + format_fixed_decimals(std::abs(w), 2, english);
  } else if (out.timed) {
    out.delta = "—";  // nothing counts to be measured against
  } else {
    out.delta_tone = lap.number < 2 ? 1 : 2;
  }

  // Sectors.
  if (a < sectors.size() && sectors[a].size() >= 2) {
    const auto& own = sectors[a];
    const bool compare =
        out.timed && is_timed(r) && r < sectors.size() && sectors[r].size() == own.size() && a != r;
    double start = lap.start;
    double running = 0.0;
    for (std::size_t i = 0; i < own.size(); ++i) {
      SectorItem item;
      running += own[i];
      item.text = format_fixed_decimals(cumulative ? running : own[i], 2, english);
      item.number = i + 1;
      item.start = start;
      item.end = start + own[i];
      start = item.end;
      if (compare) {
        const double d = own[i] - sectors[r][i];
        item.tone = d < -1e-6 ? 1 : (d > 1e-6 ? 2 : 0);
      }
      item.best = lap_counts(lap, n, min_lap_s) && best_sectors.size() == own.size() &&
                  std::abs(own[i] - best_sectors[i]) < 1e-6;
      out.sectors.push_back(std::move(item));
    }
  }

  out.best = fastest == a;

  if (a < speeds.size() && std::isfinite(speeds[a])) {
    out.speed = localize_numbers(fmt::format("{:.0f} km/h", speeds[a]));
  }
  return out;
}

std::pair<std::vector<double>, std::vector<double>> per_lap_relative_series(
    std::span<const double> times, std::span<const double> values, std::span<const Lap> laps) {
  const std::size_t n = std::min(times.size(), values.size());
  std::vector<double> out(n, std::nan(""));
  const auto t = times.first(n);
  const auto v = values.first(n);
  for (const Lap& lap : laps) {
    const double start[1] = {lap.start};
    const double g = resample_linear(t, v, start)[0];
    if (!std::isfinite(g)) continue;
    for (std::size_t i = 0; i < n; ++i) {
      if (t[i] >= lap.start && t[i] <= lap.end && std::isfinite(v[i])) out[i] = v[i] - g;
    }
  }
  return {std::vector<double>(t.begin(), t.end()), std::move(out)};
}

std::string circuit_list_label(const Circuit& circuit) {
  return fmt::format("{}  ({} split(s){}{})", circuit.name, circuit.splits.size(),
                     circuit.finish ? " · arrivée" : "", circuit.georef ? " · recalage" : "");
}

}  // namespace vexo
