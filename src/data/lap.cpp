#include "data/lap.h"

namespace vexo {

std::string lap_label(const Lap& lap, std::size_t lap_count) {
  if (lap.standing) return "0";
  if (lap.number < 2) return "OUT";
  if (lap.number < lap_count) return std::to_string(lap.number - 1);
  return "IN";
}

}  // namespace vexo
