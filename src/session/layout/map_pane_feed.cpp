/*
 * Brings one live GPS map up to date for a frame. The inputs are first compared with the key kept
 * on the map since its last write, and an equal key ends the work there. Otherwise the position
 * channels are settled first, because the cars, corners and tracks are all derived from them, and
 * the tile servers are copied from the preferences. Corners and tracks also carry text keys of
 * their own, so a cursor move that changes neither leaves them as built, while the cars are made
 * anew. The new key is taken last, from the map as written.
 */
#include "session/layout/map_pane_feed.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "VexoFramework/palette.h"
#include "analysis/map_corners.h"
#include "map_model/car_pose.h"
#include "session/comparison/compared_labels.h"
#include "session/comparison/comparison.h"
#include "session/layout/central_panes.h"

namespace vexo {

namespace {

// The two labels are the same span of time when both ends agree to a nanosecond.
constexpr double kSameSpan = 1e-9;

MapColor map_color_of(fw::Color c) {
  return MapColor{c.r, c.g, c.b, c.a};
}

// A context made without one (a test's) draws with the palette in use.
const fw::Palette& palette_of(const FrameContext& frame) {
  return frame.palette ? *frame.palette : fw::current_palette();
}

// A rewrite of a data set's values in place keeps its source, its channel names and its
// times, so every key built from a data set also carries its data version.
std::string dataset_key(const Dataset* ds) {
  // Source "a.csv" at data version 3 gives "a.csv#3"; no data set gives an empty text.
  return ds ? fmt::format("{}#{}", ds->source, ds->data_version) : std::string();
}

// Compare mode off: the lap under the cursor when it counts (`lap_counts`), else the fastest
// lap that counts, else the first lap.
std::optional<Lap> corner_lap_of_session(const std::vector<Lap>& laps, double t, double min_lap_s) {
  if (laps.empty()) return std::nullopt;
  const auto complete = [&](const Lap& lap) { return lap_counts(lap, laps.size(), min_lap_s); };
  // Both ends belong to a lap, so at a time shared by two counting laps the one earlier in the
  // list is taken.
  for (const Lap& lap : laps) {
    if (complete(lap) && lap.start <= t && t <= lap.end) return lap;
  }
  // None when no lap counts; index 0 is then valid because the empty list has already returned.
  const auto fastest = fastest_counting_lap(laps, laps.size(), min_lap_s);
  return laps[fastest.value_or(0)];
}

// The laps whose corners the map shows, the reference lap first.
std::vector<ComparedEntryLabel> corner_items(const FrameContext& frame, const LoadedSession& loaded,
                                             const Comparison& compare) {
  std::vector<ComparedEntryLabel> items;
  if (compare.compare_mode) {
    // A copy, since the reordering below must not touch the frame's own labels.
    std::vector<ComparedEntryLabel> labels(frame.compared.begin(), frame.compared.end());
    const auto reference = comparison_reference_lap(loaded, compare, frame.min_lap_s);
    if (!reference) return labels;
    const Lap& r = reference->second;
    const auto is_reference = [&](const ComparedEntryLabel& l) {
      return std::abs(l.start - r.start) <= kSameSpan && std::abs(l.end - r.end) <= kSameSpan;
    };
    // Stable, so the other laps keep their order: B, A, C with A as the reference becomes A, B, C.
    std::stable_partition(labels.begin(), labels.end(), is_reference);
    return labels;
  }
  // The cursor is on the shown axis while the laps are in session time, so it is converted before
  // looking for the lap under it.
  const double t = shown_to_session_time(loaded, compare, frame.cursor_s);
  const auto lap = corner_lap_of_session(loaded.session_laps, t, frame.min_lap_s);
  if (!lap) return items;
  ComparedEntryLabel item;
  item.label = lap_label(*lap, loaded.session_laps.size());
  // Needs a loaded session, which `map_pane_feed` checks before calling. The item only points into
  // it, so the items must not outlive the pass that made them.
  item.dataset = &*loaded.session;
  item.start = lap->start;
  item.end = lap->end;
  item.colour = map_color_of(palette_of(frame).cursor);
  items.push_back(std::move(item));
  return items;
}

// `positions`: the pair the map draws from on the session.
std::string corners_key(const GpsMapState& map,
                        const std::pair<std::string, std::string>& positions,
                        std::span<const ComparedEntryLabel> items) {
  const CornerConfig cfg = map_corner_config(map.settings);
  // The settings are keyed to a tenth and the lap ends to a millisecond: 12.3456 is written as
  // 12.346. A change that rounds to the same text keeps the corners already built.
  std::string key = fmt::format("{}|{}|{:.1f}:{:.1f}:{:.1f}", positions.first, positions.second,
                                cfg.r_enter, cfg.min_angle_deg, cfg.merge_gap_m);
  for (const ComparedEntryLabel& item : items) {
    key += fmt::format("|{}:{:.3f}:{:.3f}", dataset_key(item.dataset), item.start, item.end);
  }
  return key;
}

// Covers the channel pair plus each label's data, time range and colour. The cursor is left out,
// so moving it does not cut the tracks again.
std::string tracks_key(const GpsMapState& map, std::span<const ComparedEntryLabel> labels) {
  std::string key = fmt::format("{}|{}", map_lat(map.settings), map_lng(map.settings));
  for (const ComparedEntryLabel& l : labels) {
    // The built tracks carry their colour, so a recoloured label has to change the key. Red 255,
    // green 128, blue 0, alpha 255 is written ff8000ff.
    key += fmt::format("|{}:{:.3f}:{:.3f}:{:02x}{:02x}{:02x}{:02x}", dataset_key(l.dataset),
                       l.start, l.end, l.colour.r, l.colour.g, l.colour.b, l.colour.a);
  }
  return key;
}

// Each corner of the reference lap in its own series colour, labelled "T" and its number,
// with every item's minimum speed in the item's colour.
std::vector<MapCorner> map_corners_of(const GpsMapState& map,
                                      const std::pair<std::string, std::string>& positions,
                                      std::span<const ComparedEntryLabel> items,
                                      const fw::Palette& palette) {
  // Filled in item order: the speeds below are matched to the items' colours by index alone.
  std::vector<LabelledLap> laps;
  laps.reserve(items.size());
  for (const ComparedEntryLabel& item : items) {
    laps.push_back(LabelledLap{item.label, item.dataset, item.start, item.end});
  }
  const std::vector<CornerWithSpeeds> found = map_corners_with_speeds(
      laps, positions.first, positions.second, map_corner_config(map.settings));
  std::vector<MapCorner> corners;
  corners.reserve(found.size());
  for (const CornerWithSpeeds& c : found) {
    MapCorner corner;
    corner.label = fmt::format("T{}", c.corner.number);
    corner.path.assign(c.polyline.begin(), c.polyline.end());
    // Bounded by both lists, so a corner with fewer speeds than there are items is read no further
    // than it goes.
    for (std::size_t i = 0; i < c.laps.size() && i < items.size(); ++i) {
      corner.speeds.push_back(MapCornerSpeed{c.laps[i].v_min_kmh, items[i].colour});
    }
    // Without a finite apex the label sits at the middle point of the path, index 2 of 5 points.
    // With no path either, the anchor keeps its initial value.
    if (std::isfinite(c.apex_lat) && std::isfinite(c.apex_lon)) {
      corner.anchor = LatLon{c.apex_lat, c.apex_lon};
    } else if (!corner.path.empty()) {
      corner.anchor = corner.path[corner.path.size() / 2];
    }
    // Corner numbers start at 1, so T1 takes the first series colour, and with 8 colours T9 takes
    // the first again. A number of 0 or less also uses the first; the subtraction is guarded
    // because the index is unsigned. The palette must have at least one series colour for the
    // remainder to be defined.
    const std::size_t n = c.corner.number > 0 ? static_cast<std::size_t>(c.corner.number - 1) : 0;
    corner.color = map_color_of(palette.series[n % palette.series.size()]);
    corners.push_back(std::move(corner));
  }
  return corners;
}

// Labels are grouped by data set so that each set is cut in one call with all its ranges, and the
// pieces then go back to their labels' places. For labels on sets A, B, A, the pass for A collects
// places 0 and 2 and fills those from its pieces 0 and 1; the pass for B fills place 1.
std::vector<MapCompareTrack> compare_tracks_of(const GpsMapState& map,
                                               std::span<const ComparedEntryLabel> labels) {
  std::vector<std::vector<LonLat>> points(labels.size());
  std::vector<const Dataset*> done;
  for (const ComparedEntryLabel& first : labels) {
    // A label without a data set is passed over and its place stays empty; a set already cut by an
    // earlier label is not cut twice.
    if (!first.dataset || std::find(done.begin(), done.end(), first.dataset) != done.end()) {
      continue;
    }
    done.push_back(first.dataset);
    std::vector<std::size_t> of_set;
    std::vector<std::pair<double, double>> ranges;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (labels[i].dataset != first.dataset) continue;
      of_set.push_back(i);
      ranges.emplace_back(labels[i].start, labels[i].end);
    }
    const auto [lat, lng] = map_position_pair(map, *first.dataset);
    std::vector<std::vector<LonLat>> pieces = track_pieces(*first.dataset, lat, lng, ranges);
    for (std::size_t k = 0; k < of_set.size() && k < pieces.size(); ++k) {
      points[of_set[k]] = std::move(pieces[k]);
    }
  }
  std::vector<MapCompareTrack> tracks;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Fewer than two points make no line. Such labels are dropped, so a track's index need not be
    // its label's index, which is why each track takes its colour along.
    if (points[i].size() >= 2)
      tracks.push_back(MapCompareTrack{std::move(points[i]), labels[i].colour});
  }
  return tracks;
}

// One car per compared selection with a position at the cursor, pointing along its track.
std::vector<MapCarMarker> compared_cars(const FrameContext& frame, const LoadedSession& loaded,
                                        const Comparison& compare, const GpsMapState& map) {
  std::vector<MapCarMarker> cars;
  if (!compare.compare_mode || !loaded.session) return cars;
  std::optional<SlipInput> slip;
  if (map.settings.map_slip) slip = SlipInput{*map.settings.map_slip, map_slip_sign(map.settings)};
  for (const ComparedEntryLabel& label : frame.compared) {
    // The cursor counts from the aligned start of each lap: a start of 100 s, an offset of 2 s and
    // a cursor at 5 s give 103 s in that label's data set.
    const double t = label.start - label.time_offset + frame.cursor_s;
    if (!label.dataset) continue;
    const auto [lat, lng] = map_position_pair(map, *label.dataset);
    const auto marker = compare_marker_position(label, t, lat, lng);
    if (!marker) continue;
    MapCarMarker car{std::nullopt, marker->lat, marker->lon, marker->colour};
    // A missing pose leaves the heading unset, and the car is still shown at its position.
    if (const auto pose = car_pose_at(*label.dataset, lat, lng, slip, t)) {
      car.heading = pose->heading;
    }
    cars.push_back(car);
  }
  return cars;
}

std::size_t entry_lap_count(const LoadedSession& loaded, const Comparison& compare,
                            const ComparedEntry& e) {
  // A source with no lap list counts as 0, so laps that appear for it later change the feed key.
  const std::vector<Lap>* laps = source_laps(loaded, compare, e.source);
  return laps ? laps->size() : 0;
}

std::uint64_t label_version(const ComparedEntryLabel& label) {
  return label.dataset ? label.dataset->data_version : 0;
}

// Compared where they stand, so that an unchanged frame copies nothing.
bool same_feed_inputs(const MapFeedKey& k, const GpsMapState& map, const FrameContext& frame,
                      const LoadedSession& loaded, const Comparison& compare,
                      const PreferenceState& prefs) {
  // Must test each input that `feed_key_of` stores. One that the feed reads but this test leaves
  // out would keep the map stale until some other input changed.
  const Dataset* shown = shown_dataset(loaded);
  const auto& entries = compare.compared_entries;
  // The stored address is only compared, never followed. A data set changed in place keeps its
  // address, so its version and channel count are compared as well.
  if (k.serial != loaded.serial || k.shown != shown ||
      k.shown_version != (shown ? shown->data_version : 0) ||
      k.shown_channels != (shown ? shown->channels.size() : 0) ||
      k.has_session != loaded.session.has_value() || k.joined != loaded.joined_segments ||
      k.laps != loaded.session_laps || k.min_lap_s != frame.min_lap_s ||
      k.cursor_s != frame.cursor_s || k.compare_mode != compare.compare_mode ||
      k.comparison_signature != compare.comparison_signature ||
      k.ref_mode != compare.delta_ref_mode || k.ref_choice != compare.delta_ref_choice ||
      !std::ranges::equal(k.compared, frame.compared) ||
      !std::ranges::equal(k.compared_versions, frame.compared, {}, {}, label_version) ||
      k.source_lap_counts.size() != entries.size()) {
    return false;
  }
  // The sizes were found equal above, so both lists can be walked with one index.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (k.source_lap_counts[i] != entry_lap_count(loaded, compare, entries[i])) return false;
  }
  // The map's settings are tested too, so an edit made on the map itself leads to a new feed. The
  // palette is told apart by its address, not by its colours.
  return k.lat == map_lat(map.settings) && k.lng == map_lng(map.settings) &&
         k.gps_manual == map.settings.map_gps_manual && k.slip == map.settings.map_slip &&
         k.slip_sign == map_slip_sign(map.settings) && k.corners == map_corners(map.settings) &&
         k.corner_cfg == map_corner_config(map.settings) && k.palette == &palette_of(frame) &&
         k.plan_url == prefs.user.map_tiles_plan_url &&
         k.satellite_url == prefs.user.map_tiles_satellite_url;
}

MapFeedKey feed_key_of(const GpsMapState& map, const FrameContext& frame,
                       const LoadedSession& loaded, const Comparison& compare,
                       const PreferenceState& prefs) {
  const Dataset* shown = shown_dataset(loaded);
  MapFeedKey k;
  k.serial = loaded.serial;
  k.shown = shown;
  k.shown_version = shown ? shown->data_version : 0;
  k.shown_channels = shown ? shown->channels.size() : 0;
  k.has_session = loaded.session.has_value();
  k.joined = loaded.joined_segments;
  k.laps = loaded.session_laps;
  k.min_lap_s = frame.min_lap_s;
  k.cursor_s = frame.cursor_s;
  k.compare_mode = compare.compare_mode;
  k.comparison_signature = compare.comparison_signature;
  k.ref_mode = compare.delta_ref_mode;
  k.ref_choice = compare.delta_ref_choice;
  k.compared.assign(frame.compared.begin(), frame.compared.end());
  // Kept beside the labels, in the same order, because a data set's version can move while its
  // label stays equal.
  for (const ComparedEntryLabel& label : frame.compared) {
    k.compared_versions.push_back(label_version(label));
  }
  for (const ComparedEntry& e : compare.compared_entries) {
    k.source_lap_counts.push_back(entry_lap_count(loaded, compare, e));
  }
  k.lat = map_lat(map.settings);
  k.lng = map_lng(map.settings);
  k.gps_manual = map.settings.map_gps_manual;
  k.slip = map.settings.map_slip;
  k.slip_sign = map_slip_sign(map.settings);
  k.corners = map_corners(map.settings);
  k.corner_cfg = map_corner_config(map.settings);
  k.palette = &palette_of(frame);
  k.plan_url = prefs.user.map_tiles_plan_url;
  k.satellite_url = prefs.user.map_tiles_satellite_url;
  return k;
}

}  // namespace

void map_pane_feed(GpsMapState& map, const FrameContext& frame, const LoadedSession& loaded,
                   const Comparison& compare, const PreferenceState& prefs) {
  if (map.feed_key && same_feed_inputs(*map.feed_key, map, frame, loaded, compare, prefs)) return;

  // Comes before the cars, corners and tracks, which all read the pair settled here.
  if (const Dataset* shown = shown_dataset(loaded)) set_map_position_channels(map, *shown);

  // Replaced on each pass that gets here, as the cars follow the cursor. Outside compare mode the
  // result is empty, which takes the earlier cars off the map.
  map.car_markers = compared_cars(frame, loaded, compare, map);

  if (map_corners(map.settings) && loaded.session) {
    const std::vector<ComparedEntryLabel> items = corner_items(frame, loaded, compare);
    if (!items.empty()) {
      const auto positions = map_position_pair(map, *loaded.session);
      std::string key = corners_key(map, positions, items);
      // With compare mode off, a cursor moving within one lap gives the same key, so the corners
      // are worked out again only when another lap is chosen or the data or settings change.
      if (key != map.corners_key) {
        map.corners = map_corners_of(map, positions, items, palette_of(frame));
        map.corners_key = std::move(key);
      }
    }
  }

  // With no compared labels the key shrinks to the channel pair and the rebuilt list is empty,
  // which clears the tracks of an earlier comparison.
  if (loaded.session) {
    std::string key = tracks_key(map, frame.compared);
    if (key != map.compare_tracks_key) {
      map.compare_tracks = compare_tracks_of(map, frame.compared);
      map.compare_tracks_key = std::move(key);
    }
  }

  // The key goes with the corners: if it stayed, switching them on again for the same laps would
  // find an equal key and leave the map without corners.
  if (!map_corners(map.settings) && !map.corners.empty()) {
    map.corners.clear();
    map.corners_key.clear();
  }

  // An unset address becomes an empty text, replacing one given earlier.
  map.tile_server_plan = prefs.user.map_tiles_plan_url.value_or(std::string());
  map.tile_server_satellite = prefs.user.map_tiles_satellite_url.value_or(std::string());
  // Taken after the writes: the position channels may have moved to the best pair.
  map.feed_key =
      std::make_shared<const MapFeedKey>(feed_key_of(map, frame, loaded, compare, prefs));
}

}  // namespace vexo
