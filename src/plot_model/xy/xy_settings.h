#pragma once
// The persisted settings of the X/Y view (its X curves are curves of the window).

#include "plot_model/common/plot_settings.h"

namespace vexo {

struct XySettings {
  XyMode xy_mode = XyMode::Graph;
  bool xy_points = false;
  XyMarker xy_marker = XyMarker::Circle;
  float xy_point_radius = 2.0f;
  bool xy_point_filled = true;
  bool operator==(const XySettings&) const = default;
};

}  // namespace vexo
