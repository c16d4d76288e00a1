#pragma once
// The vehicle profile window: the car's running mass, wheelbase, track, centre-of-gravity
// height, front mass share and reference grip, edited in place, and the button that computes
// the grip-use, wheel-load and balance channels from them.

#include "data/vehicle_config.h"

namespace vexo {

// The window's body. Every edit lands in `profile` at once; "Calculer les canaux" sets
// `compute_requested`, and nothing is computed here.
void vehicle_profile_editor(VehicleConfig& profile, bool& compute_requested);

// While its open flag is set: the window "Profil véhicule", with or without a session. True
// when its button was clicked: the load channels are then to be computed, once, from the
// profile as this frame left it.
bool vehicle_profile_step(bool& open, VehicleConfig& profile);

}  // namespace vexo
