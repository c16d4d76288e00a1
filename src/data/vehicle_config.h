#pragma once
// The vehicle profile: a quasi-static model of the car (no suspension, no aero) from which the
// wheel loads and the share of grip in use are derived. The layout saves it; the computation
// clamps what it reads and never changes it.

#include <string>

namespace vexo {

struct VehicleConfig {
  std::string name;
  double mass_kg = 1300.0;  // car, driver and fuel
  double wheelbase_m = 2.6;
  double track_m = 1.55;  // average of the two axles
  double cg_height_m = 0.5;
  double front_mass_pct = 52.0;  // share of the mass on the front axle
  double grip_g = 1.2;           // peak combined acceleration, 100 % of grip_use
  bool operator==(const VehicleConfig&) const = default;
};

}  // namespace vexo
