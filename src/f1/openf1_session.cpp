#include "f1/openf1_session.h"

namespace vexo {

Result<DriverLoad> openf1_driver_load_from_bodies(const Session&, const Driver&, std::string_view,
                                                  std::optional<std::string_view>,
                                                  std::optional<std::string_view>) {
  return Err("not built yet");
}
std::vector<Lap> build_openf1_laps(std::span<const LapRow>, double, double) { return {}; }

}  // namespace vexo
