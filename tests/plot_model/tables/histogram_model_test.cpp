// The histogram view's distributions: the sample range, the value range rules, the counts
// (against numpy.histogram), the cache keys and the texts and layout the view draws with.

#include "plot_model/tables/histogram_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plot_model/common/plot_window.h"
#include "plot_view/frame_testing.h"
#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double kHistModelNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kHistModelInf = std::numeric_limits<double>::infinity();
const std::string kHistModelDir = VEXO_FIXTURES_DIR "/histogram_numpy/";

HistogramSource hist_model_source(const std::vector<double>& times,
                                  const std::vector<double>& values, double shift = 0.0) {
  HistogramSource s;
  s.times = times;
  s.values = values;
  s.shift = shift;
  return s;
}

HistogramCache hist_model_count(const std::vector<double>& values, std::size_t bins) {
  const std::vector<double> times = testing::ramp(values.size());
  HistogramCache cache;
  recompute_histogram(cache, hist_model_source(times, values), bins, std::nullopt);
  return cache;
}

std::vector<double> hist_model_read(const std::string& name) {
  std::ifstream in(kHistModelDir + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  in.seekg(0, std::ios::end);
  std::vector<double> v(static_cast<std::size_t>(in.tellg()) / sizeof(double));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(v.data()),
          static_cast<std::streamsize>(v.size() * sizeof(double)));
  return v;
}

TEST(HistogramBins, WantedCountsAreUsedWithinFiveToTwoHundred) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 5},   {3, 5},     {5, 5},
                                                       {40, 40}, {200, 200}, {500, 200}};
  for (const auto& [wanted, used] : cases) EXPECT_EQ(histogram_bin_count(wanted), used) << wanted;
}

TEST(HistogramBins, BinOfAValue) {
  struct Case {
    double v, min, max;
    std::size_t bins, want;
  };
  const Case cases[] = {
      {0.0, 0.0, 3.0, 5, 0},
      {1.0, 0.0, 3.0, 5, 1},
      {2.0, 0.0, 3.0, 5, 3},
      {3.0, 0.0, 3.0, 5, 4},  // the maximum lands in the last bin
      {-7.0, 0.0, 3.0, 5, 0},
      {1e300, 0.0, 3.0, 5, 4},
      {kHistModelNaN, 0.0, 3.0, 5, 0},
      {kHistModelInf, 0.0, 3.0, 5, 4},
      // A range narrower than 2^-52 divides by 2^-52.
      {0x1p-54, 0.0, 0.0, 8, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(histogram_bin(c.v, c.min, c.max, c.bins), c.want) << c.v << " in " << c.bins;
}

// The value range and the shares of the counted samples, for the edge cases of the rules.
TEST(HistogramCount, RangeRulesAndShares) {
  struct Case {
    const char* what;
    std::vector<double> values;
    std::size_t bins;
    double min, max;
    std::vector<float> fractions;
  };
  const double n = kHistModelNaN;
  const Case cases[] = {
      {"the maximum in the last bin, bin 2 empty",
       {0, 1, 2, 3},
       5,
       0,
       3,
       {0.25f, 0.25f, 0.0f, 0.25f, 0.25f}},
      {"constant at 10: half a unit each side", {10, 10, 10}, 5, 9.5, 10.5, {0, 0, 1, 0, 0}},
      {"constant at 100: 5 % each side", {100, 100}, 5, 95, 105, {0, 0, 1, 0, 0}},
      {"constant at -100", {-100}, 5, -105, -95, {0, 0, 1, 0, 0}},
      {"missing samples neither counted nor in the range",
       {n, 1, n, 2, n, 3, n, 4, n, 5},
       5,
       1,
       5,
       {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
      {"infinities skipped", {kHistModelInf, 0, 4, -kHistModelInf}, 5, 0, 4, {0.5f, 0, 0, 0, 0.5f}},
      {"no finite value: 0 … 1, no bar", {n, kHistModelInf}, 5, 0, 1, {0, 0, 0, 0, 0}},
      {"no value at all", {}, 5, 0, 1, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HistogramCache h = hist_model_count(c.values, c.bins);
    EXPECT_EQ(h.min, c.min);
    EXPECT_EQ(h.max, c.max);
    EXPECT_EQ(h.bins, c.bins);
    EXPECT_EQ(h.fractions, c.fractions);
  }
}

// With a zoomed period of 10 … 20 s and a shift of 2 s, the samples at 8 … 18 s count, both
// ends included; the duration runs from the first to the last of them.
TEST(HistogramCount, AFollowedPeriodCountsTheShiftedSamplesEndsIncluded) {
  const std::vector<double> times = testing::ramp(31);
  const std::vector<double> values = testing::ramp(31);
  const HistogramSource source = hist_model_source(times, values, 2.0);
  const HistogramPeriod period{10.0, 20.0};
  const HistogramRange r = histogram_sample_range(source, period);
  EXPECT_EQ(r.first, 8u);
  EXPECT_EQ(r.end, 19u);
  HistogramCache h;
  recompute_histogram(h, source, 10, period);
  EXPECT_EQ(h.min, 8.0);
  EXPECT_EQ(h.max, 18.0);
  EXPECT_EQ(h.duration, 10.0);
  EXPECT_EQ(h.period_start, 10.0);
  EXPECT_EQ(h.period_end, 20.0);

  // A period beyond the samples counts nothing; one reversed never runs the end before the
  // start; without a period, every value counts (also past a shorter time base).
  EXPECT_EQ(histogram_sample_range(source, HistogramPeriod{100.0, 200.0}).first, 31u);
  const HistogramRange reversed = histogram_sample_range(source, HistogramPeriod{20.0, 10.0});
  EXPECT_EQ(reversed.end, reversed.first);
  const std::vector<double> short_times = testing::ramp(10);
  const HistogramRange whole =
      histogram_sample_range(hist_model_source(short_times, values), std::nullopt);
  EXPECT_EQ(whole.first, 0u);
  EXPECT_EQ(whole.end, 31u);
  recompute_histogram(h, hist_model_source(short_times, values), 10, std::nullopt);
  EXPECT_EQ(h.duration, 9.0);  // the time base ends first
  EXPECT_EQ(h.period_start, -kHistModelInf);
  EXPECT_EQ(h.period_end, kHistModelInf);
}

TEST(HistogramCount, EmptyRangeHasNoDuration) {
  const std::vector<double> times = testing::ramp(31);
  const std::vector<double> values = testing::ramp(31);
  HistogramCache h;
  recompute_histogram(h, hist_model_source(times, values), 5, HistogramPeriod{50.0, 60.0});
  EXPECT_EQ(h.duration, 0.0);
  EXPECT_EQ(h.min, 0.0);
  EXPECT_EQ(h.max, 1.0);
  const std::vector<double> no_times;
  recompute_histogram(h, hist_model_source(no_times, values), 5, std::nullopt);
  EXPECT_EQ(h.duration, 0.0);
  EXPECT_EQ(h.fractions.size(), 5u);
}

// 100 samples over 99 s, ten in each bin: a bin reads 9.9 s, or 10.0 %.
TEST(HistogramTexts, SharesInPercentOrSeconds) {
  ScopedLang lang(Lang::Fr);
  std::vector<double> values(100);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i / 10);
  const HistogramCache h = hist_model_count(values, 10);
  EXPECT_EQ(h.duration, 99.0);
  EXPECT_FLOAT_EQ(h.fractions[3], 0.1f);
  EXPECT_EQ(histogram_share_text(h.fractions[3], h.duration, false), "9.9 s");
  EXPECT_EQ(histogram_share_text(h.fractions[3], h.duration, true), "10.0 %");
  EXPECT_EQ(histogram_peak_text(histogram_peak(h.fractions), h.duration, true), "pic 10.0 %");
  lang.set(Lang::En);
  EXPECT_EQ(histogram_peak_text(0.25, 8.0, false), "peak 2.0 s");
  // Without any share the peak is 1e-6: 0.0 % and 0.0 s.
  EXPECT_EQ(histogram_peak(std::vector<float>(5, 0.0f)), 1e-6);
  EXPECT_EQ(histogram_peak({}), 1e-6);
  EXPECT_EQ(histogram_peak_text(1e-6, 10.0, true), "peak 0.0 %");
  EXPECT_EQ(histogram_peak_text(1e-6, 10.0, false), "peak 0.0 s");
}

TEST(HistogramTexts, RangeDecimalsFollowTheSpan) {
  struct Case {
    double min, max;
    int decimals;
    const char* min_text;
    const char* max_text;
  };
  const Case cases[] = {
      {0.0, 0.5, 3, "0.000", "0.500"},
      {0.0, 250.0, 0, "0", "250"},
      {0.0, 1.0, 2, "0.00", "1.00"},
      {0.0, 100.0, 0, "0", "100"},
      {0.0, 99.0, 1, "0.0", "99.0"},
      {9.5, 10.5, 2, "9.50", "10.50"},
      {0.0, 1e-9, 6, "0.000000", "0.000000"},
      {-1e308, 1e308, 0, nullptr, nullptr},  // an infinite span
  };
  for (const Case& c : cases) {
    const int d = histogram_range_decimals(c.min, c.max);
    EXPECT_EQ(d, c.decimals) << c.min << " … " << c.max;
    if (!c.min_text) continue;
    EXPECT_EQ(histogram_range_text(c.min, d), c.min_text);
    EXPECT_EQ(histogram_range_text(c.max, d), c.max_text);
  }
  EXPECT_EQ(histogram_range_text(-2.25, 1), "-2.2");  // ASCII minus before localising
}

// Overlaid curves share the plot and the legend lowers the tallest bar by 15 px per other
// curve; a single curve asked overlaid draws stacked.
TEST(HistogramLayout, BandsStackedOrOverlaid) {
  const HistogramBand two = histogram_band(1, 2, true, 100.0f, 400.0f);
  EXPECT_TRUE(two.overlaid);
  EXPECT_EQ(two.top, 100.0f);
  EXPECT_EQ(two.bottom, 500.0f);
  EXPECT_EQ(two.legend, 15.0f);
  EXPECT_EQ(two.bar_factor, 0.5f);
  EXPECT_EQ(two.base() - two.bar_scale(), 100.0f + 18.0f + 15.0f);

  const HistogramBand single = histogram_band(0, 1, true, 100.0f, 400.0f);
  EXPECT_FALSE(single.overlaid);
  EXPECT_EQ(single.bar_factor, 0.85f);
  EXPECT_EQ(single.legend, 0.0f);

  const HistogramBand third = histogram_band(2, 4, false, 100.0f, 400.0f);
  EXPECT_FALSE(third.overlaid);
  EXPECT_EQ(third.top, 300.0f);
  EXPECT_EQ(third.bottom, 400.0f);
  EXPECT_EQ(third.base(), 384.0f);
  EXPECT_EQ(third.base() - third.bar_scale(), 318.0f);  // the tallest bar at top + 18
  // A band too low for its labels still gets 8 px of bars.
  EXPECT_EQ(histogram_band(0, 10, false, 0.0f, 200.0f).bar_scale(), 8.0f);
}

TEST(HistogramCursor, NearestSampleEarlierOnATie) {
  const std::vector<double> times{0.0, 1.0, 2.0, 3.0};
  const std::vector<double> values{10.0, 11.0, 12.0};
  const HistogramSource s = hist_model_source(times, values, 0.5);
  EXPECT_EQ(histogram_cursor_value(s, 1.5), 11.0);  // t' = 1
  EXPECT_EQ(histogram_cursor_value(s, 2.0), 11.0);  // t' = 1.5: a tie, the earlier
  EXPECT_EQ(histogram_cursor_value(s, -40.0), 10.0);
  EXPECT_TRUE(std::isnan(histogram_cursor_value(s, 3.5)));  // index 3 beyond the values
  const std::vector<double> none;
  EXPECT_TRUE(std::isnan(histogram_cursor_value(hist_model_source(none, values), 1.0)));
}

TEST(HistogramCaches, ResizeAppendsRecordsThatNeverMatchAndDropsTheSurplus) {
  std::vector<HistogramCache> caches(1);
  caches[0].bins = 17;
  resize_histogram_caches(caches, 3);
  ASSERT_EQ(caches.size(), 3u);
  EXPECT_EQ(caches[0].bins, 17u);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_TRUE(caches[i].fractions.empty());
    EXPECT_EQ(caches[i].channel, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(caches[i].bins, 0u);
    EXPECT_EQ(caches[i].min, 0.0);
    EXPECT_EQ(caches[i].max, 1.0);
    EXPECT_EQ(caches[i].duration, 0.0);
  }
  resize_histogram_caches(caches, 1);
  ASSERT_EQ(caches.size(), 1u);
  EXPECT_EQ(caches[0].bins, 17u);
}

struct HistModelWindow {
  Dataset ds = testing::session_of(
      100, 0.5, {{"speed", testing::ramp(100)}, {"rpm", testing::ramp(100, 3.0)}});
  PlotWindow w = new_plot_window(3, "hist", {}, YLayoutLanes{});
  FrameContext ctx;
  HistModelWindow() {
    w.kind = PlotKind::Histogram;
    w.curves.push_back(new_plot_curve(0, {}, ds));
    w.curves.push_back(new_plot_curve(1, {}, ds));
    ctx.shared_range = XRange{5.0, 20.0};
  }
};

// Counted once for unchanged inputs, again for each curve whose inputs changed.
TEST(HistogramCaches, RecountedOnlyWhenAnInputChanges) {
  struct Case {
    const char* what;
    void (*change)(HistModelWindow&);
    std::size_t recounted;
  };
  const Case cases[] = {
      {"nothing", [](HistModelWindow&) {}, 0},
      {"the bin count", [](HistModelWindow& h) { h.w.settings.hist.hist_bins = 41; }, 2},
      {"a wanted count clamped to the same one",
       [](HistModelWindow& h) {
         h.w.settings.hist.hist_bins = 1000;
         refresh_histogram_caches(h.w, h.ctx, h.ds);
         h.w.settings.hist.hist_bins = 300;
       },
       0},
      {"the zoomed period", [](HistModelWindow& h) { h.ctx.shared_range->hi = 21.0; }, 2},
      {"following switched off", [](HistModelWindow& h) { h.w.settings.hist.hist_follow = false; },
       2},
      {"the linked period gone", [](HistModelWindow& h) { h.ctx.shared_range.reset(); }, 2},
      {"a new filter or calibration of equal length",
       [](HistModelWindow& h) { ++h.w.curves[1].data_version; }, 1},
      {"the time shift of a followed curve", [](HistModelWindow& h) { h.w.curves[0].shift_x = 1; },
       1},
      {"another channel", [](HistModelWindow& h) { h.w.curves[0].channel = 1; }, 1},
      {"fewer values",
       [](HistModelWindow& h) {
         auto shown = std::make_shared<DisplayedValues>();
         shown->values = testing::ramp(40);
         h.w.curves[1].display_values = shown;
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HistModelWindow h;
    EXPECT_EQ(refresh_histogram_caches(h.w, h.ctx, h.ds), 2u);
    EXPECT_EQ(refresh_histogram_caches(h.w, h.ctx, h.ds), 0u);
    c.change(h);
    EXPECT_EQ(refresh_histogram_caches(h.w, h.ctx, h.ds), c.recounted);
    EXPECT_EQ(refresh_histogram_caches(h.w, h.ctx, h.ds), 0u);
  }
}

TEST(HistogramCaches, ShiftOfAWholeSeriesCurveKeepsItsCounts) {
  HistModelWindow h;
  h.w.settings.hist.hist_follow = false;
  refresh_histogram_caches(h.w, h.ctx, h.ds);
  h.w.curves[0].shift_x = 4.0;
  EXPECT_EQ(refresh_histogram_caches(h.w, h.ctx, h.ds), 0u);
}

// The window's period, bin count and curve sources as the caches record them.
TEST(HistogramCaches, WindowPeriodAndSources) {
  HistModelWindow h;
  h.w.settings.hist.hist_bins = 2;
  refresh_histogram_caches(h.w, h.ctx, h.ds);
  const auto& caches = h.w.view_caches.hist_caches;
  ASSERT_EQ(caches.size(), 2u);
  EXPECT_EQ(caches[0].bins, 5u);
  EXPECT_EQ(caches[0].period_start, 5.0);
  EXPECT_EQ(caches[0].period_end, 20.0);
  EXPECT_EQ(caches[1].min, 30.0);  // rpm = 3 × sample, samples 10 … 40 at 0.5 s
  EXPECT_EQ(caches[1].max, 120.0);
  EXPECT_EQ(caches[1].duration, 15.0);

  // A curve whose channel left the session counts its displayed values on the session's
  // time base, and nothing without them.
  PlotCurve gone;
  gone.channel = 9;
  EXPECT_TRUE(histogram_source(gone, h.ds).values.empty());
  EXPECT_EQ(histogram_source(gone, h.ds).times.size(), 100u);
  auto shown = std::make_shared<DisplayedValues>();
  shown->values = {1.0, 2.0};
  gone.display_values = shown;
  EXPECT_EQ(histogram_source(gone, h.ds).values.size(), 2u);

  // A channel of its own time base counts on it.
  h.ds.channels[0].time = to_samples(testing::ramp(100, 2.0));
  EXPECT_EQ(histogram_source(h.w.curves[0], h.ds).times[1], 2.0);
}

// A zoom finds its range's extremes from the blocks of the series found before; values edited
// in place under a new data version are searched again.
TEST(HistogramCaches, ZoomsReuseTheBlockExtremesOfTheirSeriesVersion) {
  Dataset ds = testing::session_of(20000, 0.01, {{"v", testing::ramp(20000)}});
  PlotWindow w = new_plot_window(6, "hist", {}, YLayoutLanes{});
  FrameContext ctx;
  w.curves.push_back(new_plot_curve(0, {}, ds));
  ctx.shared_range = XRange{10.005, 150.0};  // samples 1001 … 15000
  refresh_histogram_caches(w, ctx, ds);
  const HistogramCache& h = w.view_caches.hist_caches[0];
  EXPECT_EQ(h.min, 1001.0);
  EXPECT_EQ(h.max, 15000.0);
  ASSERT_TRUE(h.blocks.valid);
  EXPECT_EQ(h.blocks.lo.size(), 5u);
  EXPECT_EQ(h.blocks.hi[1], 8191.0);

  ctx.shared_range = XRange{40.96, 122.87};  // samples 4096 … 12287: two whole blocks
  refresh_histogram_caches(w, ctx, ds);
  EXPECT_EQ(h.min, 4096.0);
  EXPECT_EQ(h.max, 12287.0);

  ds.channels[0].values[9000] = 1e6;
  ds.channels[0].values[5000] = kHistModelNaN;
  ++w.curves[0].data_version;
  refresh_histogram_caches(w, ctx, ds);
  EXPECT_EQ(h.max, 1e6);
  EXPECT_EQ(h.min, 4096.0);
}

// Curves of very different lengths counted in one batch over the pool's workers: each gets the
// counts of a plain walk over its own values.
TEST(HistogramCaches, CurvesCountedTogetherKeepTheirOwnCounts) {
  const auto wave = [](std::size_t n, double f) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
      v[i] = i % 101 == 7 ? kHistModelNaN : std::sin(f * static_cast<double>(i)) * (1.0 + f);
    return v;
  };
  Dataset ds = testing::session_of(
      700001, 0.001,
      {{"a", wave(300000, 0.001)}, {"b", wave(5, 0.3)}, {"c", wave(700001, 0.0002)}});
  PlotWindow w = new_plot_window(4, "hist", {}, YLayoutLanes{});
  FrameContext ctx;
  for (std::size_t c = 0; c < 3; ++c) w.curves.push_back(new_plot_curve(c, {}, ds));
  w.settings.hist.hist_bins = 33;
  w.settings.hist.hist_follow = false;
  ASSERT_EQ(refresh_histogram_caches(w, ctx, ds), 3u);
  for (std::size_t c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const HistogramCache& h = w.view_caches.hist_caches[c];
    const Samples& v = ds.channels[c].values;
    std::vector<double> counts(33, 0.0);
    double k = 0.0, lo = kHistModelInf, hi = -kHistModelInf;
    for (const double x : v) {
      if (std::isnan(x)) continue;
      counts[histogram_bin(x, h.min, h.max, 33)] += 1.0;
      k += 1.0;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    EXPECT_EQ(h.min, lo);
    EXPECT_EQ(h.max, hi);
    ASSERT_EQ(h.fractions.size(), 33u);
    for (std::size_t b = 0; b < 33; ++b)
      EXPECT_EQ(h.fractions[b], static_cast<float>(counts[b] / k)) << "bin " << b;
  }
}

// The counts of numpy.histogram over random data with missing and infinite samples, whole and
// over shifted zoomed periods; the long series is counted on several workers.
TEST(HistogramNumpy, CountsMatchNumpyHistogram) {
  std::ifstream list(kHistModelDir + "cases.txt");
  ASSERT_TRUE(list);
  std::string line;
  int seen = 0;
  while (std::getline(list, line)) {
    std::istringstream in(line);
    std::string name, series;
    std::size_t bins = 0;
    int follow = 0;
    double start = 0.0, end = 0.0, shift = 0.0;
    in >> name >> series >> bins >> follow >> start >> end >> shift;
    SCOPED_TRACE(name);
    const std::vector<double> t = hist_model_read(series + "_t.f64");
    const std::vector<double> v = hist_model_read(series + "_v.f64");
    const std::vector<double> counts = hist_model_read(name + "_counts.f64");
    const std::vector<double> meta = hist_model_read(name + "_meta.f64");
    ASSERT_EQ(meta.size(), 4u);
    ASSERT_EQ(counts.size(), bins);
    std::optional<HistogramPeriod> period;
    if (follow) period = HistogramPeriod{start, end};
    HistogramCache h;
    recompute_histogram(h, hist_model_source(t, v, shift), bins, period);
    EXPECT_EQ(h.min, meta[0]);
    EXPECT_EQ(h.max, meta[1]);
    EXPECT_DOUBLE_EQ(h.duration, meta[3]);
    ASSERT_EQ(h.fractions.size(), bins);
    for (std::size_t b = 0; b < bins; ++b)
      EXPECT_EQ(h.fractions[b], static_cast<float>(counts[b] / meta[2])) << "bin " << b;
    ++seen;
  }
  EXPECT_EQ(seen, 4);
}

}  // namespace
}  // namespace vexo
