// The base's single-point solution: GSI station 3040's real hour against its known position,
// and the rules on a small made-up constellation whose pseudoranges follow the model.

#include "rtk/base_spp.h"

#include <gtest/gtest.h>

#include <GeographicLib/LocalCartesian.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "rtk/satellite_position.h"
#include "rtk/troposphere.h"

namespace vexo::rtk {
namespace {

// Checks the single-point solver in two ways: on recorded observations, and on made-up epochs
// whose right answer is known to the centimetre. For the made-up ones a test starts from six good
// satellites and changes the list. It then lets the builder derive an orbit and a pseudorange for
// each satellite, and passes the resulting epoch and ephemeris table to the solver. Changes to
// satellites, clock or place must come before building, because the pseudoranges are computed
// there. Without blunders the data fit the model, so a residual over a centimetre means that a
// wrong satellite or record was used.
std::string spp_file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ECEF metres. It is the truth for the recorded data and also the default receiver place for the
// made constellations.
constexpr Ecef kStation3040{-3978241.958, 3382840.234, 3649900.853};

TEST(BaseSpp, Station3040AgainstItsKnownPosition) {
  const auto obs = rinex::read_rinex_observations(
      spp_file_text(std::filesystem::path(VEXO_REALDATA_DIR) / "rinex/rtklib_30400920.05o"), -1e12,
      1e12);
  ASSERT_TRUE(obs.ok()) << obs.error();
  ASSERT_TRUE(obs->approx_position);
  const auto nav = rinex::read_rinex_navigation(
      spp_file_text(std::filesystem::path(VEXO_FIXTURES_DIR) / "rtklib_nav3/brdc_3040_0920.rnx"));
  ASSERT_TRUE(nav.ok()) << nav.error();

  // The start is the file's own approximate position. The known one is used only to measure the
  // errors.
  const auto fixes = solve_base_spp(obs->epochs, *nav, *obs->approx_position);
  ASSERT_EQ(obs->epochs.size(), 120u);
  // One fix per epoch means none was rejected, and the loop below relies on that when it pairs
  // fixes[k] with epochs[k].
  ASSERT_EQ(fixes.size(), 120u);

  GeographicLib::LocalCartesian local(GeographicLib::Geocentric::WGS84());
  double lat = 0, lon = 0, h = 0;
  GeographicLib::Geocentric::WGS84().Reverse(kStation3040[0], kStation3040[1], kStation3040[2], lat,
                                             lon, h);
  // With the origin at the known position, Forward returns each fix's error directly as east,
  // north and up metres.
  local.Reset(lat, lon, h);
  double mean[3] = {}, horizontal = 0;
  for (std::size_t k = 0; k < fixes.size(); ++k) {
    EXPECT_EQ(fixes[k].time, obs->epochs[k].time);
    EXPECT_GE(fixes[k].satellites, 5u);
    EXPECT_LE(fixes[k].rms, 30);
    double f_lat = 0, f_lon = 0, f_h = 0, enu[3] = {};
    GeographicLib::Geocentric::WGS84().Reverse(fixes[k].x, fixes[k].y, fixes[k].z, f_lat, f_lon,
                                               f_h);
    local.Forward(f_lat, f_lon, f_h, enu[0], enu[1], enu[2]);
    for (int i = 0; i < 3; ++i) mean[i] += enu[i] / static_cast<double>(fixes.size());
    // Accumulates the mean squared horizontal error; the root is taken after the loop.
    horizontal += (enu[0] * enu[0] + enu[1] * enu[1]) / static_cast<double>(fixes.size());
  }
  EXPECT_LE(std::sqrt(horizontal), 2.0);
  // The means are pinned to expected offsets, not to zero. The horizontal offset alone is about
  // 1.33 m (0.83 and 1.04 combined), so the 2.0 m limit above leaves about 1.5 m for scatter.
  EXPECT_NEAR(mean[0], -0.83, 0.5);
  EXPECT_NEAR(mean[1], 1.04, 0.5);
  EXPECT_NEAR(mean[2], 4.37, 0.5);
}

// A constellation seen from station 3040 at one epoch: each satellite on a circular polar
// orbit through the direction given, its pseudorange computed from the ephemeris with the
// model's clock, Earth rotation and troposphere (both codes alike).
constexpr double kEpoch = 315964800 + 1300 * 604800.0 + 10000;

// Designated initializers must follow the declaration order, so moving a field breaks the
// initializers below. The defaults describe a usable satellite once a direction is given.
struct MadeSat {
  std::uint8_t prn = 0;
  double azimuth = 0, elevation = 0;  // degrees, from the station
  double radius = 26560e3;
  // Negative when toe lies ahead: -7501 puts it 7501 s after the epoch.
  double age = 0;         // epoch time - toe
  bool l2 = true;         // both codes present
  bool ephemeris = true;  // listed in the table
  double later_junk = 0;  // > 0: a wrong record this many seconds after the epoch too
  double blunder = 0;     // metres added to the pseudorange
};

struct MadeEpoch {
  rinex::ObsEpoch epoch;
  rinex::EphemerisTable table;
};

// direction() feeds orbit(), whose ephemeris goes through modelled() and pseudorange() into
// build(). All of them work from `at`, and receiver_clock adds the same length to every
// pseudorange.
struct Constellation {
  std::vector<MadeSat> sats;
  double receiver_clock = 1234.5;  // metres
  Ecef at = kStation3040;

  static Constellation six() {
    Constellation c;
    // Azimuth and elevation in degrees. Six satellites are one more than the solver's minimum of
    // five, so a case can lose one and still get a fix.
    const double dirs[][2] = {{0, 80}, {45, 40}, {135, 30}, {225, 50}, {315, 25}, {180, 60}};
    for (std::uint8_t k = 0; k < 6; ++k) {
      c.sats.push_back({.prn = static_cast<std::uint8_t>(k + 1),
                        .azimuth = dirs[k][0],
                        .elevation = dirs[k][1]});
    }
    return c;
  }

  // Unit vector in ECEF, turned from local east, north and up. At 90 degrees elevation only u
  // remains, and the result is the ellipsoid's vertical.
  Ecef direction(const MadeSat& s) const {
    const Geodetic g = ecef_to_geodetic(at);
    const double az = s.azimuth * std::numbers::pi / 180, el = s.elevation * std::numbers::pi / 180;
    const double e = std::cos(el) * std::sin(az), n = std::cos(el) * std::cos(az), u = std::sin(el);
    const double sl = std::sin(g.lat), cl = std::cos(g.lat), so = std::sin(g.lon),
                 co = std::cos(g.lon);
    return {-so * e - sl * co * n + cl * co * u, co * e - sl * so * n + cl * so * u,
            cl * n + sl * u};
  }

  rinex::GpsEphemeris orbit(const MadeSat& s, double shift = 0) const {
    const Ecef d = direction(s);
    const double rd = at[0] * d[0] + at[1] * d[1] + at[2] * d[2];
    const double r2 = at[0] * at[0] + at[1] * at[1] + at[2] * at[2];
    // Positive root of |at + range * d| = radius; the station is inside the sphere, so there is
    // exactly one. Straight up, that is about 26560 - 6371 = 20189 km.
    const double range = -rd + std::sqrt(rd * rd - r2 + s.radius * s.radius);
    const Ecef p{at[0] + range * d[0], at[1] + range * d[1], at[2] + range * d[2]};
    const double toe = kEpoch - s.age;
    const double n = std::sqrt(3.986005e14 / (s.radius * s.radius * s.radius));
    const double week_seconds = std::fmod(toe - 315964800, 604800);
    rinex::GpsEphemeris eph;
    eph.toc = eph.toe = toe;
    // On a circular polar orbit the anomaly is the latitude angle. Taking off n * age makes the
    // satellite reach the point at kEpoch and not at toe: for an age of 3600 s, about 0.525 rad.
    eph.m0 = std::asin(p[2] / s.radius) - n * s.age;
    eph.sqrt_a = std::sqrt(s.radius);
    // Cancels the Earth rotation that the ephemeris model subtracts from the node. The sum in
    // brackets is the epoch's second of the week, 10000 whatever the age: 7500 + 2500 for a record
    // 7500 s old.
    eph.omega0 = std::atan2(p[1], p[0]) + shift + kGpsEarthRotationRate * (s.age + week_seconds);
    eph.i0 = std::numbers::pi / 2;
    return eph;
  }

  // What the model expects a satellite's pseudorange to be, when the signal's travel is
  // dated by `p`.
  double modelled(const rinex::GpsEphemeris& eph, const MadeSat& s, double p) const {
    const double slant = tropo_slant_delay(tropo_zenith_delay(ecef_to_geodetic(at).h),
                                           std::sin(s.elevation * std::numbers::pi / 180));
    const SatelliteState sat = satellite_position_clock(eph, kEpoch, p);
    const double dx = sat.position[0] - at[0], dy = sat.position[1] - at[1],
                 dz = sat.position[2] - at[2];
    // Angle the Earth turns during the travel, about 5e-6 rad for 20000 km. The turn is about the
    // z axis, so dz is reused unchanged below.
    const double theta =
        kGpsEarthRotationRate * std::sqrt(dx * dx + dy * dy + dz * dz) / kGpsSpeedOfLight;
    const double x = sat.position[0] * std::cos(theta) + sat.position[1] * std::sin(theta);
    const double y = sat.position[1] * std::cos(theta) - sat.position[0] * std::sin(theta);
    const double rho = std::sqrt((x - at[0]) * (x - at[0]) + (y - at[1]) * (y - at[1]) + dz * dz);
    return rho + receiver_clock - kGpsSpeedOfLight * sat.clock + slant;
  }

  double pseudorange(const rinex::GpsEphemeris& eph, const MadeSat& s) const {
    double p = 2e7;
    // The pseudorange dates its own transmission, so it is found by iteration. A pass shrinks the
    // error by roughly satellite speed over light speed, about 1e-5: 5000 km off becomes tens of
    // metres, then about a millimetre.
    for (int k = 0; k < 6; ++k) p = modelled(eph, s, p);
    // Added after the loop, so the blunder does not alter the transmission time used for the
    // model.
    return p + s.blunder;
  }

  MadeEpoch build() const {
    MadeEpoch out;
    out.epoch.time = kEpoch;
    for (const MadeSat& s : sats) {
      const rinex::GpsEphemeris eph = orbit(s);
      if (s.ephemeris) out.table[s.prn].push_back(eph);
      if (s.later_junk > 0) {
        MadeSat later = s;
        later.age = -s.later_junk;
        // Appended after the good record and never used for the pseudorange, so choosing it would
        // spoil the fit.
        out.table[s.prn].push_back(orbit(later, 0.01));  // 0.01 rad off: some 250 km
      }
      const double p = pseudorange(eph, s);
      // Equal codes leave the ionosphere-free combination at p, since its weights sum to one. The
      // observation is kept even when the ephemeris is withheld.
      out.epoch.sats.push_back(
          {.prn = s.prn, .c1 = p, .p2 = s.l2 ? std::optional<double>(p) : std::nullopt});
    }
    return out;
  }
};

// The fixes of one made epoch, started 200 m from the station.
std::vector<SppSolution> solve_made(const Constellation& c) {
  const MadeEpoch e = c.build();
  return solve_base_spp({e.epoch}, e.table, {c.at[0] + 120, c.at[1] - 150, c.at[2] + 40});
}

TEST(BaseSpp, SatelliteSelectionRules) {
  // Four satellites would determine position and clock, yet the solver wants five. The 7500 and
  // 7501 s cases show that the age limit is inclusive.
  const struct {
    const char* what;
    std::function<void(Constellation&)> change;
    std::uint64_t satellites;  // 0: no fix
  } cases[] = {
      {"six as made", [](Constellation&) {}, 6},
      {"one without L2", [](Constellation& c) { c.sats[2].l2 = false; }, 5},
      {"four with both codes, two with C1 only",
       [](Constellation& c) { c.sats[2].l2 = c.sats[4].l2 = false; }, 0},
      {"no ephemeris for one", [](Constellation& c) { c.sats[1].ephemeris = false; }, 5},
      {"ephemeris 7500 s old", [](Constellation& c) { c.sats[1].age = 7500; }, 6},
      {"ephemeris 7501 s old", [](Constellation& c) { c.sats[1].age = 7501; }, 5},
      {"ephemeris 7501 s ahead", [](Constellation& c) { c.sats[1].age = -7501; }, 5},
      {"records 3600 s either side: the earlier one",
       [](Constellation& c) { c.sats[1].age = 3600, c.sats[1].later_junk = 3600; }, 6},
      {"one at 5 degrees, five above the mask",
       [](Constellation& c) { c.sats.push_back({.prn = 9, .azimuth = 90, .elevation = 5}); }, 6},
      {"one at 5 degrees, four above the mask",
       [](Constellation& c) {
         // Six less the low one and the one without L2 leaves four: a satellite below the mask
         // does not count towards the five.
         c.sats[5].elevation = 5;
         c.sats[4].l2 = false;
       },
       0},
  };
  for (const auto& c : cases) {
    Constellation made = Constellation::six();
    c.change(made);
    const auto fixes = solve_made(made);
    if (c.satellites == 0) {
      EXPECT_TRUE(fixes.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(fixes.size(), 1u) << c.what;
    EXPECT_EQ(fixes[0].satellites, c.satellites) << c.what;
    EXPECT_LT(fixes[0].rms, 0.01) << c.what;
    EXPECT_NEAR(fixes[0].x, made.at[0], 0.01) << c.what;
    EXPECT_NEAR(fixes[0].y, made.at[1], 0.01) << c.what;
    EXPECT_NEAR(fixes[0].z, made.at[2], 0.01) << c.what;
  }
}

TEST(BaseSpp, PseudorangeBounds) {
  // A seventh satellite whose ionosphere-free pseudorange is exactly a bound: the receiver
  // clock is chosen so that it fits the model there.
  const struct {
    // The radii put the satellite at about 14900 and 49500 km, just short of the bounds, so the
    // clock has only a small remainder to fill. `nudge` then steps one metre outside.
    double radius, bound, nudge;
    std::uint64_t satellites;
  } cases[] = {
      {21.0e6, 15000000, 0, 7},
      {21.0e6, 15000000, -1, 6},
      {55.5e6, 50000000, 0, 7},
      {55.5e6, 50000000, 1, 6},
  };
  for (const auto& c : cases) {
    Constellation made = Constellation::six();
    made.sats.push_back({.prn = 7, .azimuth = 270, .elevation = 70, .radius = c.radius});
    // Zeroed first, so that modelled() returns the pseudorange without any clock and the next step
    // can take the difference to the bound.
    made.receiver_clock = 0;
    const MadeSat& edge = made.sats.back();
    made.receiver_clock = c.bound - made.modelled(made.orbit(edge), edge, c.bound);
    MadeEpoch e = made.build();
    // build() reaches the bound only within rounding, which could fall on the wrong side, so both
    // codes are overwritten with the exact value.
    e.epoch.sats.back().c1 = c.bound + c.nudge;
    e.epoch.sats.back().p2 = c.bound + c.nudge;
    const auto fixes = solve_base_spp({e.epoch}, e.table, made.at);
    ASSERT_EQ(fixes.size(), 1u) << c.bound << " " << c.nudge;
    EXPECT_EQ(fixes[0].satellites, c.satellites) << c.bound << " " << c.nudge;
    EXPECT_LT(fixes[0].rms, 0.01) << c.bound << " " << c.nudge;
  }
}

TEST(BaseSpp, RmsLimitOfThirtyMetres) {
  // The final rms grows in proportion to one satellite's blunder: scaled to just under and
  // just over the limit.
  Constellation made = Constellation::six();
  made.sats[3].blunder = 10;
  const auto probe = solve_made(made);
  ASSERT_EQ(probe.size(), 1u);
  // If 10 m gave an rms of 3 m, this would be 0.3, and the blunders below would be about 99.7 and
  // 100.3 m.
  const double per_metre = probe[0].rms / 10;
  made.sats[3].blunder = 29.9 / per_metre;
  const auto under = solve_made(made);
  ASSERT_EQ(under.size(), 1u);
  // The tolerance is half the distance to the limit, so this fix is shown to lie really just under
  // 30.
  EXPECT_NEAR(under[0].rms, 29.9, 0.05);
  made.sats[3].blunder = 30.1 / per_metre;
  EXPECT_TRUE(solve_made(made).empty());
}

TEST(BaseSpp, StartsFromTheLastAcceptedFix) {
  const Ecef initial{kStation3040[0] + 3000, kStation3040[1] - 2000, kStation3040[2] + 1000};
  Constellation good = Constellation::six();
  Constellation bad = good;
  bad.sats[0].blunder = 5000;  // moves the fit far off, then fails the rms test
  const MadeEpoch g = good.build();
  // Only the pseudorange of one satellite differs from the good epoch. The orbits are the same, so
  // g.table serves both.
  const MadeEpoch b = bad.build();
  const auto alone = solve_base_spp({g.epoch}, g.table, initial);
  ASSERT_EQ(alone.size(), 1u);

  // A rejected first epoch leaves the start at the caller's position.
  const auto after_bad = solve_base_spp({b.epoch, g.epoch}, g.table, initial);
  ASSERT_EQ(after_bad.size(), 1u);
  // Exact equality is intended: the same start and data repeat the same arithmetic, while a start
  // moved by the rejected epoch could show in the last digits.
  EXPECT_EQ(after_bad[0].x, alone[0].x);
  EXPECT_EQ(after_bad[0].y, alone[0].y);
  EXPECT_EQ(after_bad[0].z, alone[0].z);

  // An accepted one becomes the next start.
  const auto two = solve_base_spp({g.epoch, g.epoch}, g.table, initial);
  ASSERT_EQ(two.size(), 2u);
  // Solves the same epoch alone from the first fix, which is what the second epoch of the pair
  // should have done.
  const auto from_first = solve_base_spp({g.epoch}, g.table, {alone[0].x, alone[0].y, alone[0].z});
  EXPECT_EQ(two[1].x, from_first[0].x);
  EXPECT_EQ(two[1].y, from_first[0].y);
  EXPECT_EQ(two[1].z, from_first[0].z);
}

}  // namespace
}  // namespace vexo::rtk
