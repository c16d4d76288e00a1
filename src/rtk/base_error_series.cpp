#include "rtk/base_error_series.h"

namespace vexo::rtk {

Result<BaseErrorSeries> base_error_series(const std::vector<SppSolution>&,
                                          const std::optional<Ecef>&, bool, double, double,
                                          double, std::vector<std::string>&) {
  return Err("not built");
}
double decimal_year(double) { return 0; }
double median_of(std::span<const double>) { return 0; }
Ecef median_position(const std::vector<SppSolution>&) { return {}; }
Enu ecef_delta_to_enu(const Ecef&, double, double) { return {}; }
double population_std_dev(std::span<const double>) { return 0; }
std::vector<double> smooth_error_series(std::span<const double>, std::span<const double>,
                                        double) {
  return {};
}
std::vector<bool> valid_solution_mask(const std::vector<SppSolution>&, std::span<const double>,
                                      std::span<const double>, std::span<const double>) {
  return {};
}

}  // namespace vexo::rtk
