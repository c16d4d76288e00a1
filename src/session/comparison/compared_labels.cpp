/*
 * Resolves the compared entries into labelled time spans, then finds each one's position at the
 * cursor. The cursor is shifted into the entry's own time, and latitude and longitude are
 * interpolated there. Entries that cannot be resolved are skipped, so a result can be shorter than
 * the list of entries. Labels point into the datasets of the session and the compared files, and
 * are usable only while those stay in place.
 */
#include "session/comparison/compared_labels.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>

#include "data/position_source.h"

namespace vexo {

std::string file_label(const std::string& source) {
  std::string name;
  try {
    name = std::filesystem::path(source).filename().string();
  } catch (const std::exception&) {
    // A file name that is not valid text in the platform's encoding.
  }
  return name.empty() ? source : name;
}

namespace {

// Calibrated value of `ch` at time t, linear between the two samples around it; NaN outside
// the channel's times.
double value_at(std::span<const double> times, const Channel& ch, double t) {
  // Times and values may differ in length; only the part they share is read.
  const std::size_t n = std::min(times.size(), ch.values.size());
  // The comparisons are negated so that a NaN `t` is turned away too.
  if (n == 0 || !(t >= times[0]) || !(t <= times[n - 1])) return std::nan("");
  // Finds the first time not before `t`, which needs ascending times; the range check above then
  // keeps the index below `n`.
  const auto upper =
      std::lower_bound(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(n), t);
  const auto i = static_cast<std::size_t>(upper - times.begin());
  if (times[i] == t || i == 0) return shown_value(ch, ch.values[i]);
  const double t0 = times[i - 1], t1 = times[i];
  const double v0 = shown_value(ch, ch.values[i - 1]), v1 = shown_value(ch, ch.values[i]);
  // With samples 100 at 10 s and 110 at 12 s, t = 10.5 gives 100 + 10 * 0.5 / 2 = 102.5. The test
  // keeps the division away from a zero interval.
  return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v0;
}

}  // namespace

std::vector<ComparedEntryLabel> compared_entry_labels(const LoadedSession& loaded,
                                                      const Comparison& compare) {
  std::vector<ComparedEntryLabel> out;
  if (!compare.compare_mode) return out;
  for (std::size_t i = 0; i < compare.compared_entries.size(); ++i) {
    const ComparedEntry& e = compare.compared_entries[i];
    const Dataset* ds = nullptr;
    const std::vector<Lap>* laps = nullptr;
    std::string name;
    if (const auto file = compared_file_index(e.source)) {
      if (*file >= compare.compared_files.size()) continue;
      const ComparedFile& f = compare.compared_files[*file];
      ds = &f.dataset;
      laps = &f.laps;
      name = f.display_name;
    } else {
      if (!loaded.session) continue;
      ds = &*loaded.session;
      laps = &loaded.session_laps;
      name = file_label(ds->source);
    }
    ComparedEntryLabel label;
    if (e.lap) {
      if (*e.lap >= laps->size()) continue;
      const Lap& lap = (*laps)[*e.lap];
      label.label = name + " · " + lap_label(lap, laps->size());
      label.start = lap.start;
      label.end = lap.end;
    } else {
      if (ds->time.empty()) continue;
      label.label = name;
      label.start = ds->time.front();
      label.end = ds->time.back();
    }
    label.dataset = ds;
    label.colour = e.colour;
    label.time_offset = e.time_offset;
    // `i` is the place in the list of entries, not in `out`, which falls behind as soon as an
    // entry is skipped.
    label.highlighted = compare.offset_drag_entry == i;
    // Matched by source and lap, not by index, so the mark follows the entry if its place in the
    // list changes.
    label.chosen_reference = compare.delta_ref_choice &&
                             compare.delta_ref_choice->source == e.source &&
                             compare.delta_ref_choice->lap == e.lap;
    out.push_back(std::move(label));
  }
  return out;
}

std::optional<ComparedMarker> compare_marker_position(const ComparedEntryLabel& label, double t,
                                                      const std::string& lat_channel,
                                                      const std::string& lng_channel) {
  if (!label.dataset) return std::nullopt;
  const Dataset& ds = *label.dataset;
  auto lat = find_channel_exact(ds, lat_channel);
  auto lng = find_channel_exact(ds, lng_channel);
  // When one name is missing, the channel found for the other is dropped as well, so the fallback
  // supplies both from one pair.
  if (!lat || !lng) {
    const auto pair = best_position_channel_indices(ds);
    if (!pair) return std::nullopt;
    lat = pair->first;
    lng = pair->second;
  }
  // The longitude pairs with the latitude sample by sample, on the latitude's times.
  const auto times = effective_time(ds, ds.channels[*lat]);
  const double la = value_at(times, ds.channels[*lat], t);
  const double lo = value_at(times, ds.channels[*lng], t);
  // Covers a time outside the recording as well as a gap in the samples themselves.
  if (!std::isfinite(la) || !std::isfinite(lo)) return std::nullopt;
  return ComparedMarker{la, lo, std::nullopt, label.colour};
}

std::vector<ComparedMarker> compared_points_at_cursor(const LoadedSession& loaded,
                                                      const Comparison& compare,
                                                      const std::string& lat_channel,
                                                      const std::string& lng_channel) {
  std::vector<ComparedMarker> out;
  if (!loaded.session) return out;
  for (const ComparedEntryLabel& label : compared_entry_labels(loaded, compare)) {
    // The cursor counts from the start of each entry's span: start 100, offset 2 and cursor 5 read
    // the file at 103. The span's end is not checked, so a marker can run on past its lap while
    // the file still has positions.
    const double t = label.start - label.time_offset + loaded.cursor_time;
    if (auto marker = compare_marker_position(label, t, lat_channel, lng_channel)) {
      out.push_back(*marker);
    }
  }
  return out;
}

}  // namespace vexo
