#pragma once
// The loaded session and everything derived from it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/joined_laps.h"
#include "data/dataset.h"
#include "data/file_meta.h"
#include "data/lap.h"
#include "data/lap_config.h"
#include "rtk/corrected_channels.h"
#include "session/channels/channel_requests.h"
#include "session/loading/split_mode.h"

namespace vexo {

// The loaded session and everything derived from it. Installing or closing a session
// replaces this record whole, so nothing derived from one file outlives it.
// What only a session file keeps, as it stood when the session was installed or last saved:
// the lap split and the names of the computed channels. Quitting compares the session with it.
struct SessionSaveMark {
  LapConfig lap_config;
  bool laps_edited = false;
  std::vector<std::string> computed_channels;
  bool operator==(const SessionSaveMark&) const = default;
};

struct LoadedSession {
  std::optional<Dataset> session;
  // Counts the sessions installed and closed: a background job that delivers to "the
  // session" checks that it is still the one it started with.
  std::uint64_t serial = 0;
  // The joined-laps view of `selected_laps`, rebuilt from scratch by
  // `build_lap_selection_view`; while `lap_view` is set it is what the views draw, and
  // `cursor_time` counts on its axis.
  std::optional<Dataset> lap_view;
  std::vector<JoinSegment> joined_segments;  // empty without a joined view
  double joined_total_s = 0.0;
  std::vector<Lap> joined_laps;
  std::vector<std::vector<double>> joined_sector_durations;
  double cursor_time = 0.0;
  FileMeta file_meta;
  std::vector<Lap> session_laps;
  std::vector<std::vector<double>> sector_times;
  bool session_laps_given = false;
  bool laps_edited = false;        // laps erased or merged by hand since the last recomputation
  std::vector<double> lap_speeds;  // per lap, top speed in km/h; empty without a speed channel
  std::vector<std::uint8_t> lap_marks;     // one byte per lap, 255 for a new lap
  std::vector<std::size_t> selected_laps;  // the lap selector's choice, in choice order
  std::size_t selected_lap = 0;            // the lap strip's current lap
  std::optional<std::size_t> reference_lap_pin;
  SplitMode split_mode;
  std::vector<Seg> sector_lines;
  // The latitude and longitude channels the last lap recomputation cut the laps on.
  std::pair<std::string, std::string> lap_positions;
  // Names of the channels `apply_channel_aliases` made in `session`.
  std::vector<std::string> alias_channels;
  SessionSaveMark saved_mark;
  // The corrected GPS channels of the last base correction, stored again after each fusion
  // run; none before the first.
  std::optional<std::vector<rtk::CorrectedChannel>> rtk_channels;
  // The edits of `session`'s channel table asked for this frame, made by the frame's channel
  // step; they name this session's channels, so they go with it.
  ChannelChanges channel_changes;
};

// The session data set that plots and maps draw: the joined laps when shown, else the
// session; null with neither.
const Dataset* shown_dataset(const LoadedSession& loaded);
Dataset* shown_dataset(LoadedSession& loaded);

}  // namespace vexo
