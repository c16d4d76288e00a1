#pragma once
// Cutting a session into laps and sectors: manual cuts, a threshold trigger, a GPS gate, the
// minimum gap and the standing start. Pure functions over the session; the track helpers are
// shared with the sector, corner and circuit code.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "data/dataset.h"
#include "data/lap.h"
#include "data/lap_config.h"

namespace vexo {

// A session's valid GPS fixes: times (s) and [latitude, longitude] (degrees), equal
// lengths. Empty when either channel is missing.
struct TrackPoints {
  std::vector<double> times;
  std::vector<std::array<double, 2>> points;
};

// The session's laps under `config`, the gate and the GPS speed fallback reading the named
// position channels. Empty when nothing is cut: a session without cuts has no lap at all.
std::vector<Lap> compute_laps(const Dataset& ds, const LapConfig& config, std::string_view lat_name,
                              std::string_view lng_name);

// The same on a track already taken with `gps_track_points` for the position pair, so that
// one recomputation extracts the track once for the laps and the sectors.
std::vector<Lap> compute_laps(const Dataset& ds, const LapConfig& config, const TrackPoints& track);

// The same with the gate's crossing times already found (`track_crossings`, in track order),
// so that no track is written out for the gate: the named position channels are then read
// only by the standing start's GPS speed, when the session has no "gps_speed_kmh" channel.
std::vector<Lap> compute_laps(const Dataset& ds, const LapConfig& config,
                              std::span<const double> gate_crossings, std::string_view lat_name,
                              std::string_view lng_name);

// The least time between two kept cuts: `min_lap_s`, raised to 0.2 s when smaller or NaN.
double min_lap_gap(const LapConfig& config);

// The session's valid GPS fixes, see `gps_track_points`.
TrackPoints gps_track_points(const Dataset& ds, std::string_view lat_name,
                             std::string_view lng_name);

// The times at which the track crosses the gate segment, in track order, both directions.
std::vector<double> gate_crossing_times(std::span<const double> times,
                                        std::span<const std::array<double, 2>> points,
                                        const GateConfig& gate);

// n sorted boundaries give n − 1 laps numbered from 1, none standing.
std::vector<Lap> laps_from_boundaries(std::span<const double> boundaries);

// The channel's values calibrated, resampled onto `reference` unless it already uses it.
std::vector<double> calibrated_channel_values(const Dataset& ds, std::size_t channel,
                                              std::span<const double> reference);

// Per lap, its sector durations in time order: one sector per lap without split lines,
// else one more than the lines crossed inside the lap (first crossing of each line).
std::vector<std::vector<double>> compute_lap_sectors(const Dataset& ds, std::span<const Lap> laps,
                                                     std::span<const Seg> splits,
                                                     std::string_view lat_name,
                                                     std::string_view lng_name);
std::vector<std::vector<double>> compute_lap_sectors(std::span<const Lap> laps,
                                                     std::span<const Seg> splits,
                                                     const TrackPoints& track);
// The same with each split line's crossing times already found, in the order of the lines.
std::vector<std::vector<double>> compute_lap_sectors(
    std::span<const Lap> laps, std::span<const std::vector<double>> split_crossings);

// Per lap, the highest finite speed in km/h inside it (NaN when none), from
// "gps_speed_kmh", else "fus_speed_kmh", else "speed_kmh" (`find_channel`); empty when the
// session has none of them or there is no lap.
std::vector<double> lap_top_speeds(const Dataset& ds, std::span<const Lap> laps);

}  // namespace vexo
