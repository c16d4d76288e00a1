#pragma once
// What the circuit miniature draws each frame: its session, position channels and cars at the
// cursor.

#include <string>
#include <utility>
#include <vector>

#include "map_model/minimap_model.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"

namespace vexo {

// The session the miniature traces: the live one, else the joined laps, else none.
const Dataset* minimap_session(const LoadedSession& loaded);

// The pair the GPS map draws from on the session when there is a map, else the session's best
// pair, else "gps_lat" and "gps_lng".
std::pair<std::string, std::string> minimap_channel_names(const ViewState& view,
                                                          const Dataset* session);

// In comparison mode one car per compared run at the aligned cursor; otherwise the car at
// the cursor in the cursor's colour, or none where there is no position.
std::vector<CarMarker> minimap_markers(const LoadedSession& loaded, const Comparison& compare,
                                       const std::string& lat_name, const std::string& lng_name);

}  // namespace vexo
