#pragma once
// The accelerometers as the orientation mode's vertical: the specific force less the car's
// own acceleration, which the GPS tells.
//
// The GPS gives that acceleration only as a mean between fixes, held until the next one,
// late and noisy: an accelerometer sample compared with a derivative of the held fixes is off
// by the lag in every transient and by the speed noise over a tenth of a second, and a car
// braking or turning in reads tilted by degrees. So the specific force is summed in
// navigation axes, and the vertical is measured at the GPS updates over a window of at least
// GpsWindow::kWindow seconds: the mean specific force less the mean acceleration that the GPS
// readings at the window's two ends give over the same times.

#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "data/fusion_config.h"
#include "fusion/attitude.h"
#include "fusion/fusion_inputs.h"

namespace vexo::fusion {

// The sums of one window. With a course the GPS readings are the velocity (north, east) and
// the acceleration is their chord: it holds through sideslip, where the path turns faster or
// slower than the nose. Without one the speed's chord is taken along the mean heading, and
// the turn from speed × yaw rate at each sample, both in the filter's own heading, which
// then cancels out: read from a yaw that nothing measures, the velocity would turn with
// every correction of it.
class GpsWindow {
 public:
  static constexpr double kWindow = 0.7;        // s: the speed noise over it is small
  static constexpr double kMaxWindow = 3.0;     // s: past that, a gap in the fixes
  static constexpr double kMarkSpacing = 0.05;  // s: a GPS faster than 20 Hz is read at 20 Hz
  static constexpr double kStandStill = 1.0;    // s: an unchanged fix still closes a window

  explicit GpsWindow(bool has_course) : has_course_(has_course) {}

  // The sample's specific force in navigation axes over its step, and the heading's forward
  // direction; without a course, the acceleration of the turn (speed × yaw rate, to the
  // right of the heading).
  void add(const Vec3& f_n, const Vec3& forward, const Vec3& turn, double dt);

  // Whether the GPS reading at `t` closes a window: a new fix, or the same one held for a
  // second (a car standing still, or cruising, reads the same).
  bool is_mark(double t, bool changed) const;

  struct Mean {
    Vec3 vertical;  // the mean specific force less the mean acceleration, navigation axes
    double accel;   // the magnitude of that mean acceleration
    double age;     // s from the window's middle to its end
  };
  // Marks `t` with the GPS reading there: the velocity in navigation axes with a course, the
  // speed in x without. The mean over the window this closes, if one of kWindow to
  // kMaxWindow seconds ends here.
  std::optional<Mean> mark(double t, const Vec3& reading);

 private:
  struct Mark {
    double t = 0;
    Vec3 reading = Vec3::Zero();
    Vec3 sum = Vec3::Zero();
    Vec3 forward_sum = Vec3::Zero();
    Vec3 turn_sum = Vec3::Zero();
    double covered = 0;
  };
  static constexpr std::size_t kMarks = 64;  // 3 s at 20 Hz
  bool has_course_;
  std::array<Mark, kMarks> marks_{};
  std::size_t head_ = 0, count_ = 0;
  Vec3 sum_ = Vec3::Zero();
  Vec3 forward_sum_ = Vec3::Zero();
  Vec3 turn_sum_ = Vec3::Zero();
  double covered_ = 0;
};

// What the accelerometers say of the vertical at a sample, and how far to trust it.
struct Vertical {
  Vec3 f;           // the specific force less the car's own acceleration, body axes
  double variance;  // m²/s⁴ per axis
  double age;       // s from the middle of the time it stands for to now
};

// Without a speed (or with the compensation turned off) the car's own acceleration is taken
// as zero and each sample is read as it is; otherwise over the GPS windows. A window whose
// mean acceleration is large is trusted less, in proportion (kDynamicShare of it as a
// standard deviation): that is where what the GPS cannot see (sideslip read as heading, the
// antenna's own motion) weighs most.
class VerticalReference {
 public:
  static constexpr double kDynamicShare = 0.5;

  VerticalReference(const FusionConfig& config, const GpsSeries& gps);

  // `f` the accelerometers, `r` the attitude's rotation, `w_raw` the gyro rates before the
  // bias estimate; `v` and `course` the held GPS speed and course (course 0 when there is
  // none), `fix_ok` whether the fix is valid.
  std::optional<Vertical> at_sample(double t, double dt, const Vec3& f, const Mat3& r,
                                    const Vec3& w_raw, double v, double course, bool fix_ok);

 private:
  bool windowed_, has_course_;
  double variance_;
  GpsWindow window_;
  double last_v_ = std::numeric_limits<double>::quiet_NaN();
  double last_course_ = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace vexo::fusion
