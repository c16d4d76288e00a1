/*
 * Writes and reads the vehicle profile through a single field table, so both directions use the
 * same keys in the same order.
 */
#include "data/vehicle_config_json.h"

#include "json/json_record.h"

namespace vexo {
namespace {

template <class Self>
auto vehicle_config_table(Self& v) {
  using json::required;
  using Number = json::NullAsNan<json::F64>;
  // Row order counts as well as the keys: the array form is read by position, so moving a row
  // changes its meaning.
  return json::table(
      required<json::Text>("name", v.name), required<Number>("mass_kg", v.mass_kg),
      required<Number>("wheelbase_m", v.wheelbase_m), required<Number>("track_m", v.track_m),
      required<Number>("cg_height_m", v.cg_height_m),
      required<Number>("front_mass_pct", v.front_mass_pct), required<Number>("grip_g", v.grip_g));
}

}  // namespace

void write_vehicle_config(json::Writer& w, const VehicleConfig& v) {
  json::write_record(w, vehicle_config_table(v));
}

Result<VehicleConfig> deserialize_vehicle_config(json::Reader& r) {
  return json::read_with<VehicleConfig>(r, "struct VehicleConfig",
                                        vehicle_config_table<VehicleConfig>);
}

}  // namespace vexo
