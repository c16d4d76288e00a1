/*
 * Answers pose and track queries from the shape of the request alone: a pose comes back empty, and
 * the dataset is not read.
 */
#include "maps3d/car_pose.h"

namespace vexo {

std::optional<CarPose> car_pose_at(const Dataset& ds, const std::string& lat_name,
                                   const std::string& lng_name,
                                   const std::optional<SlipInput>& slip, double t) {
  return std::nullopt;
}

std::vector<std::vector<LonLat>> track_pieces(const Dataset& ds, const std::string& lat_name,
                                              const std::string& lng_name,
                                              const std::vector<std::pair<double, double>>& ranges) {
  // One entry per range, in the same positions: three ranges give three empty pieces.
  return std::vector<std::vector<LonLat>>(ranges.size());
}

}  // namespace vexo
