#pragma once
// Two sidecar records kept beside the files they describe:
// - GeoRef, in "<model>.georef.json": where a 3D environment model stands on the Earth and
//   which axis convention its source used;
// - Angles, in "<video>.vexoviewer.json": the saved view directions of a 360-degree video
//   (Regard) and the camera's mounting angle.

#include <cstdint>
#include <vector>

namespace vexo {

// Members in their stored order.
struct GeoRef {
  double lat = 0.0;  // origin of the model, degrees
  double lon = 0.0;
  double alt = 0.0;  // metres
  double yaw_deg = 0.0;
  double pitch_deg = 0.0;
  double roll_deg = 0.0;
  double scale = 1.0;  // model units to metres
  bool z_up = false;   // consulted only while `axes` is 0
  std::uint8_t axes = 0;
  bool operator==(const GeoRef&) const = default;
};

// The axis convention of a model's source: codes 1 "Y down (3DGS)", 2 "Z up", 3 "Y up (OBJ)".
enum class ModelAxes : std::uint8_t { YDown = 1, ZUp = 2, YUp = 3 };

// The convention a georeference places its model with: its `axes` code, or, when no code
// was chosen (0, or a code this version does not know), Z up or Y down as `z_up` says.
ModelAxes model_axes(const GeoRef& georef);

// One view direction of a 360-degree video, degrees.
struct Regard {
  float lacet = 0.0f;    // yaw
  float tangage = 0.0f;  // pitch
  float champ = 0.0f;    // field of view
  bool operator==(const Regard&) const = default;
};

struct Angles {
  std::vector<Regard> vues;
  float montage_deg = 0.0f;
  bool operator==(const Angles&) const = default;
};

}  // namespace vexo
