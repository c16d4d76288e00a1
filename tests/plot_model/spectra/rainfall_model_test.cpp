// The spectrogram view's model: the effective settings, the image key and when an entry is
// rebuilt, the image's levels, colours and pixel layout, the inputs a worker owns (and the
// span the sample cap cuts), the lanes, time axis, cursor and click maths and the texts;
// spectrogram columns of chirps against scipy.signal.spectrogram.

#include "plot_model/spectra/rainfall_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/heat_color.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double kRainModelNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kRainModelInf = std::numeric_limits<double>::infinity();
const std::string kRainModelDir = VEXO_FIXTURES_DIR "/rainfall_chirp/";

// The ramp's end colours in straight alpha: dark blue at the floor, red at the top.
constexpr std::array<std::uint8_t, 4> kRainFloorColour = {24, 42, 74, 190};
constexpr std::array<std::uint8_t, 4> kRainTopColour = {224, 58, 58, 190};

std::array<std::uint8_t, 4> rain_model_pixel(const RainfallImage& image, int row, int column) {
  const std::size_t at = (static_cast<std::size_t>(row) * image.width + column) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

std::vector<double> rain_model_read(const std::string& name) {
  std::ifstream in(kRainModelDir + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  in.seekg(0, std::ios::end);
  std::vector<double> v(static_cast<std::size_t>(in.tellg()) / sizeof(double));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(v.data()),
          static_cast<std::streamsize>(v.size() * sizeof(double)));
  return v;
}

TEST(RainfallSettings, FftLengthAndRangeAreUsedWithinTheirBounds) {
  const std::pair<std::uint64_t, std::size_t> lengths[] = {
      {0, 64},      {1, 64},      {2, 64},      {63, 64},
      {64, 64},     {100, 128},   {256, 256},   {257, 512},
      {1000, 1024}, {4096, 4096}, {5000, 4096}, {std::numeric_limits<std::uint64_t>::max(), 4096}};
  for (const auto& [requested, used] : lengths)
    EXPECT_EQ(rainfall_fft_length(requested), used) << requested;

  const std::pair<float, float> ranges[] = {{5.0f, 20.0f},
                                            {20.0f, 20.0f},
                                            {80.0f, 80.0f},
                                            {140.0f, 140.0f},
                                            {200.0f, 140.0f},
                                            {-1e30f, 20.0f},
                                            {std::numeric_limits<float>::infinity(), 140.0f},
                                            {std::numeric_limits<float>::quiet_NaN(), 80.0f}};
  for (const auto& [stored, used] : ranges) EXPECT_EQ(rainfall_range_db(stored), used) << stored;
}

// An entry is kept while it has an image (or a failure) for the present key; any field of
// the key, the range bit for bit, asks for a new one. A running job for the present key is
// waited for; one for an older key is replaced.
TEST(RainfallCacheKey, WhenAnEntryIsKeptWaitedForOrRecomputed) {
  const RainfallKey key{2, 256, 80.0f, 1000, 7};
  RainfallCache c;
  EXPECT_EQ(rainfall_step(c, key), RainfallStep::Compute);  // a fresh entry

  c.channel = 2;
  c.fft_length = 256;
  c.range_db = 80.0f;
  c.sample_count = 1000;
  c.data_version = 7;
  EXPECT_EQ(rainfall_step(c, key), RainfallStep::Compute);  // no image, no failure yet
  c.texture = std::make_shared<int>(1);
  EXPECT_EQ(rainfall_step(c, key), RainfallStep::Keep);

  RainfallKey other = key;
  const auto changed = [&](auto change) {
    other = key;
    change(other);
    return rainfall_step(c, other);
  };
  EXPECT_EQ(changed([](RainfallKey& k) { k.channel = 3; }), RainfallStep::Compute);
  EXPECT_EQ(changed([](RainfallKey& k) { k.fft_length = 512; }), RainfallStep::Compute);
  EXPECT_EQ(changed([](RainfallKey& k) { k.range_db = 80.0001f; }), RainfallStep::Compute);
  EXPECT_EQ(changed([](RainfallKey& k) { k.sample_count = 999; }), RainfallStep::Compute);
  EXPECT_EQ(changed([](RainfallKey& k) { k.data_version = 8; }), RainfallStep::Compute);
  c.range_db = 0.0f;
  EXPECT_FALSE((RainfallKey{2, 256, -0.0f, 1000, 7}) == c.key());  // bit for bit

  c = RainfallCache{};
  c.failed = true;
  c.channel = 2, c.fft_length = 256, c.range_db = 80.0f, c.sample_count = 1000, c.data_version = 7;
  EXPECT_EQ(rainfall_step(c, key), RainfallStep::Keep);  // not retried every frame
  EXPECT_EQ(changed([](RainfallKey& k) { k.sample_count = 2000; }), RainfallStep::Compute);

  c.pending = key;
  c.job.job = start_job<RainfallPicture>([] { return Result<RainfallPicture>(RainfallPicture{}); });
  EXPECT_TRUE(c.job_running());
  EXPECT_EQ(rainfall_step(c, key), RainfallStep::Wait);
  EXPECT_EQ(changed([](RainfallKey& k) { k.fft_length = 64; }), RainfallStep::Compute);
  // A copied entry (a copied window) has no job: it computes rather than waits.
  const RainfallCache copy = c;
  EXPECT_FALSE(copy.job_running());
  EXPECT_EQ(rainfall_step(copy, key), RainfallStep::Keep);
}

// Levels against the strongest cell: 10^4 is the top (40 dB), a range of 20 dB puts the floor
// at 20 dB, so 10^3 sits half-way and 10^2 and 0 on the floor colour. Bin k of n/2 is row
// n/2 − k, columns in time order.
TEST(RainfallImage, LevelsColoursAndPixelLayout) {
  SpectrogramData d;
  d.columns = {{0.0f, 1e2f, 1e3f, 1e4f}, {1e4f, 1e3f, 0.0f, 1e2f}, {1e3f, 1e3f, 1e3f, 1e3f}};
  EXPECT_FLOAT_EQ(rainfall_top_db(d), 40.0f);
  const RainfallImage image = rainfall_image(d, 20.0f);
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 4);
  ASSERT_EQ(image.pixels.size(), 3u * 4u * 4u);
  EXPECT_EQ(rain_model_pixel(image, 0, 0), kRainTopColour);    // column 0, bin 4
  EXPECT_EQ(rain_model_pixel(image, 3, 0), kRainFloorColour);  // column 0, bin 1: zero
  EXPECT_EQ(rain_model_pixel(image, 2, 0), kRainFloorColour);  // 10^2, on the floor
  EXPECT_EQ(rain_model_pixel(image, 3, 1), kRainTopColour);    // column 1, bin 1
  EXPECT_EQ(rain_model_pixel(image, 1, 1), kRainFloorColour);  // column 1, bin 3: zero
  const auto half = heat_color(0.5f);
  EXPECT_NEAR(rain_model_pixel(image, 1, 0)[1], half.g * 255.0 / half.a, 1.0);  // 10^3
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(rain_model_pixel(image, row, 2), rain_model_pixel(image, 1, 0));

  // A wider range lifts the zero cells off nothing: they stay at the floor (−300 dB).
  const RainfallImage wide = rainfall_image(d, 140.0f);
  EXPECT_EQ(rain_model_pixel(wide, 3, 0), kRainFloorColour);
  EXPECT_NE(rain_model_pixel(wide, 2, 0), kRainFloorColour);

  EXPECT_EQ(rainfall_image(SpectrogramData{}, 80.0f).pixels.size(), 0u);
}

// A constant series has no power once the mean is removed: the top and every cell are at
// −300 dB, so the whole image takes the top colour. A missing sample zeroes the columns of
// its segments, which take the floor colour.
TEST(RainfallImage, ConstantSeriesIsTopColourAndMissingSamplesSitOnTheFloor) {
  const Dataset constant = testing::session_of(4000, 0.01, {{"c", std::vector<double>(4000, 3.5)}});
  const PlotCurve c = new_plot_curve(0, {}, constant);
  const auto flat = rainfall_compute(rainfall_input(c, constant, 128, 80.0f));
  ASSERT_TRUE(flat);
  ASSERT_GT(flat->image.width, 10);
  for (std::size_t i = 0; i < flat->image.pixels.size(); i += 4)
    ASSERT_EQ(rain_model_pixel(flat->image, static_cast<int>(i / 4) / flat->image.width,
                               static_cast<int>(i / 4) % flat->image.width),
              kRainTopColour)
        << i;

  std::vector<double> tone(4000);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::sin(0.3 * static_cast<double>(i));
  tone[2000] = kRainModelNaN;
  const Dataset gap = testing::session_of(4000, 0.01, {{"t", tone}});
  const auto r = rainfall_compute(rainfall_input(new_plot_curve(0, {}, gap), gap, 128, 80.0f));
  ASSERT_TRUE(r);
  // Hop 64 (half a window): columns 30 and 31 hold sample 2000.
  for (const int column : {30, 31})
    for (int row = 0; row < r->image.height; ++row)
      EXPECT_EQ(rain_model_pixel(r->image, row, column), kRainFloorColour) << column << " " << row;
  bool lit = false;  // the column before them shows the tone
  for (int row = 0; row < r->image.height; ++row)
    lit = lit || rain_model_pixel(r->image, row, 29) != kRainFloorColour;
  EXPECT_TRUE(lit);
  EXPECT_NEAR(r->sample_rate, 100.0, 1e-9);
  EXPECT_NEAR(r->first_time, 0.64, 1e-9);
}

TEST(RainfallCompute, SeriesWithoutASpectrogramFail) {
  ScopedLang lang(Lang::En);
  const Dataset ds = testing::session_of(100, 0.01, {{"short", testing::ramp(100)}});
  struct Case {
    const char* what;
    std::size_t channel;
    std::size_t fft;
  };
  for (const Case& c : {Case{"shorter than the FFT", 0, 128}, Case{"no such channel", 4, 64}}) {
    PlotCurve curve;
    curve.channel = c.channel;
    const auto r = rainfall_compute(rainfall_input(curve, ds, c.fft, 80.0f));
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), "Series too short / unknown rate");
  }
  // One stamp: no rate.
  const Dataset single = testing::session_of(1, 0.01, {{"one", {1.0}}});
  EXPECT_EQ(rainfall_input(new_plot_curve(0, {}, single), single, 64, 80.0f).rate, 0.0);
  EXPECT_FALSE(rainfall_compute(rainfall_input(new_plot_curve(0, {}, single), single, 64, 80.0f)));
}

// A sine at 1 kHz, raw and calibrated (so the second curve has displayed values).
Dataset rain_sine_session(std::size_t n) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = std::sin(0.01 * static_cast<double>(i));
  Dataset ds = testing::session_of(n, 0.001, {{"raw", v}, {"cal", v}});
  ds.channels[1].cal = ChannelCal{2.0, 1.0, "g"};
  return ds;
}

// The worker shares the displayed values and copies only the raw values and stamps the cap
// reads; the cut series gives the very spectrogram of the whole one, and says how much it
// shows.
TEST(RainfallInput, SharesDisplayedValuesAndCopiesOnlyTheCappedSpan) {
  const std::size_t n = 4'500'000;
  Dataset ds = rain_sine_session(n);
  const PlotCurve raw = new_plot_curve(0, {}, ds);
  const PlotCurve cal = new_plot_curve(1, {}, ds);
  ASSERT_FALSE(raw.display_values);
  ASSERT_TRUE(cal.display_values);

  const RainfallInput a = rainfall_input(raw, ds, 256, 80.0f);
  EXPECT_NEAR(a.rate, 1000.0, 1e-6);
  ASSERT_TRUE(a.shown_seconds);
  EXPECT_DOUBLE_EQ(*a.shown_seconds, 3'999'999.0 / a.rate);
  EXPECT_LT(a.times.size(), 4'000'010u);
  EXPECT_GT(a.times.size(), 4'000'000u);
  EXPECT_EQ(a.own_values.size(), a.times.size());
  EXPECT_FALSE(a.shared_values);
  const auto whole = spectrogram(ds.time, ds.channels[0].values, a.rate, 256, kRainfallMaxColumns,
                                 PsdWindow::Hann);
  const auto cut =
      spectrogram(a.times, a.values(), a.rate, 256, kRainfallMaxColumns, PsdWindow::Hann);
  ASSERT_TRUE(whole && cut);
  EXPECT_EQ(*whole, *cut);

  const RainfallInput b = rainfall_input(cal, ds, 256, 80.0f);
  EXPECT_EQ(b.shared_values, cal.display_values);
  EXPECT_TRUE(b.own_values.empty());
  EXPECT_EQ(b.values().data(), cal.display_values->values.data());

  const Dataset small = testing::session_of(1000, 0.001, {{"s", testing::ramp(1000)}});
  const RainfallInput c = rainfall_input(new_plot_curve(0, {}, small), small, 64, 80.0f);
  EXPECT_FALSE(c.shown_seconds);
  EXPECT_EQ(c.times.size(), 1000u);
}

bool same_input(const RainfallInput& a, const RainfallInput& b) {
  return a.shared_values == b.shared_values && a.own_values == b.own_values && a.times == b.times &&
         a.rate == b.rate && a.fft_length == b.fft_length && a.range_db == b.range_db &&
         a.shown_seconds == b.shown_seconds;
}

// Stages the curve's input a budget per call, checking each call copies its budget and no more;
// the input once whole.
std::optional<RainfallInput> stage_rain_all(std::optional<RainfallStaging>& staging,
                                            const PlotCurve& curve, const Dataset& ds,
                                            std::size_t budget_bytes) {
  const RainfallKey key = rainfall_key(curve, ds, 256, 80.0f);
  for (int call = 0; call < 100000; ++call) {
    CopyBudget budget{budget_bytes};
    std::optional<RainfallInput> in =
        stage_rainfall_input(staging, key, curve, ds, 256, 80.0f, budget);
    if (in) return in;
    EXPECT_EQ(budget.bytes, 0u) << "a call that leaves work must spend its budget";
    if (!staging) return std::nullopt;
    const std::size_t staged =
        (staging->input.times.size() + staging->input.own_values.size()) * sizeof(double);
    EXPECT_LE(staged, static_cast<std::size_t>(call + 1) * budget_bytes);
  }
  return std::nullopt;
}

// The frame copies the worker's input a budget at a time: the staged input is the one-shot
// one, raw or displayed values alike, and a change of the key or of the samples meanwhile
// starts the copy over.
TEST(RainfallInput, StagedOverCallsWithinTheBudgetGivesTheOneShotInput) {
  const std::size_t n = 300'000;
  Dataset ds = rain_sine_session(n);
  for (const std::size_t channel : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(channel);
    const PlotCurve curve = new_plot_curve(channel, {}, ds);
    std::optional<RainfallStaging> staging;
    const auto staged = stage_rain_all(staging, curve, ds, 64 * 1024);
    ASSERT_TRUE(staged);
    EXPECT_FALSE(staging);
    EXPECT_TRUE(same_input(*staged, rainfall_input(curve, ds, 256, 80.0f)));
  }

  PlotCurve raw = new_plot_curve(0, {}, ds);
  std::optional<RainfallStaging> staging;
  CopyBudget some{64 * 1024};
  ASSERT_FALSE(
      stage_rainfall_input(staging, rainfall_key(raw, ds, 256, 80.0f), raw, ds, 256, 80.0f, some));
  // Rewritten in place: the version moves on, the staged values are stale.
  for (double& x : ds.channels[0].values) x = -x;
  ++ds.data_version;
  raw.data_version += 1;
  const auto again = stage_rain_all(staging, raw, ds, 64 * 1024);
  ASSERT_TRUE(again);
  EXPECT_TRUE(same_input(*again, rainfall_input(raw, ds, 256, 80.0f)));
  EXPECT_EQ(again->own_values[1], ds.channels[0].values[1]);

  // Replaced by a list of the same length and version: the address tells.
  ASSERT_FALSE(
      stage_rainfall_input(staging, rainfall_key(raw, ds, 256, 80.0f), raw, ds, 256, 80.0f, some));
  Samples replaced(n, 7.0);
  ds.channels[0].values.swap(replaced);
  const auto third = stage_rain_all(staging, raw, ds, 64 * 1024);
  ASSERT_TRUE(third);
  EXPECT_TRUE(same_input(*third, rainfall_input(raw, ds, 256, 80.0f)));
}

TEST(RainfallAxisTest, SessionSpanOrTheFollowedZoom) {
  const Dataset ten = testing::session_of(11, 1.0, {});
  const Dataset one = testing::session_of(1, 1.0, {});
  Dataset flat = testing::session_of(3, 0.0, {});
  struct Case {
    const Dataset* session;
    std::optional<std::pair<double, double>> linked;
    bool follow;
    double t0, t1;
  };
  const Case cases[] = {
      {&ten, std::nullopt, true, 0.0, 10.0},
      {&ten, std::pair{2.0, 3.0}, true, 2.0, 3.0},
      {&ten, std::pair{2.0, 3.0}, false, 0.0, 10.0},
      {&ten, std::pair{3.0, 3.0}, true, 0.0, 10.0},  // a zoom that does not end after its start
      {&ten, std::pair{4.0, 3.0}, true, 0.0, 10.0},
      {&one, std::nullopt, true, 0.0, 1.0},
      {&flat, std::nullopt, true, 0.0, 1.0},
      {&one, std::pair{-5.0, 5.0}, true, -5.0, 5.0},
  };
  for (const Case& c : cases) {
    const RainfallAxis a = rainfall_time_axis(*c.session, c.linked, c.follow);
    EXPECT_EQ(a.t0, c.t0);
    EXPECT_EQ(a.t1, c.t1);
  }
  EXPECT_EQ((RainfallAxis{5.0, 5.0}).span(), 0x1p-52);
}

TEST(RainfallGeometry, LanesCursorAndClicks) {
  const RainfallLane whole = rainfall_lane(100.0f, 300.0f, 0, 1);
  EXPECT_EQ(whole.y0, 100.0f);
  EXPECT_EQ(whole.y1, 400.0f);
  for (std::size_t i = 0; i < 3; ++i) {
    const RainfallLane l = rainfall_lane(100.0f, 300.0f, i, 3);
    EXPECT_FLOAT_EQ(l.y0, 100.0f + 100.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(l.y1, l.y0 + 100.0f);
  }

  const RainfallAxis axis{10.0, 20.0};
  const float left = 50.0f, width = 400.0f;
  const std::pair<double, float> cursors[] = {
      {10.0, 50.0f},  {15.0, 250.0f},         {20.0, 450.0f},         {-3.0, 50.0f},
      {99.0, 450.0f}, {kRainModelNaN, 50.0f}, {-kRainModelInf, 50.0f}};
  for (const auto& [cursor, x] : cursors)
    EXPECT_FLOAT_EQ(rainfall_cursor_x(cursor, axis, left, width), x) << cursor;
  // Images are placed without clamping: a column before t0 lies left of the view.
  EXPECT_FLOAT_EQ(rainfall_time_x(5.0, axis, left, width), -150.0f);

  const std::pair<float, double> clicks[] = {
      {50.0f, 10.0}, {450.0f, 20.0}, {250.0f, 15.0}, {0.0f, 10.0}, {900.0f, 20.0}};
  for (const auto& [x, t] : clicks)
    EXPECT_DOUBLE_EQ(rainfall_click_time(x, axis, left, width), t) << x;
  // A view narrower than a point divides by one point.
  EXPECT_DOUBLE_EQ(rainfall_click_time(50.5f, axis, 50.0f, 0.0f), 15.0);
}

TEST(RainfallTexts, TopFrequencyAndTheCappedLaneLabel) {
  const std::pair<double, const char*> labels[] = {
      {0.8, "0.40 Hz"},      {100.0, "50 Hz"}, {2.0, "1 Hz"}, {1.98, "0.99 Hz"},
      {44100.0, "22050 Hz"}, {0.0, ""},        {-4.0, ""},    {kRainModelNaN, ""}};
  for (const auto& [rate, text] : labels) EXPECT_EQ(rainfall_top_label(rate), text) << rate;

  Dataset ds = testing::session_of(3, 1.0, {{"speed", {1, 2, 3}}});
  ds.channels[0].cal = ChannelCal{1.0, 0.0, "km/h"};
  const PlotCurve curve = new_plot_curve(0, {}, ds);
  RainfallCache c;
  c.texture = std::make_shared<int>(1);
  EXPECT_EQ(rainfall_lane_label(ds, curve, c), "speed [km/h]");
  c.shown_seconds = 3999.999;
  {
    ScopedLang lang(Lang::En);
    EXPECT_EQ(rainfall_lane_label(ds, curve, c), "speed [km/h] — first 4000 s");
  }
  {
    ScopedLang lang(Lang::Fr);
    EXPECT_EQ(rainfall_lane_label(ds, curve, c), "speed [km/h] — premières 4000 s");
    c.shown_seconds = 4.0;
    EXPECT_EQ(rainfall_lane_label(ds, curve, c), "speed [km/h] — premières 4.00 s");
  }
  c.texture.reset();  // no image: nothing to qualify
  EXPECT_EQ(rainfall_lane_label(ds, curve, c), "speed [km/h]");
}

// Chirps through the view's spectrogram (Hann, at most 4096 columns) against scipy: every
// column's |X_k|², the column times, the ridge of the sweep, and the strongest cell on the
// image's row n/2 − k in the top colour.
TEST(RainfallChirp, ColumnsMatchScipy) {
  std::ifstream cases(kRainModelDir + "cases.txt");
  ASSERT_TRUE(cases);
  std::string line;
  int seen = 0;
  while (std::getline(cases, line)) {
    std::istringstream in(line);
    std::string name;
    double rate = 0.0;
    std::size_t nfft = 0, columns = 0, hop = 0;
    in >> name >> rate >> nfft >> columns >> hop;
    SCOPED_TRACE(name);
    ++seen;
    const std::vector<double> times = rain_model_read(name + "_times.f64");
    const std::vector<double> values = rain_model_read(name + "_values.f64");
    const std::vector<double> power = rain_model_read(name + "_power.f64");
    const std::vector<double> centres = rain_model_read(name + "_column_times.f64");
    const std::vector<double> peaks = rain_model_read(name + "_peak_bins.f64");
    ASSERT_EQ(columns, static_cast<std::size_t>(kRainfallMaxColumns));

    Dataset ds;
    ds.time = to_samples(times);
    ds.channels.push_back(Channel{.name = "chirp", .values = to_samples(values)});
    const PlotCurve curve = new_plot_curve(0, {}, ds);
    RainfallInput input = rainfall_input(curve, ds, nfft, 80.0f);
    // The rate estimated from the stamps' steps is off by rounding, which over 10^5 samples
    // moves the grid by more than the comparison allows: the exact rate is used from here.
    ASSERT_NEAR(input.rate, rate, 1e-6 * rate);
    input.rate = rate;
    const auto data =
        spectrogram(input.times, input.values(), input.rate, static_cast<std::int64_t>(nfft),
                    kRainfallMaxColumns, PsdWindow::Hann);
    ASSERT_TRUE(data);
    const std::size_t bins = nfft / 2;
    ASSERT_EQ(data->columns.size(), centres.size());
    ASSERT_EQ(power.size(), centres.size() * bins);
    EXPECT_NEAR(data->first_time, centres.front(), 1e-9);
    EXPECT_NEAR(data->last_time, centres.back(), 1e-9);
    std::size_t strongest_column = 0, strongest_bin = 0;
    for (std::size_t c = 0; c < centres.size(); ++c) {
      const std::vector<float>& col = data->columns[c];
      ASSERT_EQ(col.size(), bins);
      double peak = 0.0;
      for (std::size_t k = 0; k < bins; ++k) peak = std::max(peak, power[c * bins + k]);
      std::size_t argmax = 0;
      for (std::size_t k = 0; k < bins; ++k) {
        ASSERT_NEAR(col[k], power[c * bins + k], 1e-5 * peak + 1e-6) << c << " bin " << k + 1;
        if (col[k] > col[argmax]) argmax = k;
      }
      EXPECT_EQ(static_cast<double>(argmax + 1), peaks[c]) << c;
      if (col[argmax] > data->columns[strongest_column][strongest_bin]) {
        strongest_column = c;
        strongest_bin = argmax;
      }
    }
    // The sweep's ridge climbs (or falls) across the image.
    EXPECT_NE(peaks.front(), peaks.back());

    const auto picture = rainfall_compute(input);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->image.width, static_cast<int>(centres.size()));
    ASSERT_EQ(picture->image.height, static_cast<int>(bins));
    EXPECT_EQ(rain_model_pixel(picture->image, static_cast<int>(bins - 1 - strongest_bin),
                               static_cast<int>(strongest_column)),
              kRainTopColour);
  }
  EXPECT_EQ(seen, 3);
}

}  // namespace
}  // namespace vexo
