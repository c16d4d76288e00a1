#pragma once
// The GPS map's persisted settings: held by the live map of a tab and by the tab's layout
// record, and copied whole between them. Members are declared in stored order. The stored
// form may leave most of them unset: older layouts did, and a closed map is stored with every
// one unset. Unset reads as what a new map has; a live map holds them all set.

#include <array>
#include <optional>
#include <string>

#include "data/corner_config.h"
#include "data/map_background.h"

namespace vexo {

struct MapSettings {
  std::optional<std::array<float, 4>> map_rect;  // x, y, w, h as fractions of the central area
  // The position channels; unset in a record made while they followed the best pair.
  std::optional<std::string> map_lat;
  std::optional<std::string> map_lng;
  bool map_gps_manual = false;
  bool map_car = true;
  std::optional<std::string> map_slip;  // none: the car is not turned by a slip angle
  // Stored with the car and the slip channel: a record without it leaves all three to the
  // new map.
  std::optional<double> map_slip_sign;
  std::optional<std::string> map_color;  // none: the track in one colour
  // Stored with the colour channel and its scale: a record without it leaves them to the
  // new map.
  std::optional<bool> map_color_auto;
  std::optional<double> map_color_lo;
  std::optional<double> map_color_hi;
  std::optional<bool> map_corners;
  std::optional<CornerConfig> map_corner_cfg;
  std::optional<MapBackground> map_background;
  bool operator==(const MapSettings&) const = default;
};

inline const std::string& map_lat(const MapSettings& s) {
  static const std::string kNone;
  return s.map_lat ? *s.map_lat : kNone;
}
inline const std::string& map_lng(const MapSettings& s) {
  static const std::string kNone;
  return s.map_lng ? *s.map_lng : kNone;
}
inline double map_slip_sign(const MapSettings& s) {
  return s.map_slip_sign.value_or(1.0);
}
inline bool map_color_auto(const MapSettings& s) {
  return s.map_color_auto.value_or(true);
}
inline double map_color_lo(const MapSettings& s) {
  return s.map_color_lo.value_or(0.0);
}
inline double map_color_hi(const MapSettings& s) {
  return s.map_color_hi.value_or(1.0);
}
inline bool map_corners(const MapSettings& s) {
  return s.map_corners.value_or(false);
}
inline CornerConfig map_corner_config(const MapSettings& s) {
  return s.map_corner_cfg.value_or(CornerConfig{});
}
inline MapBackground map_background(const MapSettings& s) {
  return s.map_background.value_or(MapBackground::Plan);
}

// Gives every unset setting the value of a new map, so that a live map holds them all.
inline void fill_unset(MapSettings& s) {
  s.map_lat = map_lat(s);
  s.map_lng = map_lng(s);
  s.map_slip_sign = map_slip_sign(s);
  s.map_color_auto = map_color_auto(s);
  s.map_color_lo = map_color_lo(s);
  s.map_color_hi = map_color_hi(s);
  s.map_corners = map_corners(s);
  s.map_corner_cfg = map_corner_config(s);
  s.map_background = map_background(s);
}

}  // namespace vexo
