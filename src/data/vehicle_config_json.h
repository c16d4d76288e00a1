#pragma once
// Stored form of the vehicle profile, in the layout:
//   VehicleConfig  {"name": text, "mass_kg": f64, "wheelbase_m": f64, "track_m": f64,
//                  "cg_height_m": f64, "front_mass_pct": f64, "grip_g": f64}, every key
//                  required; also read from an array of the seven values in that order.
// An optional one (`json::read_optional<deserialize_vehicle_config>`) is null or that object.

#include "base/result.h"
#include "data/vehicle_config.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo {

void write_vehicle_config(json::Writer& w, const VehicleConfig& v);
Result<VehicleConfig> deserialize_vehicle_config(json::Reader& r);

}  // namespace vexo
