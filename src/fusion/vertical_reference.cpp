/*
 * Turns accelerometer samples into a reading of the vertical, either one by one or as means over
 * GPS windows. In the windowed case at_sample adds each step to running sums, and GpsWindow::mark
 * subtracts the sums stored at an earlier mark to get the means. The sums are never reset, so
 * overlapping windows share them. A sample is added before its mark, or the window would lack its
 * last step.
 */
#include "fusion/vertical_reference.h"

#include <algorithm>
#include <cmath>

namespace vexo::fusion {

namespace {

constexpr double kCourseDegToRad = 0.017453292519943295;

// The heading's direction in navigation axes, horizontal: forward and right of the car. Read
// straight from R's first column; straight up or down the yaw is 0.
struct Heading {
  Vec3 forward, right;
};

Heading heading_of(const Mat3& r) {
  const double horizontal = std::sqrt(r(0, 0) * r(0, 0) + r(1, 0) * r(1, 0));
  const bool level_enough = std::abs(r(2, 0)) < 1.0 && horizontal > 0.0;
  const double c = level_enough ? r(0, 0) / horizontal : 1.0;
  const double s = level_enough ? r(1, 0) / horizontal : 0.0;
  return {{c, s, 0.0}, {-s, c, 0.0}};
}

}  // namespace

void GpsWindow::add(const Vec3& f_n, const Vec3& forward, const Vec3& turn, double dt) {
  sum_ += f_n * dt;
  forward_sum_ += forward * dt;
  turn_sum_ += turn * dt;
  covered_ += dt;
}

bool GpsWindow::is_mark(double t, bool changed) const {
  if (count_ == 0) return true;
  // The newest mark sits just behind head_; adding kMarks first keeps the unsigned index from
  // wrapping below zero at head_ 0, which gives 63.
  const double since = t - marks_[(head_ + kMarks - 1) % kMarks].t;
  return since >= kMarkSpacing && (changed || since >= kStandStill);
}

std::optional<GpsWindow::Mean> GpsWindow::mark(double t, const Vec3& reading) {
  marks_[head_] = {t, reading, sum_, forward_sum_, turn_sum_, covered_};
  head_ = (head_ + 1) % kMarks;
  count_ = std::min(count_ + 1, kMarks);
  // Starts at 2 because 1 is the mark just written, and goes back in time, so the shortest window
  // that reaches kWindow wins: with marks 1 s apart it spans 1 s and age is 0.5.
  for (std::size_t back = 2; back <= count_; ++back) {
    const Mark& m = marks_[(head_ + kMarks - back) % kMarks];
    const double span = t - m.t;
    if (span < kWindow) continue;
    const double covered = covered_ - m.covered;
    // A gap in the fixes, or in the accelerometers: no mean to speak of.
    if (span > kMaxWindow || !(covered > 0.5 * span)) return std::nullopt;
    // Without a course, 10 to 12 m/s over 1 s gives 2 m/s² along the mean heading, plus the mean
    // turn.
    const Vec3 a =
        has_course_
            ? Vec3((reading - m.reading) / span)
            : Vec3((reading.x() - m.reading.x()) / span * (forward_sum_ - m.forward_sum) / covered +
                   (turn_sum_ - m.turn_sum) / covered);
    return Mean{(sum_ - m.sum) / covered - a, a.norm(), 0.5 * span};
  }
  return std::nullopt;
}

// window_ is built from has_course_, so has_course_ must stay declared before it.
VerticalReference::VerticalReference(const FusionConfig& config, const GpsSeries& gps)
    : windowed_(config.comp_kinematic && gps.speed.has_value()),
      has_course_(gps.course.has_value()),
      variance_(config.accel_noise * config.accel_noise),
      window_(has_course_) {}

std::optional<Vertical> VerticalReference::at_sample(double t, double dt, const Vec3& f,
                                                     const Mat3& r, const Vec3& w_raw, double v,
                                                     double course, bool fix_ok) {
  if (!windowed_) return Vertical{f, variance_, 0.0};
  const double speed = std::max(v, 0.0);
  if (dt > 0 && f.allFinite() && std::isfinite(v)) {
    const Heading heading = heading_of(r);
    // The raw rate: the yaw rate's bias is not measured without a course.
    const Vec3 turn =
        has_course_ ? Vec3::Zero() : Vec3(speed * r.row(2).dot(w_raw) * heading.right);
    window_.add(r * f, heading.forward, turn, dt);
  }
  const bool changed = v != last_v_ || course != last_course_;
  last_v_ = v;
  last_course_ = course;
  if (!fix_ok || !std::isfinite(v) || !std::isfinite(course) || !window_.is_mark(t, changed))
    return std::nullopt;
  const double c = course * kCourseDegToRad;
  const Vec3 reading =
      has_course_ ? Vec3(speed * std::cos(c), speed * std::sin(c), 0.0) : Vec3(speed, 0, 0);
  const std::optional<GpsWindow::Mean> mean = window_.mark(t, reading);
  if (!mean) return std::nullopt;
  // A mean acceleration of 2 m/s² gives sd 1 and adds 1 m²/s⁴ to the variance.
  const double sd = kDynamicShare * mean->accel;
  return Vertical{r.transpose() * mean->vertical, variance_ + sd * sd, mean->age};
}

}  // namespace vexo::fusion
