#pragma once
// The persisted settings of the time view drawn in 3D.

namespace vexo {

struct Time3dSettings {
  bool fx3d = false;
  float fx3d_yaw = 0.55f;
  float fx3d_pitch = 0.35f;
  float fx3d_zoom = 1.0f;
  bool operator==(const Time3dSettings&) const = default;
};

}  // namespace vexo
