#pragma once
// The rows of the vehicle profile editor: the profile's name, and one number of the profile
// with its label, unit, drag speed, range and hover hint.

#include <string>
#include <string_view>

namespace vexo {

struct VehicleNumberRow {
  std::string_view label;
  std::string_view hint;  // the number field's hover text; empty for none
  std::string_view unit;  // follows the number, e.g. " kg"
  double speed = 1.0;     // change per point of pointer travel
  double min = 0.0;
  double max = 0.0;
};

// "Nom" / "Name", then the field that edits the name at each keystroke.
void vehicle_name_row(std::string& name);

// The label in a 190 × 18 cell, then the drag field on `value` kept within the row's range;
// typed text is read in either language and ignored when it is no number.
void vehicle_number_row(const VehicleNumberRow& row, double& value);

// The decimals a drag field shows for its speed: enough to show one step (5 → 0, 0.5 → 1,
// 0.05 and 0.01 → 2).
int decimals_for_drag_speed(double speed);

}  // namespace vexo
