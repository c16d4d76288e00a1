#pragma once
// What the single-antenna filter learns at a new GPS fix: the fix itself, the road vehicle's
// constraints, and on straights the course as heading and a level roll.

#include "fusion_mono/mono_gnss_fix.h"
#include "fusion_mono/mono_state.h"

namespace vexo::fusion {

// The updates applied at one sample, as bits.
enum MonoUpdate : unsigned {
  kUpdateZupt = 1u << 0,
  kUpdatePosition = 1u << 1,
  kUpdateVelocity = 1u << 2,
  kUpdateConstraints = 1u << 3,
  kUpdateHeading = 1u << 4,
  kUpdateRoll = 1u << 5,
};

// The fix's position: three rows, or north and east alone when the fix has no height.
bool update_position(MonoFilter& filter, const GnssFix& fix);
// The fix's velocity at the antenna; `w_m` is the measured rate.
bool update_velocity(MonoFilter& filter, const Vec3& z_v, const Vec3& w_m);
// No lateral and no vertical velocity in body axes; the lateral one loosens in corners, told
// by the measured lateral specific force `f_y`.
bool update_constraints(MonoFilter& filter, double f_y);
// Heading pulled to the course χ (rad).
bool update_heading(MonoFilter& filter, double chi);
// Roll pulled to 0.
bool update_roll(MonoFilter& filter);
// Zero velocity.
bool update_zupt(MonoFilter& filter);

// Every update a new fix brings, in order; `m` is the sample's IMU reading. Returns the set
// applied.
unsigned apply_fix_updates(MonoFilter& filter, const GnssFix& fix, const ImuSample& m);

}  // namespace vexo::fusion
