#include "rinex/rinex_navigation.h"

#include <limits>

namespace vexo::rinex {

double nav_field(std::string_view, std::size_t) { return std::numeric_limits<double>::quiet_NaN(); }
Result<EphemerisTable> read_rinex_navigation(std::string_view) { return Err("not built"); }

}  // namespace vexo::rinex
