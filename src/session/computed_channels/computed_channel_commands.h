#pragma once
// The user commands that turn computed series into channels of the loaded session and say in
// the status line what happened. Each computes at once on the UI thread and returns the
// channels to store as requests for the frame's channel step; nothing without a session or
// when it cannot compute.

#include <cstdint>

#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"

namespace vexo {

enum class DeltaMode : std::uint8_t { ByDistance, ByGps };

// `delta_t` (by distance) or `delta_gps` (by GPS position) against the reference lap: the lap
// chosen in the lap strip, else the shortest lap that is neither the first nor the last.
ChannelChanges add_delta_channels(const LoadedSession& loaded, StatusLine& status,
                                  const LapConfig& lap_config, DeltaMode mode);

// `distance` (m) from the speed channel, else from the GPS track.
ChannelChanges add_distance_channel(const LoadedSession& loaded, StatusLine& status);

// `grip_use`, the four wheel loads, `load_front` and, with a yaw-rate channel, `dbeta_dt`,
// from the vehicle profile, on the GPS path's time base.
ChannelChanges add_vehicle_load_channels(const LoadedSession& loaded, StatusLine& status,
                                         const VehicleConfig& profile);

// `gps_a_long`, `gps_a_lat` and `gps_slope` recomputed from the GPS track.
ChannelChanges add_gps_accel_channels(const LoadedSession& loaded, StatusLine& status);

}  // namespace vexo
