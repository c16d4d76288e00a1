#pragma once
// What the shell holds of a tab's GPS map: the map's own state lives with the map views;
// the shell moves it between the live slot and the tabs, reads its saved settings and takes
// its one-shot requests. Until the map views exist it carries only those fields.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "data/corner_config.h"
#include "data/dataset.h"
#include "data/lap.h"
#include "data/lap_config.h"
#include "plot_window/plot_window.h"
#include "settings/layout_config.h"  // MapBackground

namespace vexo {

struct GpsMapState {
  std::uint32_t id = 0;  // the state's identity: `map_counter` when it was made
  bool open = true;
  std::optional<std::string> map_lat;  // chosen by hand when `map_gps_manual`
  std::optional<std::string> map_lng;
  bool map_gps_manual = false;  // false: the position channels were chosen automatically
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

  // Saved settings of the view.
  std::optional<std::string> map_slip;   // slip-angle channel drawn on the car
  double map_slip_sign = 1.0;            // +1 or −1, the view's invert option
  std::optional<std::string> map_color;  // channel that colours the track
  bool map_color_auto = true;            // the colour scale follows the channel's range
  double map_color_lo = 0.0;
  double map_color_hi = 1.0;
  std::array<double, 2> color_range{0.0, 1.0};  // the colour channel's finite range
  bool map_car = true;
  bool map_corners = false;
  CornerConfig map_corner_cfg;
  MapBackground map_background = MapBackground::Plan;
};

// A map state on the session's best position pair ("gps_lat" and "gps_lng" without one),
// identified by `id_salt`; the caller advances its counter.
GpsMapState new_gps_map_state_auto(const Dataset& ds, std::uint32_t id_salt);

// A map state on the given position channels with its track built; the slip channel is
// "fus_slip" inverted when the session has it, else "fused_beta" as it is, else none.
GpsMapState new_gps_map_state(const Dataset& ds, std::uint32_t id, std::string lat,
                              std::string lng);

// Rebuilds what the state derives from its channels: the colour channel's finite range (0 to
// 1 when it has no value or a single one), copied into the colour scale when it is automatic.
void refresh_map_track(GpsMapState& map, const Dataset& ds);

}  // namespace vexo
