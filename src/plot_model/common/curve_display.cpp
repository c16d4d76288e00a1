/*
 * Turns a channel's raw samples into what a curve shows, and keeps the result on the curve. A
 * refresh marks the old caches stale, computes the values, summarizes them, then stores them with
 * a key of their inputs. Drawing code afterwards reads the stored values, or the raw samples when
 * nothing had to be computed. A refresh must therefore follow a change of calibration or filter,
 * since reading does not recompute.
 */
#include "plot_model/common/curve_display.h"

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

// Gives null for an index past the end, which callers test instead of indexing channels
// themselves.
const Channel* channel_at(const Dataset& session, std::size_t channel) {
  return channel < session.channels.size() ? &session.channels[channel] : nullptr;
}

// Loggers give most channels a calibration of scale 1 and offset 0 that only carries the
// unit: those values are displayed as they are, without a copy.
bool calibration_applies(const Channel& ch) {
  return ch.cal && (ch.cal->scale != 1.0 || ch.cal->offset != 0.0);
}

}  // namespace

ChannelValues channel_display_values(const Dataset& session, std::size_t channel,
                                     const Filter& extra) {
  const Channel* ch = channel_at(session, channel);
  if (!ch) return ChannelValues::borrowed({});
  // The borrowed result points into the channel's own samples, so it must not outlive them or be
  // kept across a change to them.
  if (!calibration_applies(*ch) && is_none(ch->filter) && is_none(extra))
    return ChannelValues::borrowed(ch->values);
  const std::span<const double> times = effective_time(session, *ch);
  std::vector<double> v;
  if (calibration_applies(*ch)) {
    v.resize(ch->values.size());
    std::transform(ch->values.begin(), ch->values.end(), v.begin(),
                   [&](double raw) { return shown_value(*ch, raw); });
  } else {
    v.assign(ch->values.begin(), ch->values.end());
  }
  // Each filter works on the previous step's output, so the curve's filter sees values already
  // calibrated and filtered by the channel.
  if (!is_none(ch->filter)) v = apply_filter(ch->filter, times, v);
  if (!is_none(extra)) v = apply_filter(extra, times, v);
  return ChannelValues::computed(std::move(v));
}

void mark_curve_stale(PlotCurve& curve) {
  // The version goes up even when the cache is lent out and its flag cannot be cleared.
  ++curve.data_version;
  if (auto cache = curve.decimation.try_borrow_mut()) (*cache)->valid = false;
}

void refresh_curve_cache(PlotCurve& curve, const Dataset& session) {
  mark_curve_stale(curve);
  if (!channel_at(session, curve.channel)) {
    curve.display_values.reset();
    curve.full_min = 0.0;
    curve.full_max = 1.0;
    curve.flat_value.reset();
    return;
  }
  ChannelValues shown = channel_display_values(session, curve.channel, curve.filter);
  curve.fit_coeffs.reset();
  // Summarized before take_computed below, which moves the values out of shown.
  const SeriesSummary summary = summarize_series(shown.values());
  curve.full_min = summary.full_min;
  curve.full_max = summary.full_max;
  curve.mean = summary.mean;
  curve.flat_value = summary.flat;
  std::optional<std::vector<double>> computed = std::move(shown).take_computed();
  // Nothing was computed, so the raw samples are shown: an empty display_values makes curve_series
  // fall back to them.
  if (!computed) {
    curve.display_values.reset();
    return;
  }
  // Read at scattered places by every redraw, like the session's own samples.
  platform::prefer_large_pages(computed->data(), computed->size() * sizeof(double));
  const Channel& ch = session.channels[curve.channel];
  DisplayValuesKey key;
  key.channel = curve.channel;
  key.raw = SeriesAddress::of(ch.values);
  key.times = SeriesAddress::of(effective_time(session, ch));
  // Left at its default both for no calibration and for scale 1 with offset 0, since the two show
  // the same values.
  if (calibration_applies(ch)) key.calibration = {ch.cal->scale, ch.cal->offset};
  key.channel_filter = ch.filter;
  key.curve_filter = curve.filter;
  key.full_min = curve.full_min;
  key.full_max = curve.full_max;
  key.mean = curve.mean;
  curve.display_values =
      std::make_shared<const DisplayedValues>(DisplayedValues{std::move(*computed), key});
}

// The spans point into the curve's stored values and the session, so they hold only until either
// is changed or refreshed.
CurveSeries curve_series(const PlotCurve& curve, const Dataset& session) {
  const Channel* ch = channel_at(session, curve.channel);
  // A curve whose channel is gone shows nothing, even with values left from the session it
  // was made for.
  if (!ch) return {};
  const std::span<const double> times = effective_time(session, *ch);
  const std::span<const double> values =
      curve.display_values ? std::span<const double>(curve.display_values->values) : ch->values;
  // With 1000 times and 998 values, both spans get 998 entries, so one index is valid in both.
  const std::size_t n = std::min(times.size(), values.size());
  return {times.first(n), values.first(n)};
}

std::size_t curve_value_count(const PlotCurve& curve, const Dataset& session) {
  if (curve.display_values) return curve.display_values->values.size();
  const Channel* ch = channel_at(session, curve.channel);
  return ch ? ch->values.size() : 0;
}

std::string channel_label(const Dataset& session, std::size_t channel) {
  const Channel* ch = channel_at(session, channel);
  if (!ch) return {};
  std::string label = ch->name;
  if (ch->cal) {
    // A channel "Speed" with unit " km/h " reads "Speed [km/h]"; a unit of blanks adds no
    // brackets.
    const std::string_view unit = unicode::trim(ch->cal->unit);
    if (!unit.empty()) {
      label += " [";
      label += unit;
      label += ']';
    }
  }
  return label;
}

std::string curve_label(const Dataset& session, const PlotCurve& curve) {
  // Tested first, so the kept name wins whatever the channel index points at.
  if (curve.absent_channel) return *curve.absent_channel;
  return channel_label(session, curve.channel);
}

}  // namespace vexo
