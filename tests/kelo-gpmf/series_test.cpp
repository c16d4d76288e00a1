// Series timing from MP4 sample times or STMP, DISP blobs in force at a time, GPS fixes.

#include "kelo-gpmf/series.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelo-gpmf/lib.h"
#include "klv_builder.h"
#include "series_compare.h"

namespace kelo::gpmf {
namespace {

// Builds n samples of ones. The width is recorded even when n is 0, so an empty stream still
// declares its element count.
GpmfStream stream(const char* key, std::size_t n, std::size_t width,
                  std::optional<std::uint64_t> stmp = {}) {
  GpmfStream s;
  s.data_fourcc = kelo::mp4::read_fourcc(reinterpret_cast<const std::uint8_t*>(key));
  const std::vector<double> row(width, 1.0);
  for (std::size_t i = 0; i < n; ++i) s.samples.push_back(row);
  s.max_elements = width;
  s.stream_time = stmp;
  return s;
}

GpmfPayload payload(double start, double duration, std::vector<GpmfStream> streams) {
  GpmfPayload p;
  p.device.streams = std::move(streams);
  p.start_s = start;
  p.duration_s = duration;
  return p;
}

TEST(Series, PeriodFromNextPayloadAndCarriedToTheLast) {
  std::vector<GpmfPayload> p = {payload(0, 1.001, {stream("ACCL", 200, 3)}),
                                payload(1.001, 1.001, {stream("ACCL", 200, 3)}),
                                payload(2.002, 1.001, {stream("ACCL", 200, 3)})};
  const auto s = build_gpmf_series(p);
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(s[0].times.size(), 600u);
  EXPECT_FALSE(s[0].stmp_timed);
  // The gap to the next payload is shared among the samples: 1.001 / 200 = 0.005005 s. The last
  // payload has no successor and takes that period over, which puts sample 599 at 2.002 + 199 *
  // 0.005005 = 2.997995 s.
  EXPECT_DOUBLE_EQ(s[0].times[1], 1.001 / 200);
  EXPECT_DOUBLE_EQ(s[0].times[599], 2.002 + 199 * (1.001 / 200));
  EXPECT_EQ(s[0].values.size(), 1800u);
}

TEST(Series, StmpOnlyWhenEveryPayloadHasIt) {
  std::vector<GpmfPayload> p = {payload(0, 1, {stream("GYRO", 4, 3, 1000000)}),
                                payload(1, 1, {stream("GYRO", 4, 3, 2000000)})};
  auto s = build_gpmf_series(p);
  EXPECT_TRUE(s[0].stmp_timed);
  EXPECT_DOUBLE_EQ(s[0].times[0], 1.0);
  // Stamps are microseconds, so the payloads start at 1 s and 2 s. Four samples share the second
  // between them, 0.25 s apiece, and index 5 is the second sample of the second payload: 2 + 0.25.
  EXPECT_DOUBLE_EQ(s[0].times[5], 2.25);
  // One payload without a stamp moves the whole series back to the payload start times, so two
  // clocks are not mixed in one series.
  p.push_back(payload(2, 1, {stream("GYRO", 4, 3)}));
  s = build_gpmf_series(p);
  EXPECT_FALSE(s[0].stmp_timed);
  EXPECT_DOUBLE_EQ(s[0].times[0], 0.0);
}

TEST(Series, FallbacksShortSamplesAndOrder) {
  // Equal bases: the previous period, else duration / K; a lone payload of duration 0: period 0.
  auto equal = build_gpmf_series(
      {payload(5, 2, {stream("XXXX", 4, 1)}), payload(5, 2, {stream("XXXX", 4, 1)})});
  EXPECT_DOUBLE_EQ(equal[0].times[1], 5.5);
  EXPECT_DOUBLE_EQ(equal[0].times[5], 5.5);
  auto lone = build_gpmf_series({payload(3, 0, {stream("XXXX", 3, 1)})});
  EXPECT_EQ(lone[0].times, (std::vector<double>{3, 3, 3}));

  GpmfStream short3 = stream("MAGN", 1, 3);
  auto wide = build_gpmf_series(
      {payload(0, 1, {short3}), payload(1, 1, {stream("MAGN", 1, 4), stream("ZZZZ", 0, 2)})});
  ASSERT_EQ(wide.size(), 2u);
  // The series takes the widest payload's width. The three-element sample is filled up with NaN,
  // so values[3] is padding and the next sample starts at values[4].
  EXPECT_EQ(wide[0].components, 4u);
  EXPECT_TRUE(std::isnan(wide[0].values[3]));
  EXPECT_EQ(wide[1].fourcc, fourcc("ZZZZ"));  // no samples, still a series
  EXPECT_TRUE(wide[1].times.empty());
}

TEST(TimedEntries, EntryInForceAndDispTimes) {
  std::vector<TimedEntry> e = {{{0}, 0.0}, {{1}, 0.5}, {{2}, 1.0}};
  struct Case {
    double t;
    std::uint8_t want;
  } cases[] = {{0.7, 1}, {-3, 0}, {5, 2}, {NAN, 0}, {0.5, 1}};
  // The last entry at or before t applies. A time before the first entry, and NaN too, gives the
  // first one; a time past the end gives the last.
  for (const Case& c : cases) EXPECT_EQ((*timed_entry_at(e, c.t))[0], c.want) << c.t;
  EXPECT_EQ(timed_entry_at({}, 1.0), nullptr);

  using namespace test;
  const Buf disp = cat({Buf{'B', 1, 0, 2, 9, 1}, Buf{0xE3, 0xC5}});
  const Buf devc =
      nest("DEVC", {nest("STRM", {klv("DISP", '#', 8, 1, disp), klv("DISP", '#', 8, 1, disp),
                                  klv("DISP", '#', 8, 1, disp)})});
  KlvCursor c{devc};
  std::vector<TimedEntry> out;
  collect_disp_entries(*next_klv_record(c), 10.0, 1.5, out);
  ASSERT_EQ(out.size(), 3u);
  // Three blobs share the payload's 1.5 s evenly, so the third is due at 10 + 2 * 0.5 = 11 s.
  EXPECT_EQ(out[2].time_s, 11.0);
  EXPECT_EQ(out[0].data, (Buf{9, 9}));
}

TEST(GpsFixes, Gps9AndGps5) {
  GpmfSeries g9;
  g9.fourcc = fourcc("GPS9");
  g9.components = 9;
  g9.times = {0.5};
  g9.values = {45, 6, 100, 10, 11, 8766, 3600, 1.5, 3};
  GpmfSeries g5;
  g5.fourcc = fourcc("GPS5");
  g5.components = 5;
  g5.times = {0.0, 1.0};
  g5.values = {45, 6, 100, 10, 11, 46, 7, 100, 10, 11};
  GpmfTelemetry t;
  // g5 stands first in the list, so the single fix below shows that GPS9 is preferred by kind and
  // not by position.
  t.series = {g5, g9};
  const auto fixes = gpmf_gps_fixes(t);
  ASSERT_TRUE(fixes.has_value());
  ASSERT_EQ(fixes->size(), 1u);
  // Days count from 2000-01-01: 946684800 + 8766 * 86400 + 3600 = 1704070800.
  EXPECT_EQ((*fixes)[0].utc, 1704070800.0);
  EXPECT_EQ((*fixes)[0].fix, 3);
  EXPECT_EQ((*fixes)[0].dop, 1.5);
  t.series = {g5};
  const auto five = *gpmf_gps_fixes(t);
  ASSERT_EQ(five.size(), 2u);
  EXPECT_FALSE(five[1].utc.has_value());  // no GPSU, GPSF, GPSP: nothing to say
  EXPECT_EQ(five[1].fix, 0);
  EXPECT_EQ(five[1].lat, 46);
  t.series = {};
  EXPECT_FALSE(gpmf_gps_fixes(t).has_value());
}

TEST(GpsFixes, Gps5TakesThePayloadsReceiverState) {
  GpmfStream a = stream("GPS5", 2, 5);
  a.gps_fix = 3, a.gps_precision = 250, a.gps_utc = 1000.0;
  GpmfStream b = stream("GPS5", 2, 5);
  b.gps_fix = 0;
  const auto series = build_gpmf_series({payload(0, 1, {a}), payload(1, 1, {b})});
  const auto fixes = gps_fixes_from_series(series[0]);
  ASSERT_EQ(fixes.size(), 4u);
  EXPECT_EQ(fixes[1].fix, 3);
  // The raw precision is in hundredths, so 250 becomes 2.5. Two samples share one second, which
  // puts the second at 1000 + 0.5.
  EXPECT_DOUBLE_EQ(fixes[1].dop, 2.5);
  EXPECT_DOUBLE_EQ(*fixes[1].utc, 1000.5);  // later samples of a payload are later by their offset
  // The second payload carries just a fix of 0, and nothing from the first may leak into it.
  EXPECT_EQ(fixes[2].fix, 0);
  EXPECT_FALSE(fixes[2].utc.has_value());
  EXPECT_EQ(fixes[2].dop, 0.0);
}

}  // namespace
}  // namespace kelo::gpmf
