#include "analysis/delta_channels.h"

namespace vexo {

std::size_t GridCellHash::operator()(const GridCell& c) const noexcept {
  return std::hash<std::int64_t>()(c.cx) ^ (std::hash<std::int64_t>()(c.cy) << 1);
}

std::optional<PositionSeries> position_series(const Dataset&) {
  return std::nullopt;
}

DeltaReference build_delta_reference(const Dataset&, const Lap&, std::optional<SeriesView>) {
  return {};
}

std::optional<DeltaSeries> delta_t_by_distance(std::span<const Lap>, SeriesView,
                                               const DeltaReference&) {
  return std::nullopt;
}

std::optional<DeltaSeries> delta_t_by_gps(const Dataset&, std::span<const Lap>,
                                          const DeltaReference&) {
  return std::nullopt;
}

std::vector<std::optional<TimeDistanceTable>> laps_reference_distance_by_gps(
    std::span<const LapSpan> entries, const DeltaReference&) {
  return std::vector<std::optional<TimeDistanceTable>>(entries.size());
}

std::optional<std::size_t> match_reference_point(GpsMatcher&, double, double) {
  return std::nullopt;
}

std::optional<std::size_t> nearest_reference_point(const DeltaReference&, double, double,
                                                   std::optional<PathWindow>) {
  return std::nullopt;
}

}  // namespace vexo
