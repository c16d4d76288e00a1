/*
 * Defines four commands on the application state that discard their arguments and return without
 * changing anything.
 */
#include "app/computed_channel_commands.h"

namespace vexo {

void add_delta_channels(AppState& state, DeltaMode mode) {
  (void)state;
  (void)mode;
}

void add_distance_channel(AppState& state) { (void)state; }

void add_vehicle_load_channels(AppState& state) { (void)state; }

void add_gps_accel_channels(AppState& state) { (void)state; }

}  // namespace vexo
