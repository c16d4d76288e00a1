#include "data/corner_config_json.h"

#include "json/json_record.h"

namespace vexo {

void write_corner_config(json::Writer& w, const CornerConfig& v) {
  w.begin_object();
  w.field_f64("r_enter", v.r_enter);
  w.field_f64("min_angle_deg", v.min_angle_deg);
  w.field_f64("merge_gap_m", v.merge_gap_m);
  w.end_object();
}

Result<CornerConfig> read_corner_config(json::Reader& r) {
  CornerConfig v;
  const json::Member members[] = {
      json::required_null_as_nan<json::read_f64>("r_enter", v.r_enter),
      json::required_null_as_nan<json::read_f64>("min_angle_deg", v.min_angle_deg),
      json::required_null_as_nan<json::read_f64>("merge_gap_m", v.merge_gap_m),
  };
  return json::value_or_error(json::read_record(r, "struct CornerConfig", members), std::move(v));
}

}  // namespace vexo
