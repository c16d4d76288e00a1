#pragma once
// The ticked comparison entries in one resolved form (label, data set, span, offset, colour)
// for the views, and one map marker per entry at the cursor.

#include <optional>
#include <string>
#include <vector>

#include "plot_model/common/compared_trace.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

// The last component of a session's source path, the whole text when it has none or it is
// not valid text.
std::string file_label(const std::string& source);

// One label per ticked entry that still resolves, in entry order; empty outside compare
// mode. An entry whose file or lap is gone, or a whole file without samples, is left out.
// The data sets are lent for the frame.
std::vector<ComparedEntryLabel> compared_entry_labels(const LoadedSession& loaded,
                                                      const Comparison& compare);

// A compared selection's place on the map at the cursor.
struct ComparedMarker {
  double lat = 0.0;
  double lon = 0.0;
  std::optional<double> heading;  // not worked out yet: always none
  CurveColor colour;
};

// The position of `label`'s data set at session time `t` on the named channels (the best
// pair when one is missing), linearly between fixes; none outside the track or without a
// finite position.
std::optional<ComparedMarker> compare_marker_position(const ComparedEntryLabel& label, double t,
                                                      const std::string& lat_channel,
                                                      const std::string& lng_channel);

// One marker per entry that has a position at the cursor, aligned by time (entry start minus
// its offset plus the cursor time); empty without a session or outside compare mode.
std::vector<ComparedMarker> compared_points_at_cursor(const LoadedSession& loaded,
                                                      const Comparison& compare,
                                                      const std::string& lat_channel,
                                                      const std::string& lng_channel);

}  // namespace vexo
