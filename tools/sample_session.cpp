/*
 * Builds a synthetic driving session on a closed circuit, with the gate that marks its start line.
 * A parametric curve is sampled into points with curvature, the curvature yields a speed limit at
 * each point, and a simulated car then follows that limit in fixed time steps while its position,
 * speed, controls and accelerations are recorded. The channels are derived from the same simulated
 * state, so they agree with one another. Nothing is random: the noise comes from sines of time, so
 * repeated runs give the same session.
 */
#include "tools/sample_session.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace vexo {

namespace {

constexpr double kG = 9.81;
constexpr double kLat0 = 46.2044;  // a field somewhere near Lake Geneva
constexpr double kLng0 = 6.1432;
constexpr double kMetresPerDegree = 111'320.0;

struct Point {
  double x = 0.0;  // east, metres
  double y = 0.0;  // north, metres
};

// The circuit: a lopsided loop of about 1.3 km with a hairpin, a long straight and two
// quicker bends, sampled finely along its length.
struct Track {
  std::vector<Point> p;
  std::vector<double> s;          // distance from the start line, metres
  std::vector<double> curvature;  // 1/m, positive to the left
  double length = 0.0;
};

Point shape(double th) {
  return {260.0 * std::cos(th) + 60.0 * std::cos(2.0 * th),
          140.0 * std::sin(th) - 35.0 * std::sin(3.0 * th)};
}

// Points are evenly spaced in the curve's angle, not in metres. n must not be zero, since the last
// point is read through n - 1.
Track make_track(std::size_t n) {
  Track t;
  for (std::size_t i = 0; i < n; ++i)
    t.p.push_back(shape(2.0 * std::numbers::pi * static_cast<double>(i) / n));
  t.s.resize(n);
  for (std::size_t i = 1; i < n; ++i)
    t.s[i] = t.s[i - 1] + std::hypot(t.p[i].x - t.p[i - 1].x, t.p[i].y - t.p[i - 1].y);
  // Adds the closing segment from the last point back to the first, which the running sum in s
  // leaves out.
  t.length = t.s[n - 1] + std::hypot(t.p[0].x - t.p[n - 1].x, t.p[0].y - t.p[n - 1].y);
  t.curvature.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i = 0,
    // where the neighbour is the last point.
    const Point& a = t.p[(i + n - 1) % n];
    const Point& b = t.p[i];
    const Point& c = t.p[(i + 1) % n];
    const double h1 = std::atan2(b.y - a.y, b.x - a.x);
    const double h2 = std::atan2(c.y - b.y, c.x - b.x);
    // Headings jump at ±pi, so the difference is brought back to the short way round: from 3.1 to
    // -3.1 gives -6.2, which becomes about +0.08, a slight left turn.
    double dh = h2 - h1;
    while (dh > std::numbers::pi) dh -= 2.0 * std::numbers::pi;
    while (dh < -std::numbers::pi) dh += 2.0 * std::numbers::pi;
    t.curvature[i] =
        dh / (0.5 * (std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y)));
  }
  return t;
}

// Fastest speed at each track point under a grip, a traction and a braking limit, around the
// closed loop (two passes each way settle the wrap-around).
std::vector<double> speed_profile(const Track& t) {
  const std::size_t n = t.p.size();
  std::vector<double> v(n);
  // Cornering limit v = sqrt(1.3 g / curvature), capped at 48 m/s. A bend of 50 m radius (0.02 per
  // metre) allows about 25 m/s. The 1e-6 floor avoids dividing by zero on a straight, where the
  // cap decides.
  for (std::size_t i = 0; i < n; ++i)
    v[i] = std::min(48.0, std::sqrt(1.3 * kG / std::max(std::abs(t.curvature[i]), 1e-6)));
  const double step = t.length / static_cast<double>(n);
  for (int pass = 0; pass < 2; ++pass) {
    // Applies v² = v0² + 2·a·step at 4 m/s². k runs up to n so that the last point also limits
    // point 0; the second pass carries that lowered start around the loop.
    for (std::size_t k = 1; k <= n; ++k) {  // traction, forwards
      const std::size_t i = k % n;
      const std::size_t prev = k - 1;
      v[i] = std::min(v[i], std::sqrt(v[prev] * v[prev] + 2.0 * 4.0 * step));
    }
    for (std::size_t k = n; k-- > 0;) {  // braking, backwards
      const std::size_t next = (k + 1) % n;
      v[k] = std::min(v[k], std::sqrt(v[next] * v[next] + 2.0 * 9.0 * step));
    }
  }
  return v;
}

// Linear interpolation along the track at a distance within the lap.
template <class F>
double along(const Track& t, double d, F value) {
  // Distance becomes a fractional index in proportion to the lap: a quarter of the length among
  // 4000 points gives 1000. Past the last point, j wraps to 0 and the blend runs across the start
  // line.
  const double pos = d / t.length * static_cast<double>(t.p.size());
  const std::size_t i =
      static_cast<std::size_t>(std::clamp(pos, 0.0, static_cast<double>(t.p.size() - 1)));
  const std::size_t j = (i + 1) % t.p.size();
  const double f = pos - static_cast<double>(i);
  return value(i) * (1.0 - f) + value(j) * f;
}

double to_lat(double y) {
  return kLat0 + y / kMetresPerDegree;
}
// A degree of longitude shrinks with the cosine of the latitude, to about 77 km here.
double to_lng(double x) {
  return kLng0 + x / (kMetresPerDegree * std::cos(kLat0 * std::numbers::pi / 180.0));
}

Channel channel(std::string name, std::span<const double> values, std::string unit) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = to_samples(values);
  ch.cal = ChannelCal{1.0, 0.0, std::move(unit)};
  return ch;
}

// Fills gate as well as returning the dataset.
Dataset make_session(const Track& track, GateConfig& gate) {
  const std::vector<double> vmax = speed_profile(track);
  const auto speed_at = [&](double d) {
    return along(track, d, [&](std::size_t i) { return vmax[i]; });
  };
  const double lap_time_guess = track.length / 25.0;
  const double duration = 3.0 * lap_time_guess + 8.0;

  Dataset ds;
  ds.source = "vexo_make_sample";
  ds.epoch_utc = 1'717'236'000.0;  // 2024-06-01 10:00:00 UTC
  std::vector<double> lat, lng, alt, kmh, valid, rpm, throttle, brake, acc_x, acc_y;
  std::vector<double> lateral_g;  // kept at 20 Hz for the suspension channel
  double dist = 0.0;
  double v = speed_at(0.0);
  const double dt = 0.05;
  // Entry 0 is a filler, so that gears 1 to 5 index the table directly.
  const double ratios[] = {0.0, 115.0, 82.0, 64.0, 53.0, 45.0};  // rpm per m/s in each gear
  const auto samples = static_cast<std::size_t>(duration / dt);
  for (std::size_t n = 0; n < samples; ++n) {
    const double d = std::fmod(dist, track.length);
    const double target = speed_at(d);
    // The acceleration that would reach the target in one step, held to the limits used in
    // speed_profile. At 20 m/s with a target of 21 it asks for 20 m/s², gets 4, and the next speed
    // is 20.2.
    const double a = std::clamp((target - v) / dt, -9.0, 4.0);
    const double x = along(track, d, [&](std::size_t i) { return track.p[i].x; });
    const double y = along(track, d, [&](std::size_t i) { return track.p[i].y; });
    const double k = along(track, d, [&](std::size_t i) { return track.curvature[i]; });
    ds.time.push_back(static_cast<double>(n) * dt);
    lat.push_back(to_lat(y));
    lng.push_back(to_lng(x));
    alt.push_back(372.0 + 6.0 * std::sin(2.0 * std::numbers::pi * d / track.length));
    kmh.push_back(v * 3.6);
    valid.push_back(1.0);
    const int gear = v < 12 ? 1 : v < 19 ? 2 : v < 26 ? 3 : v < 34 ? 4 : 5;
    rpm.push_back(std::round(std::max(1800.0, v * ratios[gear]) / 10.0) * 10.0);
    // Full acceleration of 4 gives 99 % and steady speed 35 %. Between -1 and 0 m/s² both pedals
    // read zero, as when coasting.
    throttle.push_back(a >= 0.0 ? std::round(std::min(100.0, 35.0 + a * 16.0)) : 0.0);
    brake.push_back(a < -1.0 ? std::round(-a * 6.0 * 10.0) / 10.0 : 0.0);
    acc_x.push_back(std::round(a / kG * 1000.0) / 1000.0);
    lateral_g.push_back(v * v * k / kG);
    acc_y.push_back(std::round(lateral_g.back() * 1000.0) / 1000.0);
    // State advances after the sample is stored, so the first sample is at the start line. The 1
    // m/s floor keeps the car moving.
    v = std::max(1.0, v + a * dt);
    dist += v * dt;
  }
  ds.channels.push_back(channel("gps_lat", lat, "°"));
  ds.channels.push_back(channel("gps_lng", lng, "°"));
  ds.channels.push_back(channel("gps_alt", alt, "m"));
  ds.channels.push_back(channel("gps_speed_kmh", kmh, "km/h"));
  ds.channels.push_back(channel("gps_valid", valid, ""));
  ds.channels.push_back(channel("rpm", rpm, "tr/min"));
  ds.channels.push_back(channel("throttle", throttle, "%"));
  ds.channels.push_back(channel("brake", brake, "bar"));
  ds.channels.push_back(channel("acc_x", acc_x, "g"));
  ds.channels.push_back(channel("acc_y", acc_y, "g"));

  // Front-left damper at 100 Hz: body roll from the lateral load plus a little road noise.
  std::vector<double> susp_t, susp;
  // Each 20 Hz lateral value is held for five damper samples: i = 7 is at 0.07 s and reads entry
  // 1, from 0.05 s.
  for (std::size_t i = 0; i + 1 < ds.time.size() * 5; ++i) {
    const double t = static_cast<double>(i) * 0.01;
    const std::size_t j = std::min(i / 5, lateral_g.size() - 1);
    susp_t.push_back(t);
    susp.push_back(
        std::round((42.0 - 9.0 * lateral_g[j] + 1.5 * std::sin(t * 37.0) * std::sin(t * 5.3)) *
                   10.0) /
        10.0);
  }
  Channel damper = channel("susp_fl", susp, "mm");
  // The damper needs its own time base because it has more samples than ds.time.
  damper.time = to_samples(susp_t);
  ds.channels.push_back(std::move(damper));

  // A gate 24 m wide across the track at the start line.
  const Point p0 = track.p[0];
  const Point p1 = track.p[1];
  const double len = std::hypot(p1.x - p0.x, p1.y - p0.y);
  // Unit vector pointing left of the direction of travel, so gate.a lies on the left edge and
  // gate.b on the right. The first two track points must differ, or len is zero.
  const Point normal{-(p1.y - p0.y) / len, (p1.x - p0.x) / len};
  gate.a = {to_lat(p0.y + 12.0 * normal.y), to_lng(p0.x + 12.0 * normal.x)};
  gate.b = {to_lat(p0.y - 12.0 * normal.y), to_lng(p0.x - 12.0 * normal.x)};
  return ds;
}

}  // namespace

SampleSession make_sample_session() {
  const Track track = make_track(4000);
  SampleSession sample;
  // The gate must exist before it is dereferenced and passed on to be filled.
  sample.laps.gate.emplace();
  sample.dataset = make_session(track, *sample.laps.gate);
  sample.laps.min_lap_s = 20.0;
  sample.track_length_m = track.length;
  return sample;
}

}  // namespace vexo
