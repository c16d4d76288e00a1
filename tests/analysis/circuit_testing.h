#pragma once
// A generated lap of known corners, for the corner tests: straights and bends whose
// curvature rises linearly to its peak and falls back, so each bend has one clear apex of
// known radius. Driven at a speed that may dip anywhere, with one GPS fix per metre.

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "data/dataset.h"

namespace vexo::testing {

struct Bend {
  double straight_before = 0.0;  // m
  double turn_deg = 0.0;         // signed: positive turns left
  double peak_radius = 0.0;      // m, at the apex
};

struct KnownCorner {
  double apex = 0.0;  // m along the path
  double radius = 0.0;
  double turn_deg = 0.0;
};

struct Circuit {
  std::vector<double> s, t, lat, lon, kmh;
  std::vector<KnownCorner> corners;
};

inline constexpr double kLat0 = 45.0;
inline constexpr double kLon0 = 6.0;

// Speed as a function of the path length (km/h); constant 100 km/h by default.
inline Circuit make_circuit(const std::vector<Bend>& bends, double straight_after,
                            const std::function<double(double)>& speed_kmh = {}) {
  // The curvature along the path, piecewise linear: 0 on straights, a triangle per bend.
  struct Piece {
    double from, to, peak;  // a bend's span and signed peak curvature; 0 on straights
  };
  std::vector<Piece> pieces;
  Circuit c;
  double at = 0.0;
  for (const Bend& b : bends) {
    at += b.straight_before;
    const double peak = 1.0 / b.peak_radius;
    // The triangle's area is the turn: peak × length / 2.
    const double length = 2.0 * std::abs(b.turn_deg) * std::numbers::pi / 180.0 / peak;
    pieces.push_back({at, at + length, b.turn_deg > 0 ? peak : -peak});
    c.corners.push_back({at + length / 2.0, b.peak_radius, std::abs(b.turn_deg)});
    at += length;
  }
  const double total = at + straight_after;
  const auto curvature = [&](double s) {
    for (const Piece& p : pieces) {
      if (s >= p.from && s <= p.to) {
        const double half = (p.to - p.from) / 2.0;
        return p.peak * (1.0 - std::abs(s - (p.from + half)) / half);
      }
    }
    return 0.0;
  };
  const auto speed = [&](double s) { return speed_kmh ? speed_kmh(s) : 100.0; };

  const double ds = 0.01;
  double x = 0.0, y = 0.0, heading = 0.0, t = 0.0;
  const double east = 111320.0 * std::cos(kLat0 * std::numbers::pi / 180.0);
  const int per_fix = 100;  // one fix per metre
  const int steps = static_cast<int>(total / ds);
  for (int i = 0; i <= steps; ++i) {
    const double s = i * ds;
    if (i % per_fix == 0) {
      c.s.push_back(s);
      c.t.push_back(t);
      c.lat.push_back(kLat0 + y / 111320.0);
      c.lon.push_back(kLon0 + x / east);
      c.kmh.push_back(speed(s));
    }
    // Midpoint rule on the heading keeps the arcs true to their curvature.
    const double mid = heading + curvature(s + ds / 2.0) * ds / 2.0;
    x += std::cos(mid) * ds;
    y += std::sin(mid) * ds;
    heading += curvature(s + ds / 2.0) * ds;
    t += ds / (speed(s + ds / 2.0) / 3.6);
  }
  return c;
}

inline Channel named_channel(std::string name, std::vector<double> values) {
  Channel ch;
  ch.name = std::move(name);
  ch.values = to_samples(values);
  return ch;
}

// The session of a circuit: its fixes as "gps_lat"/"gps_lng" and, unless left out, its speed
// as "gps_speed_kmh", on one time base.
inline Dataset circuit_session(const Circuit& c, bool with_speed = true) {
  Dataset ds;
  ds.time = to_samples(c.t);
  ds.channels.push_back(named_channel("gps_lat", c.lat));
  ds.channels.push_back(named_channel("gps_lng", c.lon));
  if (with_speed) ds.channels.push_back(named_channel("gps_speed_kmh", c.kmh));
  return ds;
}

}  // namespace vexo::testing
