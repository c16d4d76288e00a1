// The three fusion modes on real recordings: a GoPro HERO7 track read by the program's own
// camera reader (no course, every stream on its own times), and a car on a highway against
// the reference pose its maker's offline optimiser computed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/fusion_setup.h"
#include "analysis/resample.h"
#include "data/dataset.h"
#include "data/fusion_config.h"
#include "data/video_telemetry.h"
#include "fusion/navigation_filter.h"
#include "fusion/orientation_filter.h"
#include "fusion_mono/mono_antenna.h"
#include "kelo-gpmf/gopro_file_builder.h"
#include "testing/temp_dir.h"

namespace vexo::fusion::realdata_test {
namespace {

constexpr double kRealDegToRad = 0.017453292519943295;

struct ModeRun {
  const char* mode;
  std::vector<Channel> channels;
};

std::vector<ModeRun> run_every_mode(const Dataset& ds, FusionConfig config) {
  std::vector<ModeRun> runs;
  config.mode = FusionMode::Orientation;
  runs.push_back({"Orientation", fuse_orientation(ds, config)});
  config.mode = FusionMode::Navigation;
  runs.push_back({"Navigation", fuse_navigation(ds, config)});
  config.mode = FusionMode::MonoAntenna;
  runs.push_back({"MonoAntenna", fuse_mono_antenna(ds, config)});
  return runs;
}

// A mode writes from its start sample on; its first and last written samples may lack the
// central differences, every sample between holds a finite value in every channel.
void expect_finite_after_start(const ModeRun& run, std::size_t n) {
  SCOPED_TRACE(run.mode);
  std::size_t start = n;
  for (const Channel& ch : run.channels) {
    ASSERT_EQ(ch.values.size(), n) << ch.name;
    for (std::size_t i = 0; i < n; ++i)
      if (std::isfinite(ch.values[i])) {
        start = std::min(start, i);
        break;
      }
  }
  ASSERT_FALSE(run.channels.empty());
  ASSERT_LT(start + 2, n) << "no values written";
  for (const Channel& ch : run.channels) {
    std::size_t bad = 0;
    for (std::size_t i = start + 1; i + 1 < n; ++i) bad += !std::isfinite(ch.values[i]);
    EXPECT_EQ(bad, 0u) << ch.name << " from sample " << start;
  }
}

// A session time base at `rate` over [start, end].
Samples regular_times(double start, double end, double rate) {
  Samples t;
  for (std::size_t i = 0;; ++i) {
    const double ti = start + static_cast<double>(i) / rate;
    if (ti > end) break;
    t.push_back(ti);
  }
  return t;
}

const Channel& channel_named(const Dataset& ds, const std::string& name) {
  static const Channel none;
  const auto i = find_channel_exact(ds, name);
  return i ? ds.channels[*i] : none;
}

// [SECTION] GoPro HERO7

std::optional<Dataset> hero7_session(const TempDir& dir) {
  std::ifstream in(VEXO_REALDATA_DIR "/gpmf/gopro2gpx_hero07.bin", std::ios::binary);
  const std::vector<std::uint8_t> track{std::istreambuf_iterator<char>(in), {}};
  if (track.empty()) return std::nullopt;
  const auto file = kelo::gpmf::test::gopro_file_of_track(track);
  std::ofstream(dir / "hero7.MP4", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  auto imported = import_video_telemetry(dir / "hero7.MP4");
  if (!imported) {
    ADD_FAILURE() << imported.error();
    return std::nullopt;
  }
  Dataset ds = std::move(imported->dataset);
  // The camera's session time base is only the span's two ends; the streams keep their own
  // times. The filters step on a time base of the IMU's order of rate.
  const Channel& accel = channel_named(ds, "accl_x");
  if (!accel.time) return std::nullopt;
  ds.time = regular_times(accel.time->front(), accel.time->back(), 100.0);
  return ds;
}

// The HERO7 writes ACCL and GYRO in the order its ORIN tag gives, "YxZ": camera +Y, −X, +Z.
// Assumed: the camera upright with its lens forward, +Y points up (the first component
// reads about +g when the camera stands upright, and it has the largest mean here) and +Z
// out of the lens, so +X points left. In forward, right, down that is (+Z, −X, −Y), that is
// (accl_z, accl_y, −accl_x), a proper rotation; the gyro the same. The motion of this track
// (bursts of 11 rad/s) is too wild to check the forward axis against the speed.
FusionConfig hero7_config(const Dataset& ds) {
  FusionConfig c = find_imu_channels(ds);  // the GPS inputs: gps_lat, gps_lng, gps_alt, km/h
  c.ax = InputRef{"accl_z", 1.0};
  c.ay = InputRef{"accl_y", 1.0};
  c.az = InputRef{"accl_x", -1.0};
  c.wx = InputRef{"gyro_z", 1.0};
  c.wy = InputRef{"gyro_y", 1.0};
  c.wz = InputRef{"gyro_x", -1.0};
  return c;
}

TEST(FusionOnRealFiles, GoproHero7TrackWithoutCourseRunsEveryModeToFiniteValues) {
  const TempDir dir;
  const std::optional<Dataset> ds = hero7_session(dir);
  if (!ds) GTEST_SKIP() << "no HERO7 track in " << VEXO_REALDATA_DIR;
  const FusionConfig config = hero7_config(*ds);
  ASSERT_TRUE(config.gps_lat.channel && config.gps_lon.channel && config.gps_alt.channel &&
              config.gps_speed.channel);
  ASSERT_FALSE(config.gps_course.channel);  // GPS5 has no course
  for (const ModeRun& run : run_every_mode(*ds, config)) {
    expect_finite_after_start(run, ds->time.size());
  }
}

// [SECTION] comma2k19: a car on a highway against its reference pose

const std::filesystem::path kComma = VEXO_FIXTURES_DIR "/comma2k19_session";

// The rows of numbers of a fixture table, its '#' lines skipped.
std::vector<std::vector<double>> read_rows(const std::filesystem::path& path) {
  std::vector<std::vector<double>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<double>& row = rows.emplace_back();
    for (double v; words >> v;) row.push_back(v);
  }
  return rows;
}

Samples column(const std::vector<std::vector<double>>& rows, std::size_t j) {
  Samples out;
  for (const auto& r : rows) out.push_back(r.at(j));
  return out;
}

// Channels named as a logger would name them, in the units the session default expects,
// each table on its own times; a 100 Hz session time base over the IMU's span.
Dataset comma_session() {
  Dataset ds;
  const auto add_table = [&](const std::filesystem::path& path,
                             std::initializer_list<const char*> names) {
    const auto rows = read_rows(path);
    const SharedTime times(column(rows, 0));
    std::size_t j = 1;
    for (const char* name : names) {
      Channel ch;
      ch.name = name;
      ch.values = column(rows, j++);
      ch.time = times;
      ds.channels.push_back(std::move(ch));
    }
    return times;
  };
  const SharedTime imu_t =
      add_table(kComma / "imu.txt", {"acc_x", "acc_y", "acc_z", "gyr_x", "gyr_y", "gyr_z"});
  add_table(kComma / "gps.txt", {"gps_lat", "gps_lng", "gps_alt", "gps_speed_kmh", "gps_course"});
  ds.time = regular_times(imu_t->front(), imu_t->back(), 100.0);
  return ds;
}

struct PoseErrors {  // RMS against the reference; none where the mode has no such output
  std::optional<double> horizontal_m, speed_ms, roll_deg, pitch_deg, yaw_deg;
};

double wrap_degrees(double d) {
  return std::remainder(d, 360.0);
}

double rms(const std::vector<double>& e) {
  double s = 0.0;
  for (double x : e) s += x * x;
  return e.empty() ? std::numeric_limits<double>::quiet_NaN()
                   : std::sqrt(s / static_cast<double>(e.size()));
}

const Channel* output(const std::vector<Channel>& out, const std::string& name) {
  for (const Channel& ch : out)
    if (ch.name == name) return &ch;
  return nullptr;
}

// A mode's outputs read at the reference's times from `skip_s` seconds on. The yaw is
// unwrapped before it is interpolated, and its error wrapped into ±180°.
PoseErrors pose_errors(const Dataset& ds, const std::vector<Channel>& out, double skip_s) {
  const auto ref = read_rows(kComma / "reference.txt");
  Samples ref_t;
  std::vector<std::size_t> rows;
  for (std::size_t k = 0; k < ref.size(); ++k)
    if (ref[k][0] >= ds.time.front() + skip_s && ref[k][0] <= ds.time.back()) {
      ref_t.push_back(ref[k][0]);
      rows.push_back(k);
    }
  const auto at_ref = [&](const std::string& name, bool unwrap) -> std::optional<Samples> {
    const Channel* ch = output(out, name);
    if (!ch) return std::nullopt;
    Samples v = ch->values;
    if (unwrap) {
      // Over the written samples only: a mode leaves those before its start NaN.
      double raw_before = std::numeric_limits<double>::quiet_NaN(), out_before = raw_before;
      for (double& x : v) {
        if (!std::isfinite(x)) continue;
        const double raw = x;
        if (std::isfinite(raw_before)) x = out_before + wrap_degrees(raw - raw_before);
        raw_before = raw;
        out_before = x;
      }
    }
    return to_samples(resample_linear(ds.time, v, ref_t));
  };
  const auto rms_of = [&](const std::optional<Samples>& got, auto truth) -> std::optional<double> {
    if (!got) return std::nullopt;
    std::vector<double> e;
    for (std::size_t j = 0; j < rows.size(); ++j) e.push_back(truth((*got)[j], ref[rows[j]]));
    return rms(e);
  };
  PoseErrors err;
  const auto lat = at_ref("fused_lat", false), lon = at_ref("fused_lon", false);
  if (lat && lon) {
    std::vector<double> e;
    for (std::size_t j = 0; j < rows.size(); ++j) {
      const auto& r = ref[rows[j]];
      // WGS 84 radii of curvature at the reference point.
      const double s = std::sin(r[1] * kRealDegToRad);
      const double w = 1.0 - 0.0066943799901413165 * s * s;
      const double m = 6378137.0 * (1.0 - 0.0066943799901413165) / (w * std::sqrt(w));
      const double nu = 6378137.0 / std::sqrt(w);
      const double dn = ((*lat)[j] - r[1]) * kRealDegToRad * (m + r[3]);
      const double de =
          ((*lon)[j] - r[2]) * kRealDegToRad * (nu + r[3]) * std::cos(r[1] * kRealDegToRad);
      e.push_back(std::hypot(dn, de));
    }
    err.horizontal_m = rms(e);
  }
  const auto ref_speed = [](const std::vector<double>& r) {
    return std::sqrt(r[4] * r[4] + r[5] * r[5] + r[6] * r[6]);
  };
  if (const auto speed = at_ref("fused_speed", false)) {
    err.speed_ms = rms_of(speed, [&](double v, const auto& r) { return v - ref_speed(r); });
  } else if (const auto vn = at_ref("fused_vn", false), ve = at_ref("fused_ve", false),
             vd = at_ref("fused_vd", false);
             vn && ve && vd) {
    std::vector<double> e;
    for (std::size_t j = 0; j < rows.size(); ++j)
      e.push_back(std::sqrt((*vn)[j] * (*vn)[j] + (*ve)[j] * (*ve)[j] + (*vd)[j] * (*vd)[j]) -
                  ref_speed(ref[rows[j]]));
    err.speed_ms = rms(e);
  }
  err.roll_deg =
      rms_of(at_ref("fused_roll", false), [](double v, const auto& r) { return v - r[7]; });
  err.pitch_deg =
      rms_of(at_ref("fused_pitch", false), [](double v, const auto& r) { return v - r[8]; });
  err.yaw_deg = rms_of(at_ref("fused_yaw", true),
                       [](double v, const auto& r) { return wrap_degrees(v - r[9]); });
  return err;
}

std::string figure(const std::optional<double>& v) {
  return v ? std::to_string(*v) : std::string("-");
}

TEST(FusionOnRealFiles, HighwayCarFollowsTheReferencePose) {
  if (!std::filesystem::exists(kComma / "reference.txt"))
    GTEST_SKIP() << "no comma2k19 segment in " << VEXO_REALDATA_DIR;
  const Dataset ds = comma_session();
  ASSERT_GT(ds.time.size(), 5000u);
  const FusionConfig config = find_imu_channels(ds);
  ASSERT_TRUE(config.ax.channel && config.wz.channel && config.gps_course.channel);
  for (const ModeRun& run : run_every_mode(ds, config)) {
    expect_finite_after_start(run, ds.time.size());
    const PoseErrors e = pose_errors(ds, run.channels, 10.0);
    std::cout << run.mode << " RMS after 10 s: horizontal " << figure(e.horizontal_m)
              << " m, speed " << figure(e.speed_ms) << " m/s, roll " << figure(e.roll_deg)
              << "°, pitch " << figure(e.pitch_deg) << "°, yaw " << figure(e.yaw_deg) << "°\n";
    const std::string key = std::string(run.mode) + "_rms_";
    for (const auto& [name, v] : {std::pair{"horizontal_m", e.horizontal_m},
                                  {"speed_ms", e.speed_ms},
                                  {"roll_deg", e.roll_deg},
                                  {"pitch_deg", e.pitch_deg},
                                  {"yaw_deg", e.yaw_deg}})
      if (v) RecordProperty(key + name, std::to_string(*v));
    if (run.mode != std::string("Orientation")) {
      ASSERT_TRUE(e.horizontal_m) << run.mode;
      EXPECT_LE(*e.horizontal_m, 3.0) << run.mode;
    }
  }
}

}  // namespace
}  // namespace vexo::fusion::realdata_test
