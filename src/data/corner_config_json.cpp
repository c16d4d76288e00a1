/*
 * Writes and reads the corner thresholds through one field table, so both directions share the
 * same keys and order; the table is a template because writing passes a const value and reading a
 * mutable one.
 */
#include "data/corner_config_json.h"

#include "json/json_record.h"

namespace vexo {
namespace {

template <class Self>
auto corner_config_table(Self& v) {
  using Number = json::NullAsNan<json::F64>;
  return json::table(json::required<Number>("r_enter", v.r_enter),
                     json::required<Number>("min_angle_deg", v.min_angle_deg),
                     json::required<Number>("merge_gap_m", v.merge_gap_m));
}

}  // namespace

void write_corner_config(json::Writer& w, const CornerConfig& v) {
  json::write_record(w, corner_config_table(v));
}

Result<CornerConfig> read_corner_config(json::Reader& r) {
  return json::read_with<CornerConfig>(r, "struct CornerConfig", corner_config_table<CornerConfig>);
}

}  // namespace vexo
