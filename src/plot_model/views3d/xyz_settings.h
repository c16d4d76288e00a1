#pragma once
// The persisted settings of the X/Y/Z view.

namespace vexo {

struct XyzSettings {
  float xyz_yaw = 0.7f;
  float xyz_pitch = 0.42f;
  float xyz_zoom = 1.0f;
  bool xyz_persp = false;
  bool xyz_connect = false;
  bool xyz_follow = true;
  bool operator==(const XyzSettings&) const = default;
};

}  // namespace vexo
