#include "data/vehicle_config_json.h"

#include "json/json_record.h"

namespace vexo {

void write_vehicle_config(json::Writer& w, const VehicleConfig& v) {
  w.begin_object();
  w.field_string("name", v.name);
  w.field_f64("mass_kg", v.mass_kg);
  w.field_f64("wheelbase_m", v.wheelbase_m);
  w.field_f64("track_m", v.track_m);
  w.field_f64("cg_height_m", v.cg_height_m);
  w.field_f64("front_mass_pct", v.front_mass_pct);
  w.field_f64("grip_g", v.grip_g);
  w.end_object();
}

Result<VehicleConfig> deserialize_vehicle_config(json::Reader& r) {
  VehicleConfig v;
  const json::Member members[] = {
      json::required<json::read_text>("name", v.name),
      json::required_null_as_nan<json::read_f64>("mass_kg", v.mass_kg),
      json::required_null_as_nan<json::read_f64>("wheelbase_m", v.wheelbase_m),
      json::required_null_as_nan<json::read_f64>("track_m", v.track_m),
      json::required_null_as_nan<json::read_f64>("cg_height_m", v.cg_height_m),
      json::required_null_as_nan<json::read_f64>("front_mass_pct", v.front_mass_pct),
      json::required_null_as_nan<json::read_f64>("grip_g", v.grip_g),
  };
  return json::value_or_error(json::read_record(r, "struct VehicleConfig", members), std::move(v));
}

}  // namespace vexo
