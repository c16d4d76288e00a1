#pragma once
// The persisted settings of the G-G view.

namespace vexo {

struct GgSettings {
  bool gg_follow = true;
  double gg_max = 0.0;
  bool operator==(const GgSettings&) const = default;
};

}  // namespace vexo
