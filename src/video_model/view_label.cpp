#include "video_model/view_label.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <string>

#include "i18n/i18n.h"

namespace vexo {

std::string view_direction_label(const VideoView& view) {
  const float yaw = view.yaw;
  // The distance to each axis is taken modulo a turn as it comes, without folding 350°
  // onto −10°: the names are for the four directions a view starts at and stays near.
  const std::array<float, 4> distances = {std::fabs(yaw), std::fabs(yaw - 90.0f),
                                          std::fabs(yaw + 90.0f), std::fabs(yaw - 180.0f)};
  for (std::size_t i = 0; i < distances.size(); ++i) {
    if (std::fmod(distances[i], 360.0f) < 15.0f) {
      const ViewPreset& preset = view_preset(i);
      return translate(preset.label_fr, preset.label_en);
    }
  }
  return localize_numbers(fmt::format("{:.0f}°", yaw));
}

}  // namespace vexo
