#pragma once
// What the shell holds of a tab's GPS map: the map's own state lives with the map views;
// the shell moves it between the live slot and the tabs, reads its saved settings and takes
// its one-shot requests. Until the map views exist it carries only those fields.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "data/dataset.h"
#include "data/lap.h"
#include "data/lap_config.h"
#include "plot_window/plot_window.h"

namespace vexo {

struct GpsMapState {
  std::uint32_t id = 0;  // the state's identity: `map_counter` when it was made
  bool open = true;
  std::optional<std::string> map_lat;  // chosen by hand when `map_gps_manual`
  std::optional<std::string> map_lng;
  bool map_gps_manual = false;
  std::optional<RelativeRect> current_rect;
  std::optional<RelativeRect> restore_rect;  // a saved rectangle to apply once
  std::optional<PlotWindowPlacement> placement;
  // Two clicks place a gate: `placing_gate` is set by the lap settings' gate control, the
  // first click fills `pending_gate_point`, the second the gate the frame takes and clears.
  bool placing_gate = false;
  std::optional<std::array<double, 2>> pending_gate_point;
  std::optional<GateConfig> gate_request;
  std::optional<Seg> split_request;
  bool placing_split = false;
};

// A map state on the session's best position pair ("gps_lat" and "gps_lng" without one),
// identified by `id_salt`; the caller advances its counter.
GpsMapState new_gps_map_state_auto(const Dataset& ds, std::uint32_t id_salt);

}  // namespace vexo
