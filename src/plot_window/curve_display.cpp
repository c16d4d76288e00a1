/*
 * Turns a curve's channel into the values it displays. channel_display_values applies the
 * calibration and the filters, refresh_curve_cache stores the result in the curve with its range
 * and mean, and curve_series pairs it with the time base. Samples that nothing alters are read in
 * place. A change of calibration or filter needs a refresh, since curve_series itself recomputes
 * nothing.
 */
#include "plot_window/curve_display.h"

#include <algorithm>

#include "analysis/dsp.h"
#include "analysis/y_range.h"
#include "base/platform.h"
#include "base/unicode.h"

namespace vexo {
namespace {

bool is_none(const Filter& f) {
  return std::holds_alternative<FilterNone>(f);
}

const Channel* channel_at(const Dataset& session, std::size_t channel) {
  return channel < session.channels.size() ? &session.channels[channel] : nullptr;
}

}  // namespace

ChannelValues channel_display_values(const Dataset& session, std::size_t channel,
                                     const Filter& extra) {
  const Channel* ch = channel_at(session, channel);
  if (!ch) return ChannelValues::borrowed({});
  // Nothing alters the samples, so the channel's own storage is lent without a copy and must
  // outlive the result.
  if (!ch->cal && is_none(ch->filter) && is_none(extra)) return ChannelValues::borrowed(ch->values);
  const std::span<const double> times = effective_time(session, *ch);
  std::vector<double> v;
  if (ch->cal) {
    v.resize(ch->values.size());
    std::transform(ch->values.begin(), ch->values.end(), v.begin(),
                   [&](double raw) { return shown_value(*ch, raw); });
  } else {
    v = ch->values;
  }
  // The channel's filter runs on calibrated values and the extra one on its output; swapping them
  // can change the result.
  if (!is_none(ch->filter)) v = apply_filter(ch->filter, times, v);
  if (!is_none(extra)) v = apply_filter(extra, times, v);
  return ChannelValues::computed(std::move(v));
}

void mark_curve_stale(PlotCurve& curve) {
  ++curve.data_version;
  // When the cache is borrowed elsewhere the flag stays as it was, but the raised version already
  // keeps its key from matching.
  if (auto cache = curve.decimation.try_borrow_mut()) (*cache)->valid = false;
}

void refresh_curve_cache(PlotCurve& curve, const Dataset& session) {
  mark_curve_stale(curve);
  if (!channel_at(session, curve.channel)) {
    curve.display_values.reset();
    curve.full_min = 0.0;
    curve.full_max = 1.0;
    return;
  }
  ChannelValues shown = channel_display_values(session, curve.channel, curve.filter);
  curve.fit_coeffs.reset();
  // Summarized before take_computed moves the values out of shown.
  const SeriesSummary summary = summarize_series(shown.values());
  curve.full_min = summary.full_min;
  curve.full_max = summary.full_max;
  curve.mean = summary.mean;
  curve.display_values = std::move(shown).take_computed();
  // Read at scattered places by every redraw, like the session's own samples.
  if (curve.display_values) {
    platform::prefer_large_pages(curve.display_values->data(),
                                 curve.display_values->size() * sizeof(double));
  }
}

CurveSeries curve_series(const PlotCurve& curve, const Dataset& session) {
  const Channel* ch = channel_at(session, curve.channel);
  // A curve whose channel is gone shows nothing, even with values left from the session it
  // was made for.
  if (!ch) return {};
  const std::span<const double> times = effective_time(session, *ch);
  const std::span<const double> values =
      curve.display_values ? std::span<const double>(*curve.display_values) : ch->values;
  // The lengths may differ: 1000 times with 998 values give 998 pairs.
  const std::size_t n = std::min(times.size(), values.size());
  return {times.first(n), values.first(n)};
}

// Not clipped to the time base, unlike curve_series; the decimation key compares it to notice a
// changed length.
std::size_t curve_value_count(const PlotCurve& curve, const Dataset& session) {
  if (curve.display_values) return curve.display_values->size();
  const Channel* ch = channel_at(session, curve.channel);
  return ch ? ch->values.size() : 0;
}

std::string channel_label(const Dataset& session, std::size_t channel) {
  const Channel* ch = channel_at(session, channel);
  if (!ch) return {};
  std::string label = ch->name;
  if (ch->cal) {
    // A unit of " km/h " gives "Speed [km/h]"; a blank one gives the name alone.
    const std::string_view unit = unicode::trim(ch->cal->unit);
    if (!unit.empty()) {
      label += " [";
      label += unit;
      label += ']';
    }
  }
  return label;
}

}  // namespace vexo
