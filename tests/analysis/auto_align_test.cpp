// The least-squares alignment: interpolation at the edges of a series, the reference's scale,
// which channels count in the cost, a known delay recovered to within one fine step whatever
// the selections' starts and the reference's own offset, ties going to the smaller offset,
// and the cases where nothing can be compared giving 0.
#include "analysis/auto_align.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vexo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A signal without period over a minute: its least-squares match is unique.
double signal(double t) {
  return std::sin(0.9 * t) + 0.6 * std::sin(2.3 * t + 1.0) + 0.3 * std::cos(0.17 * t * t);
}

struct Series {
  std::vector<double> times;
  std::vector<double> values;
};

// Samples at `rate` Hz over [start, start + duration] of signal(t - start - delay) * gain:
// every event `delay` seconds later after the start than on a series with delay 0.
Series sampled(double start, double duration, double delay, double gain = 1.0, double rate = 20.0) {
  Series s;
  const auto n = static_cast<std::size_t>(std::lround(duration * rate)) + 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = start + static_cast<double>(i) / rate;
    s.times.push_back(t);
    s.values.push_back(gain * signal(t - start - delay));
  }
  return s;
}

AlignChannelPair pair_of(const Series& reference, const Series& selection) {
  return {reference.times, reference.values, selection.times, selection.values};
}

TEST(InterpolateOrNan, EdgesGapsAndLengths) {
  const std::vector<double> t{0.0, 1.0, 2.0, 2.0, 4.0};
  const std::vector<double> v{10.0, 20.0, 30.0, 50.0, 70.0};
  const struct {
    std::vector<double> times, values;
    double x;
    double expected;  // NaN: undefined
  } cases[] = {
      {{}, {}, 0.0, kNaN},
      {t, v, -0.001, kNaN},
      {t, v, 4.001, kNaN},
      {t, v, 0.0, 10.0},
      {t, v, 4.0, 70.0},
      {t, v, 0.25, 12.5},
      {t, v, 3.0, 60.0},  // the later of two equal times brackets from the left
      {t, v, 2.0, 50.0},
      {{5.0}, {8.0}, 5.0, 8.0},
      {{5.0}, {8.0}, 5.5, kNaN},
      {{0.0, 1.0}, {0.0, 2.0}, 0.5, 1.0},
      // Values and times are used over their common length.
      {t, {10.0, 20.0}, 1.5, kNaN},
      {{0.0, 1.0}, v, 0.5, 15.0},
      // Equal bracketing times give the earlier value.
      {{1.0, 1.0}, {3.0, 9.0}, 1.0, 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x=" << c.x << " n=" << c.times.size());
    const double got = interpolate_or_nan(c.times, c.values, c.x);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << got;
    } else {
      EXPECT_DOUBLE_EQ(got, c.expected);
    }
  }
}

TEST(PrepareReferenceSamples, SamplesAtTheOriginAndTakesThePopulationVariance) {
  const std::vector<double> t{10.0, 11.0, 12.0, 13.0};
  const std::vector<double> v{1.0, 3.0, 1.0, 3.0};
  const std::vector<double> flat{2.0, 2.0, 2.0, 2.0};
  const std::vector<double> sample_times{0.0, 1.0, 2.0, 3.0, 4.0};
  const AlignChannelPair pairs[] = {{t, v, t, v}, {t, flat, t, flat}, {t, v, t, v}};
  const std::vector<ReferenceSamples> out =
      prepare_reference_samples(std::span(pairs).first(2), sample_times, 10.0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].values[0], 1.0);
  EXPECT_EQ(out[0].values[3], 3.0);
  EXPECT_TRUE(std::isnan(out[0].values[4]));
  EXPECT_DOUBLE_EQ(out[0].scale, 1.0);  // deviations of ±1 from the mean 2
  EXPECT_EQ(out[1].scale, kAlignMinScale);

  // Only one finite sample: no spread to measure.
  const std::vector<ReferenceSamples> one =
      prepare_reference_samples(std::span(pairs).last(1), sample_times, 12.5);
  EXPECT_EQ(one[0].scale, kAlignMinScale);
}

TEST(AlignmentCost, MeanOfScaledErrorsOverTheChannelsThatCount) {
  std::vector<double> times(kAlignSampleCount);
  for (std::size_t k = 0; k < times.size(); ++k) times[k] = static_cast<double>(k);
  std::vector<double> ramp(times.size());
  for (std::size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<double>(k % 7);
  std::vector<double> raised = ramp;
  for (double& v : raised) v += 2.0;
  // Valid only over the first 149 sample times: one short of counting.
  const std::vector<double> short_times(times.begin(), times.begin() + 149);

  const AlignChannelPair good{times, ramp, times, raised};
  const AlignChannelPair short_pair{times, ramp, short_times, ramp};
  const std::vector<AlignChannelPair> both{good, short_pair};
  const std::vector<ReferenceSamples> reference = prepare_reference_samples(both, times, 0.0);
  const double expected = 4.0 / reference[0].scale;

  EXPECT_DOUBLE_EQ(alignment_cost(both, reference, times, 0.0, 0.0), expected);
  EXPECT_EQ(alignment_cost(std::span(both).last(1), std::span(reference).last(1), times, 0.0, 0.0),
            kInf);
  // Shifted by 151 samples, 149 pairs remain valid for the good channel too.
  EXPECT_EQ(alignment_cost(both, reference, times, 0.0, -151.0), kInf);
  EXPECT_TRUE(std::isfinite(alignment_cost(both, reference, times, 0.0, -150.0)));
}

TEST(AutoAlignOffset, RecoversAKnownDelay) {
  const struct {
    double delay, reference_start, selection_start, reference_offset, duration;
  } cases[] = {
      {0.7, 0.0, 0.0, 0.0, 60.0},     {-0.7, 0.0, 0.0, 0.0, 60.0}, {2.0, 120.0, 37.5, 0.0, 60.0},
      {0.7, 15.0, 300.0, 1.25, 60.0}, {0.0, 5.0, 5.0, 0.0, 60.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << " starts " << c.reference_start << "/"
                                    << c.selection_start << " ref offset " << c.reference_offset);
    // Two channels of very different units and one that only the reference has scaled.
    const Series ref_a = sampled(c.reference_start, c.duration, 0.0);
    const Series sel_a = sampled(c.selection_start, c.duration, c.delay);
    const Series ref_b = sampled(c.reference_start, c.duration, 0.3, 1000.0, 7.0);
    const Series sel_b = sampled(c.selection_start, c.duration, 0.3 + c.delay, 1000.0, 7.0);
    const std::vector<AlignChannelPair> pairs{pair_of(ref_a, sel_a), pair_of(ref_b, sel_b)};
    const double h = 0.5 * c.duration;
    const double offset = auto_align_offset(pairs, c.reference_start - c.reference_offset,
                                            c.duration, c.selection_start, h);
    const double fine_step = 2.0 * h / 400.0 * 2.0 / 40.0;
    EXPECT_NEAR(offset, c.reference_offset - c.delay, fine_step);
  }
}

TEST(AutoAlignOffset, EqualCostsGoToTheMostNegativeOffset) {
  // Flat and equal: every offset that leaves 150 valid pairs costs 0. At −30 s exactly 150
  // sample times still fall on the selection.
  Series flat;
  for (int i = 0; i <= 600; ++i) {
    flat.times.push_back(i * 0.1);
    flat.values.push_back(5.0);
  }
  const std::vector<AlignChannelPair> pairs{pair_of(flat, flat)};
  EXPECT_DOUBLE_EQ(auto_align_offset(pairs, 0.0, 60.0, 0.0, 30.0), -30.0);
}

TEST(AutoAlignOffset, NothingToCompareGivesZero) {
  const Series reference = sampled(0.0, 90.0, 0.0);
  // Under 45 % of the reference's duration: never 150 valid sample pairs.
  const Series short_selection = sampled(0.0, 30.0, 2.0);
  const std::vector<AlignChannelPair> pairs{pair_of(reference, reference)};
  const std::vector<AlignChannelPair> short_pairs{pair_of(reference, short_selection)};
  const struct {
    const char* what;
    std::span<const AlignChannelPair> pairs;
    double duration, half_width;
  } cases[] = {
      {"no pair", {}, 90.0, 30.0},
      {"no duration", pairs, 0.0, 30.0},
      {"negative duration", pairs, -5.0, 30.0},
      {"no width", pairs, 90.0, 0.0},
      {"duration not a number", pairs, kNaN, 30.0},
      {"width not a number", pairs, 90.0, kNaN},
      {"too short to count", short_pairs, 90.0, 15.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(auto_align_offset(c.pairs, 0.0, c.duration, 0.0, c.half_width), 0.0);
  }
}

}  // namespace
}  // namespace vexo
