#pragma once
// Keeps the live GPS map in step with the session: its position channels, the compared cars,
// tracks and corners, and the tile servers. The gate, the split lines and the selected lap it
// reads from the frame's context. A frame whose inputs equal the last fed ones writes nothing,
// so an idle frame costs a comparison.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/joined_laps.h"
#include "data/corner_config.h"
#include "map_model/gps_map_state.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/frame_context.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/prefs/preference_state.h"

namespace vexo {

// Everything the feed reads, as it stood when it last wrote the map.
struct MapFeedKey {
  std::uint64_t serial = 0;
  const Dataset* shown = nullptr;
  std::uint64_t shown_version = 0;
  std::size_t shown_channels = 0;
  bool has_session = false;
  std::vector<JoinSegment> joined;
  std::vector<Lap> laps;
  double min_lap_s = 0.0;
  double cursor_s = 0.0;
  bool compare_mode = false;
  std::string comparison_signature;
  DeltaRefMode ref_mode = DeltaRefMode::Fastest;
  std::optional<DeltaRefChoice> ref_choice;
  std::vector<ComparedEntryLabel> compared;
  std::vector<std::uint64_t> compared_versions;  // of each label's data set
  std::vector<std::size_t> source_lap_counts;    // of each entry's source
  std::string lat;
  std::string lng;
  bool gps_manual = false;
  std::optional<std::string> slip;
  double slip_sign = 1.0;
  bool corners = false;
  CornerConfig corner_cfg;
  const fw::Palette* palette = nullptr;
  std::optional<std::string> plan_url;
  std::optional<std::string> satellite_url;
};

// `frame` gives the compared labels, the cursor, the minimum lap time and the palette.
void map_pane_feed(GpsMapState& map, const FrameContext& frame, const LoadedSession& loaded,
                   const Comparison& compare, const PreferenceState& prefs);

// The time at which the map shows the car for the cursor `cursor_s` of the shown axis: as it
// is on the joined laps while they are shown, else in session time (compare mode aligns the
// cursor on a lap).
double map_time(const LoadedSession& loaded, const Comparison& compare, double cursor_s);

}  // namespace vexo
