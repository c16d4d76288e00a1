// The writer's storage choices and the byte coding both ways.
#include "data/v3d_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "testing/samples_compare.h"

namespace vexo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<double> round_trip(const std::vector<double>& v, const ValEnc& enc) {
  std::vector<std::uint8_t> bytes;
  encode_values(v, enc, bytes);
  EXPECT_EQ(bytes.size(), v.size() * value_width(enc));
  std::vector<double> back(v.size());
  decode_values(bytes, enc, back);
  return back;
}

// [SECTION] Value encodings

TEST(V3dValueEncoding, ChoicesOfTheFormat) {
  std::vector<double> quarter;
  for (int i = 0; i <= 200; ++i) quarter.push_back(i * 0.25);
  std::vector<double> quarter_plus = quarter;
  quarter_plus.push_back(64.25);  // code 257

  struct Case {
    const char* what;
    std::vector<double> values;
    ValEnc expected;
  };
  const Case cases[] = {
      {"constant", {3.5, 3.5, 3.5}, EncU8{1.0, 3.5}},
      {"quarter grid", quarter, EncU8{0.25, 0.0}},
      {"code beyond 255", quarter_plus, EncU16{0.25, 0.0}},
      {"offset grid", {1000.0, 1000.1, 1000.3}, EncU8{1000.1 - 1000.0, 1000.0}},
      {"grid within tolerance", {0.1, 0.2, 0.7}, EncU8{0.2 - 0.1, 0.1}},
      {"NaN never coded", {1.0, 2.0, kNaN}, EncF32{}},
      {"infinity never coded", {0.5, 1.5, kInf}, EncF32{}},
      {"no grid, not a float", {std::numbers::pi, std::numbers::e, std::numbers::sqrt2}, EncF64{}},
      {"empty", {}, EncF32{}},
      {"beyond the float range", {1e300, -1e300, 3.0}, EncF64{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_value_encoding(c.values), c.expected) << c.what;
  }
  EXPECT_EQ(
      std::get<EncU8>(choose_value_encoding(std::vector<double>{1000.0, 1000.1, 1000.3})).scale,
      0.10000000000002274);
}

TEST(V3dValueEncoding, CodesReadBackWithinTheGridTolerance) {
  const std::vector<double> v = {1000.0, 1000.1, 1000.3};
  const ValEnc enc = choose_value_encoding(v);
  std::vector<std::uint8_t> bytes;
  encode_values(v, enc, bytes);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 1, 3}));
  const auto back = round_trip(v, enc);
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(back[i], v[i], 1e-9) << i;

  const std::vector<double> constant(5, 3.5);
  EXPECT_EQ(round_trip(constant, choose_value_encoding(constant)), constant);
}

// A Unix time at 10 Hz has a step of 0.1 s but only about 2.4e-7 s of resolution near
// 1.7e9: a tolerance of |v| × 1e-9 (1.7 s) would accept a grid far coarser than the data.
TEST(V3dValueEncoding, LargeValuesOnAFineGridAreNotQuantised) {
  for (const std::size_t n : {1000u, 36000u}) {
    std::vector<double> unix_time(n);
    for (std::size_t i = 0; i < n; ++i) unix_time[i] = 1.7e9 + static_cast<double>(i) * 0.1;
    const ValEnc enc = choose_value_encoding(unix_time);
    EXPECT_EQ(round_trip(unix_time, enc), unix_time) << n;
  }
  // Whole seconds are a true grid and still coded.
  std::vector<double> seconds;
  for (int i = 0; i < 300; ++i) seconds.push_back(1.7e9 + i);
  EXPECT_EQ(choose_value_encoding(seconds), (ValEnc{EncU16{1.0, 1.7e9}}));
  EXPECT_EQ(round_trip(seconds, EncU16{1.0, 1.7e9}), seconds);
}

TEST(V3dValueEncoding, FloatsAndCodesRoundTrip) {
  const std::vector<double> f32 = {1.5, kNaN, -kInf, 0.0, -2.25};
  const auto back = round_trip(f32, EncF32{});
  EXPECT_EQ(back[0], 1.5);
  EXPECT_TRUE(std::isnan(back[1]));
  EXPECT_EQ(back[2], -kInf);
  EXPECT_EQ(back[4], -2.25);

  const std::vector<double> f64 = {std::numbers::pi, -0.0, 1e-310};
  const auto back64 = round_trip(f64, EncF64{});
  EXPECT_EQ(back64, f64);
  EXPECT_TRUE(std::signbit(back64[1]));

  // Codes are clamped to their range; NaN and a scale that is not positive give code 0.
  std::vector<std::uint8_t> bytes;
  encode_values(std::vector<double>{-5.0, 300.0, kNaN, 2.4, 2.5}, EncU8{1.0, 0.0}, bytes);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 255, 0, 2, 3}));
  bytes.clear();
  encode_values(std::vector<double>{7.0}, EncU16{0.0, 0.0}, bytes);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 0}));
  bytes.clear();
  encode_values(std::vector<double>{1e12, 4294967295.0}, EncU32{1.0, 0.0}, bytes);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>(8, 0xff)));

  const std::vector<std::uint8_t> codes = {0, 0, 1, 0, 40, 0};
  std::vector<double> decoded(3);
  decode_values(codes, EncU16{0.5, -10.0}, decoded);
  EXPECT_EQ(decoded, (std::vector<double>{-10.0, -9.5, 10.0}));
}

// The one-pass builder of a new array and the decoding of codes over their own array (as a
// blob is inflated into the tail of the array it becomes) agree with decoding into another.
TEST(V3dValueEncoding, DecodedArraysMatchDecodingInPlace) {
  const ValEnc encs[] = {EncU8{0.5, 1.0}, EncU16{0.25, -3.0}, EncU32{1e-3, 7.0}, EncF32{},
                         EncF64{}};
  for (const ValEnc& enc : encs) {
    for (const std::size_t n : {0u, 1u, 5000u}) {
      std::vector<double> v(n);
      for (std::size_t i = 0; i < n; ++i)
        v[i] = std::get_if<EncF64>(&enc) ? i * 0.1 : double(i % 250);
      std::vector<std::uint8_t> bytes;
      encode_values(v, enc, bytes);
      bytes.push_back(0xee);  // bytes past the values are not values
      std::vector<double> expected(n);
      decode_values(bytes, enc, expected);
      EXPECT_EQ(decoded_values(bytes, enc, n), expected) << enc.index() << " n=" << n;
      std::vector<double> in_place(n, -1.0);
      if (n > 0)  // an empty vector's data may be null, which memcpy must never get
        std::memcpy(reinterpret_cast<std::uint8_t*>(in_place.data()) + n * (8 - value_width(enc)),
                    bytes.data(), n * value_width(enc));
      decode_values_in_place(in_place, enc);
      EXPECT_EQ(in_place, expected) << enc.index() << " n=" << n;
    }
  }
}

// [SECTION] Time segments

Samples expanded(const TimeAxis& axis) {
  Samples out;
  expand_segments(std::get<TimeSegments>(axis).segments, out);
  return out;
}

TEST(V3dTimeSegments, RunsOfEqualSteps) {
  std::vector<double> base(1000);
  for (int i = 0; i < 1000; ++i) base[i] = i * 0.01;
  const TimeAxis one = split_time_segments(base);
  ASSERT_EQ(std::get<TimeSegments>(one).segments.size(), 1u);
  const TimeSegment s = std::get<TimeSegments>(one).segments[0];
  EXPECT_EQ(s.start, 0.0);
  EXPECT_NEAR(s.step, 0.01, 1e-15);
  EXPECT_EQ(s.count, 1000u);
  const auto back = expanded(one);
  for (int i = 0; i < 1000; ++i) EXPECT_NEAR(back[i], base[i], 1e-9);

  std::vector<double> paused = base;
  for (int i = 500; i < 1000; ++i) paused[i] += 5.0;
  EXPECT_EQ(std::get<TimeSegments>(split_time_segments(paused)).segments.size(), 2u);

  std::vector<double> jitter(1000);
  for (int i = 0; i < 1000; ++i) jitter[i] = i * 0.01 + (i % 2 ? 1e-4 : 0.0);
  EXPECT_TRUE(std::holds_alternative<TimeArray>(split_time_segments(jitter)));

  // 2 segments for 6 times is more than one per five.
  EXPECT_TRUE(std::holds_alternative<TimeArray>(
      split_time_segments(std::vector<double>{0, 1, 2, 10, 11, 12})));
  EXPECT_EQ(split_time_segments(std::vector<double>{}), (TimeAxis{TimeSegments{}}));
  // A last lone time has step 0.
  std::vector<double> tail = base;
  tail.push_back(100.0);
  const auto segs = std::get<TimeSegments>(split_time_segments(tail)).segments;
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[1], (TimeSegment{100.0, 0.0, 1}));
}

// A segment cannot bring back NaN or an infinity (start + j × step), and JSON cannot hold
// one: such a base is stored as its times.
TEST(V3dTimeSegments, NonFiniteTimesAreStoredAsAnArray) {
  std::vector<double> base(100);
  for (int i = 0; i < 100; ++i) base[i] = i * 0.5;
  for (const double bad : {kNaN, kInf, -kInf}) {
    std::vector<double> t = base;
    t[0] = bad;
    EXPECT_TRUE(std::holds_alternative<TimeArray>(split_time_segments(t)));
    t = base;
    t[99] = bad;
    EXPECT_TRUE(std::holds_alternative<TimeArray>(split_time_segments(t)));
  }
  // Finite times whose difference overflows.
  std::vector<double> huge(20, 1.7e308);
  huge[0] = -1.7e308;
  EXPECT_TRUE(std::holds_alternative<TimeArray>(split_time_segments(huge)));
}

TEST(V3dTimeSegments, Expansion) {
  const std::vector<TimeSegment> segs = {{0.0, 0.1, 3}, {10.0, 0.5, 2}};
  Samples out;
  expand_segments(segs, out);
  EXPECT_EQ(out, (std::vector<double>{0.0, 0.1, 0.2, 10.0, 10.5}));
  EXPECT_EQ(expanded_segments(segs), out);
  EXPECT_TRUE(expanded_segments({}).empty());
  EXPECT_EQ(segments_length(segs), 5u);
}

}  // namespace
}  // namespace vexo
