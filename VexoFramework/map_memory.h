#pragma once
// What the slippy map remembers of its view between frames: where it is centred and at
// which zoom. It needs no GUI, so the map's state can live in records tested without one.

#include <array>
#include <optional>

namespace vexo::fw {

inline constexpr double kMapMinZoom = 2.0;
inline constexpr double kMapMaxZoom = 19.0;

struct MapMemory {
  // [lon, lat]; none while the view follows the reference position handed to the widget.
  std::optional<std::array<double, 2>> center;
  double zoom = 16.0;

  // Centres the view exactly on a position; the view no longer follows the reference.
  void center_at(const std::array<double, 2>& lon_lat) { center = lon_lat; }
  // False, and nothing changes, outside the allowed range or for a non-finite zoom.
  bool set_zoom(double z) {
    if (!(z >= kMapMinZoom && z <= kMapMaxZoom)) return false;
    zoom = z;
    return true;
  }
  // The centre in use: the remembered one, else the reference position.
  std::array<double, 2> center_or(const std::array<double, 2>& reference) const {
    return center.value_or(reference);
  }
};

}  // namespace vexo::fw
