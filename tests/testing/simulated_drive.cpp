#include "testing/simulated_drive.h"

// The drive is made from a speed and curvature schedule of one lap: each segment eases the
// speed and the curvature from the previous segment's values to its own with a quintic
// smoothstep, so the path is C² and the body rates are continuous. Sideslip, roll and pitch
// follow the accelerations, pitch also the road grade. Heading and position are integrated
// with RK4 steps of at most 1 ms, which leaves the truth far more accurate than any filter.

#include <Eigen/Geometry>
#include <GeographicLib/LocalCartesian.hpp>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>

#include "analysis/fusion_setup.h"
#include "fusion/attitude.h"

namespace vexo::testing {
namespace {

using fusion::Mat3;
using fusion::Vec3;

constexpr double kDeg = M_PI / 180.0;

// A lap (71 s) starts and ends at 20 m/s on a straight; the first minute holds one hairpin,
// the chicane and the sweeper. Net turning is about 435°, not a multiple of 360°: repeated
// laps then turn about a fixed centre instead of drifting away (within 1.5 km).
struct Segment {
  double duration, ramp, v, kappa;  // s, s, m/s, 1/m (positive: turning right)
};
constexpr Segment kLap[] = {
    {7.5, 7.0, 45, 0},           // straight, accelerating
    {8.0, 7.5, 14, 0},           // braking, about 7.8 m/s² at the peak
    {4.04, 1.5, 14, 1.0 / 18},   // hairpin right, 10.9 m/s²
    {1.5, 1.5, 14, 0},           // out of the hairpin
    {4.5, 4.0, 22, 0},           // towards the chicane
    {2.0, 1.0, 22, -1.0 / 45},   // chicane, left
    {2.0, 1.5, 22, 1.0 / 45},    // then right
    {1.5, 1.0, 22, 0},           // out of the chicane
    {9.0, 8.5, 58, 0},           // long straight
    {8.13, 3.0, 58, 1.0 / 300},  // fast sweeper right, 11.2 m/s², about 90°
    {3.0, 3.0, 58, 0},           // out of the sweeper
    {10.5, 10.5, 14, 0},         // braking from the top speed
    {4.04, 1.5, 14, 1.0 / 18},   // hairpin right
    {1.5, 1.5, 14, 0},           // out of the hairpin
    {4.0, 4.0, 20, 0},           // back to the start
};

constexpr double kRollPerAccel = -0.5 * kDeg;  // rolls out of the turn
constexpr double kPitchPerAccel = 0.3 * kDeg;  // dives under braking
constexpr double kBetaPerAccel = 0.35 * kDeg;  // nose into the turn

double lap_duration() {
  double t = 0;
  for (const Segment& s : kLap) t += s.duration;
  return t;
}

struct Motion {
  double v, dv, d2v, kappa, dkappa;
};

// Speed and curvature at time t, with their derivatives.
Motion motion_at(double t, double lap_s) {
  double tl = std::fmod(t, lap_s);
  if (tl < 0) tl += lap_s;
  constexpr std::size_t n = std::size(kLap);
  std::size_t i = 0;
  while (i + 1 < n && tl >= kLap[i].duration) tl -= kLap[i++].duration;
  const Segment& seg = kLap[i];
  const Segment& prev = kLap[(i + n - 1) % n];
  const double x = std::clamp(tl / seg.ramp, 0.0, 1.0);
  const double u = x * x * x * (10 + x * (-15 + 6 * x));
  const double du = 30 * x * x * (1 - x) * (1 - x) / seg.ramp;
  const double d2u = 60 * x * (1 - x) * (1 - 2 * x) / (seg.ramp * seg.ramp);
  const double dv = seg.v - prev.v, dk = seg.kappa - prev.kappa;
  return {prev.v + dv * u, dv * du, dv * d2u, prev.kappa + dk * u, dk * du};
}

// Road height above the start along the path distance s, with its first two derivatives.
struct Grade {
  double h, dh, d2h;
};
Grade grade_at(double s) {
  constexpr double k1 = 2 * M_PI / 700, k2 = 2 * M_PI / 400;
  constexpr double a1 = 2.5, a2 = 1.0;
  return {a1 * std::sin(k1 * s) + a2 * std::sin(k2 * s),
          a1 * k1 * std::cos(k1 * s) + a2 * k2 * std::cos(k2 * s),
          -a1 * k1 * k1 * std::sin(k1 * s) - a2 * k2 * k2 * std::sin(k2 * s)};
}

// WGS 84, with the normal gravity the navigation filter models.
constexpr double kA = 6378137.0, kE2 = 0.0066943799901413165, kA1mE2 = 6335439.3272928195;
constexpr double kOmega = 7.2921151467e-5;

struct Radii {
  double rm, rn;
};
Radii radii_at(double lat) {
  const double s = std::sin(lat);
  const double w = 1 - kE2 * s * s;
  return {kA1mE2 / std::pow(w, 1.5), kA / std::sqrt(w)};
}

double normal_gravity(double lat, double h) {
  const double s2 = std::sin(lat) * std::sin(lat);
  return 9.7803254335 * (1 + 0.00193185265241 * s2) / std::sqrt(1 - kE2 * s2) -
         (3.087691089e-6 - 4.397731e-9 * s2) * h + 7.21e-13 * h * h;
}

// Integrated state: path distance, course, and the horizontal position (north and east
// metres on the flat Earth, latitude and longitude in radians on the ellipsoid).
struct State {
  double s = 0, chi = 0, p1 = 0, p2 = 0;
};

// Everything known about the vehicle at one instant.
struct Kinematics {
  Vec3 v_n, a_n;
  double roll, pitch, yaw, beta, a_h;  // a_h: horizontal centripetal acceleration
  Mat3 c_nb;
  Vec3 w_nb;        // body rate relative to the navigation axes, body
  Vec3 w_ie, w_en;  // navigation axes; zero on the flat Earth
  double g, lat, height;
};

class Drive {
 public:
  explicit Drive(const DriveOptions& o) : o_(o), lap_s_(lap_duration()) {
    ellipsoid_ = o.gravity == SimGravity::Wgs84Normal;
    g_flat_ = o.gravity == SimGravity::Flat9_81 ? 9.81 : 9.80665;
    lat0_ = o.lat0_deg * kDeg;
    x_.chi = o.start_course_deg * kDeg;
    if (ellipsoid_) {
      x_.p1 = lat0_;
      x_.p2 = o.lon0_deg * kDeg;
    }
  }

  double time() const { return t_; }
  const State& state() const { return x_; }

  // RK4 steps of at most 1 ms up to `target` (not before the current time).
  void advance_to(double target) {
    const double span = target - t_;
    if (span <= 0) return;
    const int steps = std::max(1, static_cast<int>(std::ceil(span / 1e-3 - 1e-9)));
    const double h = span / steps;
    for (int i = 0; i < steps; ++i) {
      const double t = t_ + i * h;
      const State k1 = rate(t, x_);
      const State k2 = rate(t + h / 2, add(x_, k1, h / 2));
      const State k3 = rate(t + h / 2, add(x_, k2, h / 2));
      const State k4 = rate(t + h, add(x_, k3, h));
      x_.s += h / 6 * (k1.s + 2 * k2.s + 2 * k3.s + k4.s);
      x_.chi += h / 6 * (k1.chi + 2 * k2.chi + 2 * k3.chi + k4.chi);
      x_.p1 += h / 6 * (k1.p1 + 2 * k2.p1 + 2 * k3.p1 + k4.p1);
      x_.p2 += h / 6 * (k1.p2 + 2 * k2.p2 + 2 * k3.p2 + k4.p2);
    }
    t_ = target;
  }

  Kinematics kinematics() const {
    const Motion m = motion_at(t_, lap_s_);
    const Grade gr = grade_at(x_.s);
    const double v = m.v, chi = x_.chi;
    const double a_h = v * v * m.kappa;
    const double da_h = 2 * v * m.dv * m.kappa + v * v * m.dkappa;
    Kinematics k;
    k.v_n = Vec3(v * std::cos(chi), v * std::sin(chi), -gr.dh * v);
    k.a_n = Vec3(m.dv * std::cos(chi) - a_h * std::sin(chi),
                 m.dv * std::sin(chi) + a_h * std::cos(chi), -(gr.d2h * v * v + gr.dh * m.dv));
    k.a_h = a_h;
    k.roll = kRollPerAccel * a_h;
    const double droll = kRollPerAccel * da_h;
    k.pitch = std::atan(gr.dh) + kPitchPerAccel * m.dv;
    const double dpitch = gr.d2h * v / (1 + gr.dh * gr.dh) + kPitchPerAccel * m.d2v;
    k.beta = kBetaPerAccel * a_h;
    k.yaw = chi + k.beta;
    const double dyaw = m.kappa * v + kBetaPerAccel * da_h;
    k.c_nb = fusion::rotation_matrix(fusion::euler_quat(k.roll, k.pitch, k.yaw));
    const double sr = std::sin(k.roll), cr = std::cos(k.roll);
    const double sp = std::sin(k.pitch), cp = std::cos(k.pitch);
    k.w_nb = Vec3(droll - dyaw * sp, dpitch * cr + dyaw * sr * cp, -dpitch * sr + dyaw * cr * cp);
    k.height = o_.alt0_m + gr.h;
    if (ellipsoid_) {
      const double lat = x_.p1;
      const Radii r = radii_at(lat);
      k.lat = lat;
      k.w_ie = Vec3(kOmega * std::cos(lat), 0, -kOmega * std::sin(lat));
      k.w_en = Vec3(k.v_n.y() / (r.rn + k.height), -k.v_n.x() / (r.rm + k.height),
                    -k.v_n.y() * std::tan(lat) / (r.rn + k.height));
      k.g = normal_gravity(lat, k.height);
    } else {
      k.lat = lat0_;
      k.w_ie = k.w_en = Vec3::Zero();
      k.g = g_flat_;
    }
    return k;
  }

  bool ellipsoid() const { return ellipsoid_; }

 private:
  State rate(double t, const State& x) const {
    const Motion m = motion_at(t, lap_s_);
    State d;
    d.s = m.v;
    d.chi = m.kappa * m.v;
    const double vn = m.v * std::cos(x.chi), ve = m.v * std::sin(x.chi);
    if (ellipsoid_) {
      const Radii r = radii_at(x.p1);
      const double h = o_.alt0_m + grade_at(x.s).h;
      d.p1 = vn / (r.rm + h);
      d.p2 = ve / ((r.rn + h) * std::cos(x.p1));
    } else {
      d.p1 = vn;
      d.p2 = ve;
    }
    return d;
  }
  static State add(const State& x, const State& d, double h) {
    return {x.s + h * d.s, x.chi + h * d.chi, x.p1 + h * d.p1, x.p2 + h * d.p2};
  }

  const DriveOptions& o_;
  double lap_s_;
  bool ellipsoid_ = false;
  double g_flat_ = 9.80665, lat0_ = 0;
  double t_ = 0;
  State x_;
};

// What a perfect IMU measures at one instant: specific force and angular rate, body.
struct ImuReading {
  Vec3 f, w;
};
ImuReading ideal_imu(const Kinematics& k) {
  const Mat3 c_bn = k.c_nb.transpose();
  const Vec3 gamma(0, 0, k.g);
  return {c_bn * (k.a_n - gamma + (2 * k.w_ie + k.w_en).cross(k.v_n)),
          k.w_nb + c_bn * (k.w_ie + k.w_en)};
}

struct Fix {
  double t, lat_deg, lon_deg, alt, speed_kmh, course_deg;
};

Channel make_channel(std::string name, Samples values, SharedTime time = {}) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = std::move(values);
  ch.time = std::move(time);
  return ch;
}

}  // namespace

SimulatedDrive simulate_drive(const DriveOptions& o) {
  const std::size_t n =
      static_cast<std::size_t>(std::max(0.0, std::floor(o.duration_s * o.imu_hz + 1e-9))) + 1;
  const double dt = 1.0 / o.imu_hz;
  const double own_shift = o.gps_own_times ? 3e-3 : 0.0;

  std::mt19937_64 imu_rng(o.seed);
  std::mt19937_64 gps_rng(o.seed ^ 0x9e3779b97f4a7c15ULL);
  std::normal_distribution<double> unit;
  const Vec3 ba(o.accel_bias[0], o.accel_bias[1], o.accel_bias[2]);
  const Vec3 bg(o.gyro_bias[0], o.gyro_bias[1], o.gyro_bias[2]);
  const Vec3 lever(o.lever[0], o.lever[1], o.lever[2]);

  Drive drive(o);
  const GeographicLib::LocalCartesian plane(o.lat0_deg, o.lon0_deg, o.alt0_m);
  GeographicLib::LocalCartesian local(o.lat0_deg, o.lon0_deg, o.alt0_m);

  // Geodetic position of a point `d` metres (NED) from the vehicle's reference point.
  auto geodetic = [&](const Kinematics& k, const Vec3& d, double& lat, double& lon, double& h) {
    if (drive.ellipsoid()) {
      local.Reset(drive.state().p1 / kDeg, drive.state().p2 / kDeg, k.height);
      local.Reverse(d.y(), d.x(), -d.z(), lat, lon, h);
    } else {
      const State& x = drive.state();
      plane.Reverse(x.p2 + d.y(), x.p1 + d.x(), k.height - o.alt0_m - d.z(), lat, lon, h);
    }
  };

  std::vector<Fix> fixes;
  std::size_t next_fix = 0;
  auto fix_time = [&](std::size_t k) { return static_cast<double>(k) / o.gps_hz + own_shift; };
  auto take_fixes_until = [&](double t) {
    while (o.gps_hz > 0 && fix_time(next_fix) <= t + 1e-9) {
      drive.advance_to(fix_time(next_fix));
      const Kinematics k = drive.kinematics();
      const Vec3 noise(unit(gps_rng), unit(gps_rng), unit(gps_rng));
      Fix f{fix_time(next_fix), 0, 0, 0, 0, 0};
      geodetic(k, k.c_nb * lever + o.gps_sigma_m * noise, f.lat_deg, f.lon_deg, f.alt);
      // Earth-relative velocity of the antenna.
      const Vec3 w_eb = k.w_nb + k.c_nb.transpose() * k.w_en;
      const Vec3 v_ant = k.v_n + k.c_nb * w_eb.cross(lever);
      const double vn = v_ant.x() + o.speed_sigma * unit(gps_rng);
      const double ve = v_ant.y() + o.speed_sigma * unit(gps_rng);
      f.speed_kmh = std::hypot(vn, ve) * 3.6;
      f.course_deg = std::atan2(ve, vn) / kDeg;
      if (f.course_deg < 0) f.course_deg += 360;
      fixes.push_back(f);
      ++next_fix;
    }
  };

  SimulatedDrive out;
  DriveTruth& tr = out.truth;
  Samples time, acc[3], gyr[3];
  time.reserve(n);
  for (auto& a : acc) a.reserve(n);
  for (auto& g : gyr) g.reserve(n);
  Samples held[5];  // lat, lon, alt, speed, course on the session time base

  // The filters integrate sample i over [t[i-1], t[i]], so each sample is the mean over that
  // interval (Simpson's rule on the ideal readings), not the value at the instant.
  ImuReading last{};
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * dt;
    ImuReading mean;
    if (i == 0) {
      take_fixes_until(t);
      mean = last = ideal_imu(drive.kinematics());
    } else {
      const double mid = t - dt / 2;
      take_fixes_until(mid);
      drive.advance_to(mid);
      const ImuReading m = ideal_imu(drive.kinematics());
      take_fixes_until(t);
      drive.advance_to(t);
      const ImuReading e = ideal_imu(drive.kinematics());
      mean = {(last.f + 4 * m.f + e.f) / 6, (last.w + 4 * m.w + e.w) / 6};
      last = e;
    }
    const Kinematics k = drive.kinematics();
    time.push_back(t);
    for (int a = 0; a < 3; ++a) {
      acc[a].push_back(mean.f[a] + ba[a] + o.accel_noise * unit(imu_rng));
      gyr[a].push_back((mean.w[a] + bg[a] + o.gyro_noise * unit(imu_rng)) / kDeg);
    }
    double lat = 0, lon = 0, h = 0;
    geodetic(k, Vec3::Zero(), lat, lon, h);
    const Vec3 a_b = k.c_nb.transpose() * k.a_n;
    tr.t.push_back(t);
    tr.lat.push_back(lat * kDeg);
    tr.lon.push_back(lon * kDeg);
    tr.alt.push_back(h);
    tr.vn.push_back(k.v_n.x());
    tr.ve.push_back(k.v_n.y());
    tr.vd.push_back(k.v_n.z());
    tr.roll.push_back(k.roll);
    tr.pitch.push_back(k.pitch);
    tr.yaw.push_back(fusion::wrap_pi(k.yaw));
    tr.beta.push_back(k.beta);
    tr.a_long.push_back(a_b.x());
    tr.a_lat.push_back(a_b.y());
    tr.cornering.push_back(std::abs(k.a_h) > 2.0);
    if (!o.gps_own_times && !fixes.empty()) {
      const Fix& f = fixes.back();
      const double v[] = {f.lat_deg, f.lon_deg, f.alt, f.speed_kmh, f.course_deg};
      for (int c = 0; c < 5; ++c) held[c].push_back(v[c]);
    }
  }

  Dataset& ds = out.session;
  ds.source = "simulated drive";
  ds.time = std::move(time);
  const char* acc_names[] = {"acc_x", "acc_y", "acc_z"};
  const char* gyr_names[] = {"gyr_x", "gyr_y", "gyr_z"};
  for (int a = 0; a < 3; ++a) ds.channels.push_back(make_channel(acc_names[a], std::move(acc[a])));
  for (int a = 0; a < 3; ++a) ds.channels.push_back(make_channel(gyr_names[a], std::move(gyr[a])));

  const char* gps_names[] = {"gps_lat", "gps_lng", "gps_alt", "gps_speed_kmh", "gps_course"};
  SharedTime fix_times;
  if (o.gps_own_times) {
    Samples ft;
    for (std::size_t c = 0; c < 5; ++c) held[c].clear();
    for (const Fix& f : fixes) {
      ft.push_back(f.t);
      const double v[] = {f.lat_deg, f.lon_deg, f.alt, f.speed_kmh, f.course_deg};
      for (int c = 0; c < 5; ++c) held[c].push_back(v[c]);
    }
    fix_times = SharedTime(std::move(ft));
  }
  for (int c = 0; c < 5; ++c) {
    if (c == 2 && !o.with_altitude) continue;
    if (c == 4 && !o.with_course) continue;
    ds.channels.push_back(make_channel(gps_names[c], std::move(held[c]), fix_times));
  }

  out.config = find_imu_channels(ds);
  out.config.lever = o.lever;
  return out;
}

}  // namespace vexo::testing
