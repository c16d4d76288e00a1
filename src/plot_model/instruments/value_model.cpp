/*
 * Builds the texts and positions of one band of the values view. value_band divides the view's
 * height, reads the curve at the cursor and has value_bottom_line join the datum difference with
 * one part per compared selection. Those values come from compared_value, which can keep filtered
 * channels in a cache shared by the bands. Reading an entry marks it as used, and
 * sweep_compared_values relies on those marks, so it has to run after the bands of a frame.
 */
#include "plot_model/instruments/value_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "plot_model/common/curve_display.h"
#include "plot_model/instruments/instrument_model.h"
#include "plot_model/time/time_readout.h"

namespace vexo {

namespace {

constexpr double kValueNaN = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kPartGap = "   ";

bool filters_nothing(const Filter& f) {
  return std::holds_alternative<FilterNone>(f);
}

void append_part(std::string& line, std::string_view part) {
  if (!line.empty()) line += kPartGap;
  line += part;
}

}  // namespace

ValueFontSizes value_font_sizes(float band_height) {
  // A band 80 high gives a value size of 40, a name of 13.6 and a bottom line of 12.8. The smaller
  // sizes derive from the clamped value, not from the band.
  const float value = std::clamp(band_height / 2.0f, 16.0f, 64.0f);
  return {value, std::clamp(0.34f * value, 11.0f, 16.0f), std::clamp(0.32f * value, 10.0f, 15.0f)};
}

float value_size_within(float size, float width, float room) {
  // The second test keeps a zero width out of the division below. A text 200 wide at size 40 in a
  // room of 150 comes out at 30; the floor of 10 takes precedence over fitting.
  if (!(width > room) || !(width > 0.0f)) return size;
  return std::max(size * std::max(room, 0.0f) / width, 10.0f);
}

double compared_value(const ComparedTrace& selection, const PlotCurve& curve,
                      const Dataset& session, double cursor, ComparedValuesCache* cache) {
  // A channel that is gone has no name to look for: matching an unnamed channel of another
  // session would show a value of something else.
  if (!selection.dataset || curve.channel >= session.channels.size()) return kValueNaN;
  const Dataset& other = *selection.dataset;
  const auto found = find_channel_exact(other, session.channels[curve.channel].name);
  if (!found) return kValueNaN;
  const Channel& ch = other.channels[*found];
  const std::span<const double> times = effective_time(other, ch);
  // Moves the cursor into the other session's time: cursor 12, start 90 and offset 2 read at 100.
  const double at = cursor + selection.start - selection.time_offset;
  // Without a filter a shown value depends on its raw sample alone: the nearest one is read
  // and calibrated, rather than the whole channel every frame.
  if (filters_nothing(ch.filter) && filters_nothing(curve.filter)) {
    const double raw = value_nearest(times, ch.values, at);
    return std::isnan(raw) ? raw : shown_value(ch, raw);
  }
  // Without a cache the whole channel is computed on each call. The result object stays alive
  // until the read, because the span may view storage it holds.
  if (!cache) {
    const ChannelValues shown = channel_display_values(other, *found, curve.filter);
    return value_nearest(times, shown.values(), at);
  }
  // The key gathers what the shown values depend on: the raw series, the calibration and both
  // filters. A new input that affects them has to be added here, or old values would keep being
  // shown.
  ComparedValuesKey key;
  key.dataset = &other;
  key.channel = *found;
  key.raw = SeriesAddress::of(ch.values);
  if (ch.cal) key.calibration = std::pair{ch.cal->scale, ch.cal->offset};
  key.channel_filter = ch.filter;
  key.curve_filter = curve.filter;
  auto entry = std::find_if(cache->entries.begin(), cache->entries.end(),
                            [&](const ComparedValuesCache::Entry& e) { return e.key == key; });
  if (entry == cache->entries.end()) {
    ChannelValues shown = channel_display_values(other, *found, curve.filter);
    // Taken before the move and read only when take_computed hands back nothing; the copy then
    // gives the entry a list of its own.
    const std::span<const double> borrowed = shown.values();
    std::optional<std::vector<double>> values = std::move(shown).take_computed();
    if (!values) values.emplace(borrowed.begin(), borrowed.end());
    entry = cache->entries.insert(cache->entries.end(), {key, std::move(*values), false});
  }
  // Set for found and new entries alike, otherwise the next sweep would drop a list that was just
  // read.
  entry->used = true;
  return value_nearest(times, entry->values, at);
}

void sweep_compared_values(ComparedValuesCache& cache) {
  // Erasing comes before clearing the marks; the other way round every entry would go. An entry
  // read this frame survives this sweep and is dropped at the next one unless it is read again.
  std::erase_if(cache.entries, [](const ComparedValuesCache::Entry& e) { return !e.used; });
  for (ComparedValuesCache::Entry& e : cache.entries) e.used = false;
}

std::optional<std::string> datum_delta_text(const PlotCurve& curve, const Dataset& session,
                                            double cursor, std::optional<double> ref_time) {
  if (!ref_time) return std::nullopt;
  const double delta =
      value_at_cursor(curve, session, cursor) - value_at_cursor(curve, session, *ref_time);
  // Also covers a missing sample at either time, since NaN carries through the subtraction.
  if (!std::isfinite(delta)) return std::nullopt;
  // Below half a thousandth either way the text would be a signed zero.
  return fmt::format("Δ{:+.3f}", std::abs(delta) < 0.0005 ? 0.0 : delta);
}

std::string value_bottom_line(const PlotCurve& curve, const Dataset& session, double cursor,
                              std::span<const ComparedTrace> compared,
                              std::optional<double> ref_time, ComparedValuesCache* cache) {
  std::string line;
  if (const auto delta = datum_delta_text(curve, session, cursor, ref_time)) line = *delta;
  for (const ComparedTrace& selection : compared) {
    const double w = compared_value(selection, curve, session, cursor, cache);
    // A selection without a value is left out together with its label, so no gap is added for it.
    if (!std::isfinite(w)) continue;
    append_part(line, fmt::format("{} : {}", selection.label, three_decimals(w)));
  }
  return line;
}

ValueBand value_band(const PlotCurve& curve, const Dataset& session, const ValueBandInputs& in,
                     const ScreenBox& view, std::size_t curves, std::size_t i) {
  ValueBand b;
  // At least one band is assumed, which avoids dividing by zero. A height of 300 with 3 curves
  // gives bands of 100.
  const float h = view.height / static_cast<float>(std::max<std::size_t>(curves, 1));
  const float right = view.left + view.width;
  b.top = view.top + static_cast<float>(i) * h;
  b.height = h;
  b.sizes = value_font_sizes(h);
  b.name = curve_label(session, curve);
  b.name_at = {view.left + 10.0f, b.top + 0.16f * h};
  b.value = value_with_unit(value_at_cursor(curve, session, in.cursor), curve_unit(curve, session));
  b.value_at = {right - 12.0f, b.top + h / 2.0f};
  // Equals the view's width less 22: a view 300 wide leaves 278.
  b.value_room = b.value_at.x - b.name_at.x;
  b.bottom = value_bottom_line(curve, session, in.cursor, in.compared, in.ref_time, in.cache);
  b.bottom_at = {right - 12.0f, b.top + h - 4.0f};
  // Written as i + 1 because curves - 1 would wrap around for zero curves.
  if (i + 1 < curves)
    b.separator = ScreenSegment{{view.left + 6.0f, b.top + h}, {right - 6.0f, b.top + h}};
  return b;
}

}  // namespace vexo
