#include "rtk/corrected_channels.h"

#include "data/dataset.h"

namespace vexo::rtk {

Result<std::vector<CorrectedChannel>> write_rtk_channels(const Dataset&, const RtkResult&,
                                                         double, std::string_view,
                                                         std::string_view,
                                                         std::optional<std::string_view>) {
  return Err("not built");
}
double interp_clamped(std::span<const double>, std::span<const double>, double) { return 0; }
std::vector<double> finite_nonzero_values(std::span<const double>) { return {}; }

}  // namespace vexo::rtk
