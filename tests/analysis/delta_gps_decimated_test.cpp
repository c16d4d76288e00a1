// The GPS delta of sparse logs against the time read along the reference lap's path, worked
// out here on its own: every fix of the compared lap projected on the reference's polyline,
// which runs from the reference's interpolated line crossing to its next one. A 100 Hz VBOX
// log kept at one row in ten (every phase) and the sample session at one row in two give
// laps whose ends fall between fixes, as the lap times measure them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "analysis/delta_channels.h"
#include "analysis/laps.h"
#include "kelo-vbo/lib.h"
#include "testing/gps_dataset.h"
#include "tools/sample_session.h"

namespace vexo {
namespace {

struct Fixes {
  std::vector<double> t;
  std::vector<double> lat;
  std::vector<double> lng;

  Fixes every(std::size_t step, std::size_t phase) const {
    Fixes out;
    for (std::size_t i = phase; i < t.size(); i += step) {
      out.t.push_back(t[i]);
      out.lat.push_back(lat[i]);
      out.lng.push_back(lng[i]);
    }
    return out;
  }
  Dataset dataset() const { return testing::gps_dataset(t, lat, lng); }
  std::vector<std::array<double, 2>> points() const {
    std::vector<std::array<double, 2>> out;
    for (std::size_t i = 0; i < t.size(); ++i) out.push_back({lat[i], lng[i]});
    return out;
  }
};

// The reference lap as a polyline in local metres with the time since its start at every
// vertex, from the fix interpolated at the start to the one interpolated at the end.
struct RefPath {
  double lat0 = 0.0;
  double lng0 = 0.0;
  double kx = 0.0;
  double ky = 110540.0;
  std::vector<double> x, y, t;

  RefPath(const Fixes& f, const Lap& lap) {
    lat0 = f.lat[f.t.size() / 2];
    lng0 = f.lng[f.t.size() / 2];
    kx = 111320.0 * std::cos(lat0 * std::acos(-1.0) / 180.0);
    for (std::size_t i = 0; i + 1 < f.t.size(); ++i) {
      const double a = f.t[i];
      const double b = f.t[i + 1];
      if (a < lap.start && lap.start < b) add_between(f, i, lap.start, lap.start);
      if (lap.start <= a && a <= lap.end) add(f.lat[i], f.lng[i], a - lap.start);
      if (a < lap.end && lap.end < b) add_between(f, i, lap.end, lap.start);
    }
  }
  void add(double la, double lo, double time) {
    x.push_back((lo - lng0) * kx);
    y.push_back((la - lat0) * ky);
    t.push_back(time);
  }
  void add_between(const Fixes& f, std::size_t i, double at, double start) {
    const double u = (at - f.t[i]) / (f.t[i + 1] - f.t[i]);
    add(f.lat[i] + u * (f.lat[i + 1] - f.lat[i]), f.lng[i] + u * (f.lng[i + 1] - f.lng[i]),
        at - start);
  }

  // The reference time at the foot of the perpendicular on the closest segment, among the
  // segments within `window` seconds of `near` (a loop's start and end share a place).
  double time_at(double la, double lo, double near, double window) const {
    const double px = (lo - lng0) * kx;
    const double py = (la - lat0) * ky;
    double best = std::numeric_limits<double>::infinity();
    double found = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t j = 0; j + 1 < x.size(); ++j) {
      if (t[j + 1] < near - window || t[j] > near + window) continue;
      const double vx = x[j + 1] - x[j];
      const double vy = y[j + 1] - y[j];
      const double len2 = vx * vx + vy * vy;
      const double u =
          len2 > 0 ? std::clamp(((px - x[j]) * vx + (py - y[j]) * vy) / len2, 0.0, 1.0) : 0.0;
      const double d2 = std::pow(px - x[j] - u * vx, 2) + std::pow(py - y[j] - u * vy, 2);
      if (d2 < best) {
        best = d2;
        found = t[j] + u * (t[j + 1] - t[j]);
      }
    }
    return found;
  }
};

struct Worst {
  double along = 0.0;  // s: largest distance from the time read along the reference
  double line = 0.0;   // s: last fix's delta from the lap-time difference
};

// The program's delta of `lap` of `cmp` against `ref_lap` of `ref`, measured against the
// independent reading.
Worst measure(const Fixes& ref, const Lap& ref_lap, const Fixes& cmp, const Lap& lap,
              double window) {
  const DeltaReference reference = build_delta_reference(ref.dataset(), ref_lap, std::nullopt);
  const std::vector<Lap> laps{lap};
  const auto delta = delta_t_by_gps(cmp.dataset(), laps, reference);
  EXPECT_TRUE(delta);
  if (!delta) return {};
  const RefPath path(ref, ref_lap);
  Worst worst;
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < cmp.t.size(); ++i) {
    if (cmp.t[i] < lap.start || cmp.t[i] > lap.end) continue;
    const double own = cmp.t[i] - lap.start;
    const double want = own - path.time_at(cmp.lat[i], cmp.lng[i], own, window);
    EXPECT_TRUE(std::isfinite(delta->values[i])) << "at " << cmp.t[i];
    worst.along = std::max(worst.along, std::abs(delta->values[i] - want));
    last = i;
  }
  EXPECT_TRUE(last);
  if (last) {
    const double difference = (lap.end - lap.start) - (ref_lap.end - ref_lap.start);
    worst.line = std::abs(delta->values[*last] - difference);
  }
  return worst;
}

constexpr double kTolerance = 5e-3;  // s

// The walking-pace VBOX log has no lap of its own: its laps run between two lines across
// its path, a quarter and three quarters of the way along, crossed where each copy crosses.
TEST(DeltaGpsOnSparseLogs, VboxLogAtTenHertzFollowsTheReferenceTimeForEveryPhase) {
  const auto read = kelo::vbo::read_vbo_file(VEXO_REALDATA_DIR "/vbo/Lumbrer_Example_File.VBO");
  if (!std::holds_alternative<kelo::vbo::VboLog>(read)) GTEST_SKIP() << "no real VBOX log";
  const auto& log = std::get<kelo::vbo::VboLog>(read);
  Fixes full;
  for (std::size_t i = 0; i < log.fixes.size() && i < log.time_rel.size(); ++i) {
    full.t.push_back(log.time_rel[i]);
    full.lat.push_back(log.fixes[i].lat);
    full.lng.push_back(log.fixes[i].lon);
  }
  ASSERT_EQ(full.t.size(), 1833u);
  // Lines 20 m wide square to the overall heading, through the fixes at 5 s and 13 s.
  const auto line_at = [&](std::size_t at) {
    const double kx = 111320.0 * std::cos(full.lat[at] * std::acos(-1.0) / 180.0);
    const double dx = (full.lng[1300] - full.lng[500]) * kx;
    const double dy = (full.lat[1300] - full.lat[500]) * 110540.0;
    const double n = std::hypot(dx, dy);
    const double ox = -dy / n * 10.0;
    const double oy = dx / n * 10.0;
    return GateConfig{{full.lat[at] + oy / 110540.0, full.lng[at] + ox / kx},
                      {full.lat[at] - oy / 110540.0, full.lng[at] - ox / kx}};
  };
  const GateConfig first_line = line_at(500);
  const GateConfig second_line = line_at(1300);
  const auto lap_of = [&](const Fixes& f) {
    const auto a = gate_crossing_times(f.t, f.points(), first_line);
    const auto b = gate_crossing_times(f.t, f.points(), second_line);
    EXPECT_FALSE(a.empty() || b.empty());
    return Lap{1, a.empty() ? 0.0 : a.front(), b.empty() ? 0.0 : b.front()};
  };
  struct Case {
    std::size_t step;
    std::size_t ref_phase;
    std::size_t phase;
  };
  std::vector<Case> cases{{1, 0, 0}};  // 100 Hz against itself
  for (std::size_t k = 0; k < 10; ++k) cases.push_back({10, 3, k});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rows " << c.phase << " + " << c.step << " n against "
                                      << c.ref_phase << " + " << c.step << " n");
    const Fixes ref = full.every(c.step, c.ref_phase);
    const Fixes cmp = full.every(c.step, c.phase);
    const Lap ref_lap = lap_of(ref);
    const Lap lap = lap_of(cmp);
    const Worst w = measure(ref, ref_lap, cmp, lap, 1e9);
    EXPECT_LE(w.along, kTolerance);
    EXPECT_LE(w.line, kTolerance);
  }
}

// Three flying laps cut at the gate, logged at 20 Hz and kept at 10 Hz in both phases: every
// lap against the first one, each with its own crossings.
TEST(DeltaGpsOnSparseLogs, SampleSessionLapsAtTenHertzFollowTheReferenceTime) {
  const SampleSession sample = make_sample_session();
  Fixes full;
  const auto lat = sample.dataset.channels[0].values;
  const auto lng = sample.dataset.channels[1].values;
  ASSERT_EQ(sample.dataset.channels[0].name, "gps_lat");
  for (std::size_t i = 0; i < sample.dataset.time.size(); ++i) {
    full.t.push_back(sample.dataset.time[i]);
    full.lat.push_back(lat[i]);
    full.lng.push_back(lng[i]);
  }
  const auto laps_of = [&](const Fixes& f) {
    return compute_laps(f.dataset(), sample.laps, "gps_lat", "gps_lng");
  };
  const Fixes ref = full.every(2, 0);
  const std::vector<Lap> ref_laps = laps_of(ref);
  ASSERT_GE(ref_laps.size(), 3u);
  for (const std::size_t phase : {0u, 1u}) {
    const Fixes f = full.every(2, phase);
    const std::vector<Lap> laps = laps_of(f);
    ASSERT_EQ(laps.size(), ref_laps.size());
    for (std::size_t k = 1; k + 1 < laps.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "phase " << phase << ", lap " << k);
      const Worst w = measure(ref, ref_laps[1], f, laps[k], 10.0);
      EXPECT_LE(w.along, kTolerance);
      EXPECT_LE(w.line, kTolerance);
    }
  }
}

}  // namespace
}  // namespace vexo
