#include "fusion_mono/mono_channels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fusion/fused_channel.h"

namespace vexo::fusion {

namespace {

constexpr double kRadToDeg = 57.29577951308232;

double yaw_of(const Mat3& R) {
  return std::atan2(R(1, 0), R(0, 0));
}

// The channels are made one at a time, so that at most one series beside them is alive.
class ChannelSink {
 public:
  ChannelSink(std::size_t n, std::size_t f) : n_(n), f_(f) { out_.reserve(14); }

  // `value(k)` for every state k.
  template <class Value>
  void add(const char* name, std::size_t c, Value value) {
    std::vector<double> s(n_, kMonoNaN);
    for (std::size_t k = 0; k < c; ++k) s[f_ + k] = value(k);
    out_.push_back(fused_channel(name, s));
  }

  std::vector<Channel> take() { return std::move(out_); }

 private:
  std::size_t n_, f_;
  std::vector<Channel> out_;
};

}  // namespace

std::vector<Channel> build_mono_channels(std::span<const NominalState> xs, const MonoOrigin& origin,
                                         std::span<const double> t, std::size_t f, const Series& wx,
                                         bool roll_gyro_only) {
  const std::size_t c = xs.size();
  if (c < 3) return {};
  const auto R = [&](std::size_t k) { return rotation_matrix(xs[k].q); };
  // The time span of the central difference at state k, or 0 where there is none.
  const auto span2 = [&](std::size_t k) {
    if (k == 0 || k + 1 >= c) return 0.0;
    const double d = t[f + k + 1] - t[f + k - 1];
    return d > 0 ? d : 0.0;
  };
  ChannelSink out(t.size(), f);
  out.add("fused_lat", c,
          [&](std::size_t k) { return (origin.lat0 + xs[k].p(0) * origin.k_N) * kRadToDeg; });
  out.add("fused_lon", c,
          [&](std::size_t k) { return (origin.lon0 + xs[k].p(1) * origin.k_E) * kRadToDeg; });
  out.add("fused_alt", c, [&](std::size_t k) { return origin.alt0 - xs[k].p(2); });
  out.add("fused_vn", c, [&](std::size_t k) { return xs[k].v(0); });
  out.add("fused_ve", c, [&](std::size_t k) { return xs[k].v(1); });
  out.add("fused_vd", c, [&](std::size_t k) { return xs[k].v(2); });
  if (roll_gyro_only) {
    // The plain integral of the de-biased forward rate from 0 at the start, never wrapped
    // itself: the filter's roll does not enter.
    double r = 0.0;
    out.add("fused_roll", c, [&](std::size_t k) {
      const std::size_t i = f + k;
      if (k > 0 && t[i] - t[i - 1] > 0) r += (t[i] - t[i - 1]) * (at(wx, i, 0.0) - xs[k].bg(0));
      return wrap_pi(r) * kRadToDeg;
    });
  } else {
    out.add("fused_roll", c, [&](std::size_t k) {
      const Mat3 r = R(k);
      return std::atan2(r(2, 1), r(2, 2)) * kRadToDeg;
    });
  }
  out.add("fused_pitch", c,
          [&](std::size_t k) { return -std::asin(std::clamp(R(k)(2, 0), -1.0, 1.0)) * kRadToDeg; });
  out.add("fused_yaw", c, [&](std::size_t k) { return yaw_degrees(yaw_of(R(k))); });
  out.add("fused_beta", c, [&](std::size_t k) {
    const Vec3& v = xs[k].v;
    if (!(std::sqrt(v(0) * v(0) + v(1) * v(1)) > 1.0)) return 0.0;
    return wrap_pi(yaw_of(R(k)) - std::atan2(v(1), v(0))) * kRadToDeg;
  });
  {
    // The yaw unwrapped across ±180°, so that a turn through south reads as a turn.
    std::vector<double> Y(c);
    Y[0] = 0.0;
    double prev = yaw_of(R(0));
    for (std::size_t k = 1; k < c; ++k) {
      const double psi = yaw_of(R(k));
      Y[k] = Y[k - 1] + wrap_pi(psi - prev);
      prev = psi;
    }
    out.add("fused_yaw_rate", c, [&](std::size_t k) {
      const double d = span2(k);
      return d > 0 ? (Y[k + 1] - Y[k - 1]) / d * kRadToDeg : kMonoNaN;
    });
  }
  // Kinematic acceleration in body axes, from the central difference of the NED velocity.
  const auto body_accel = [&](std::size_t k, int axis) {
    const double d = span2(k);
    if (!(d > 0)) return kMonoNaN;
    const Vec3 a = (xs[k + 1].v - xs[k - 1].v) / d;
    return R(k).col(axis).dot(a);
  };
  out.add("fused_a_long", c, [&](std::size_t k) { return body_accel(k, 0); });
  out.add("fused_a_lat", c, [&](std::size_t k) { return body_accel(k, 1); });
  out.add("fused_speed", c, [&](std::size_t k) { return xs[k].v.norm(); });
  return out.take();
}

}  // namespace vexo::fusion
