#include "f1/openf1_date.h"

namespace vexo {

std::optional<std::int64_t> parse_rfc3339_micros(std::string_view) { return std::nullopt; }
std::optional<double> parse_rfc3339_seconds(std::string_view) { return std::nullopt; }

}  // namespace vexo
