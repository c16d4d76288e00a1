#pragma once
// The troposphere's delay on a GPS signal: Saastamoinen's zenith delay for a standard
// atmosphere at the receiver's height.

namespace vexo::rtk {

// Metres at the zenith, for an ellipsoidal height in metres (taken within 0 to 5000 m, where
// the standard atmosphere holds).
double tropo_zenith_delay(double height);

// Along the line of sight at an elevation whose sine is given (floored at 0.05).
double tropo_slant_delay(double zenith_delay, double sin_elevation);

}  // namespace vexo::rtk
