#pragma once
// The GPS steps of the navigation filter: each estimates the error state from one fix,
// applies it to the full state at once and shrinks the covariance. An update whose
// innovation matrix is singular is skipped and leaves state and covariance as they were.

#include "data/fusion_config.h"
#include "fusion/nav_state.h"

namespace vexo::fusion {

// The antenna position (through the lever arm) against the fix: north, east and down, or
// north and east alone when the fix has no altitude (NaN).
void update_nav_position(NavState& s, NavMatrix& p, const NavFix& fix, const FusionConfig& c);

// The horizontal velocity against the fix's speed and course: the speed along the course
// above `init_speed_gate`, a standstill at or below it. Skipped when `gnss_vel_std` is not
// positive, when the speed is unknown, and above the gate when the course is unknown.
void update_nav_velocity(NavState& s, NavMatrix& p, const NavFix& fix, const FusionConfig& c);

// Without any altitude the inertial vertical channel has nothing to hold it: the vertical
// accelerometer bias is unobservable and gravity's fall with height feeds a height error
// back, so height and vertical speed run away over a long session. At a fix without
// altitude the filter takes the vertical speed as zero within `kLevelDriveStd`: a car's
// climb rate stays within a few m/s and averages zero, so it keeps vD and the vertical bias
// bounded while the horizontal solution barely feels it.
inline constexpr double kLevelDriveStd = 1.0;  // m/s
void update_nav_level_drive(NavState& s, NavMatrix& p);

// Subtracts the estimated errors `dx` from the state; the error state is zero afterwards.
void correct_nav_state(NavState& s, const NavVector& dx);

}  // namespace vexo::fusion
