// The PSD view's model: FFT length and period rules, the sample selection with a time shift,
// the levels and texts, and the per-curve cache: what recomputes it, the worker that computes
// long series (its answer, the last lists kept meanwhile, a superseded request), and the note
// of a series the sample cap cut.

#include "plot_model/spectra/psd_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "plot_model/common/plot_window.h"
#include "plot_view/plot_testing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// One frame's update of every entry, with the frame's whole copy budget.
void update_in_frame(std::vector<PsdCache>& caches, std::span<const PlotCurve> curves,
                     const Dataset& session, const PsdRequest& request) {
  CopyBudget frame;
  update_psd_caches(caches, curves, session, request, frame);
}

constexpr double kPsdModelInf = std::numeric_limits<double>::infinity();
constexpr double kPsdModelNaN = std::numeric_limits<double>::quiet_NaN();

// A tone at 12.5 Hz with a little noise-like wobble, `n` samples at `rate` Hz.
Dataset psd_model_session(std::size_t n, double rate) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    v[i] = 2.0 * std::sin(2.0 * M_PI * 12.5 * t) +
           0.3 * std::sin(0.37 * static_cast<double>(i) * static_cast<double>(i));
  }
  return testing::session_of(n, 1.0 / rate, {{"accel", std::move(v)}});
}

// The rate the view passes: the channel's, from its median step (not exactly the nominal).
double psd_model_rate(const Dataset& session) {
  return channel_sample_rate(session, session.channels[0]);
}

PlotCurve psd_model_curve(std::size_t channel) {
  PlotCurve c;
  c.channel = channel;
  return c;
}

PsdRequest psd_model_request(std::size_t nfft = 1024, PsdPeriod period = {}) {
  PsdRequest r;
  r.fft_length = nfft;
  r.window = PsdWindow::Hann;
  r.period = period;
  return r;
}

TEST(PsdModelRules, EffectiveFftLength) {
  const std::pair<std::uint64_t, std::size_t> cases[] = {
      {0, 256},       {1, 256},        {2, 256},
      {255, 256},     {256, 256},      {257, 512},
      {1000, 1024},   {8192, 8192},    {9000, 16384},
      {16384, 16384}, {100000, 16384}, {std::numeric_limits<std::uint64_t>::max(), 16384}};
  for (const auto& [requested, used] : cases)
    EXPECT_EQ(psd_effective_fft_length(requested), used) << requested;
}

TEST(PsdModelRules, PeriodFollowsOnlyALinkedZoom) {
  const std::optional<XRange> zoom = XRange{10.0, 20.0};
  const PsdPeriod followed = psd_effective_period(true, zoom);
  EXPECT_TRUE(followed.following);
  EXPECT_EQ(followed.start, 10.0);
  EXPECT_EQ(followed.end, 20.0);
  for (const PsdPeriod whole :
       {psd_effective_period(true, std::nullopt), psd_effective_period(false, zoom)}) {
    EXPECT_FALSE(whole.following);
    EXPECT_EQ(whole.start, -kPsdModelInf);
    EXPECT_EQ(whole.end, kPsdModelInf);
  }
  // No check that start < end: the selection is then empty.
  EXPECT_TRUE(psd_effective_period(true, XRange{5.0, 1.0}).following);

  ScopedLang lang(Lang::Fr);
  EXPECT_EQ(psd_period_text(followed), "Période : 10,0 s – 20,0 s");
  EXPECT_EQ(psd_period_text({}), "Période : toute la série");
  lang.set(Lang::En);
  EXPECT_EQ(psd_period_text(psd_effective_period(true, XRange{-1.25, 3.0})),
            "Period: -1.2 s – 3.0 s");
  EXPECT_EQ(psd_period_text({}), "Period: whole series");
}

TEST(PsdModelRules, SelectionWithShiftAndShortLists) {
  // Stamps every 0.5 s from 0 to 30.
  const std::vector<double> times = testing::ramp(61, 0.5);
  struct Case {
    PsdPeriod period;
    double shift;
    std::size_t values;
    PsdSelection want;
  };
  const Case cases[] = {
      // Shift 2 s, period 10..20 s: stamps 8..18 s, both included.
      {{10.0, 20.0, true}, 2.0, 61, {16, 37, 16, 37}},
      {{10.0, 20.0, true}, 0.0, 61, {20, 41, 20, 41}},
      // The whole series: every value, the stamps cut to it.
      {{}, 2.0, 61, {0, 61, 0, 61}},
      {{}, 0.0, 40, {0, 40, 0, 40}},
      {{}, 0.0, 80, {0, 61, 0, 80}},
      // End before start, or a period past the data: an empty selection.
      {{20.0, 10.0, true}, 0.0, 61, {40, 40, 40, 40}},
      {{100.0, 200.0, true}, 0.0, 61, {61, 61, 61, 61}},
      // Fewer values than stamps: the values stop where they end.
      {{10.0, 20.0, true}, 0.0, 30, {20, 41, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.period.start << ".." << c.period.end << " shift " << c.shift);
    const PsdSelection s = psd_select_samples(times, c.values, c.period, c.shift);
    EXPECT_EQ(s.time_first, c.want.time_first);
    EXPECT_EQ(s.time_last, c.want.time_last);
    EXPECT_EQ(s.value_first, c.want.value_first);
    EXPECT_EQ(s.value_last, c.want.value_last);
  }
  EXPECT_EQ(times[16], 8.0);
  EXPECT_EQ(times[36], 18.0);
}

TEST(PsdModelTexts, LevelsAndReadout) {
  const std::pair<double, double> db_cases[] = {{0.0, -300.0},          {kPsdModelNaN, -300.0},
                                                {kPsdModelInf, -300.0}, {-1.0, -300.0},
                                                {1e-40, -300.0},        {1.0, 0.0},
                                                {100.0, 20.0},          {0.001, -30.0}};
  for (const auto& [density, level] : db_cases)
    EXPECT_NEAR(psd_level(density, true), level, 1e-9) << density;
  EXPECT_EQ(psd_level(0.25, false), 0.25);
  EXPECT_EQ(psd_level(0.0, false), 0.0);

  ScopedLang lang(Lang::En);
  EXPECT_EQ(psd_readout_text(12.345, 3.21, true), "12.35 Hz\n+3.2 dB");
  EXPECT_EQ(psd_readout_text(0.5, -42.06, true), "0.50 Hz\n-42.1 dB");
  EXPECT_EQ(psd_readout_text(100.0, 1.2341e-5, false), "100.00 Hz\n1.234e-5");
  EXPECT_EQ(psd_readout_text(100.0, 123.4, false), "100.00 Hz\n1.234e2");
  EXPECT_EQ(psd_readout_text(100.0, 0.0, false), "100.00 Hz\n0.000e0");
  lang.set(Lang::Fr);
  EXPECT_EQ(psd_readout_text(12.345, -3.21, true), "12,35 Hz\n\u22123,2 dB");
  EXPECT_EQ(psd_readout_text(1.0, 1.2341e-5, false), "1,00 Hz\n1,234e-5");

  EXPECT_EQ(psd_window_name(PsdWindow::Hann), "Hann");
  EXPECT_EQ(psd_window_name(PsdWindow::Hamming), "Hamming");
  EXPECT_EQ(psd_window_name(PsdWindow::Rect), "Rectangulaire");
  EXPECT_EQ(psd_window_name(static_cast<PsdWindow>(9)), "Rectangulaire");
}

TEST(PsdModelCache, ComputesOnceAndRecomputesOnEveryKeyChange) {
  Dataset session = psd_model_session(20000, 100.0);
  std::vector<PlotCurve> curves{psd_model_curve(0)};
  std::vector<PsdCache> caches;
  update_in_frame(caches, curves, session, psd_model_request());
  ASSERT_EQ(caches.size(), 1u);
  const PsdCache& e = caches[0];
  ASSERT_EQ(e.frequencies.size(), 512u);
  EXPECT_EQ(e.densities.size(), 512u);
  EXPECT_EQ(e.channel, 0u);
  EXPECT_EQ(e.fft_length, 1024u);
  EXPECT_EQ(e.sample_count, 20000u);
  EXPECT_EQ(e.period_start, -kPsdModelInf);
  EXPECT_FALSE(psd_failed(e));
  // The tone's bin (12.5 Hz at 100/1024 Hz a bin) holds the peak.
  const auto peak = std::max_element(e.densities.begin(), e.densities.end()) - e.densities.begin();
  EXPECT_NEAR(e.frequencies[static_cast<std::size_t>(peak)], 12.5, 0.1);
  // The same as the analysis gives on the whole series.
  const auto direct = welch_psd(session.time, session.channels[0].values, psd_model_rate(session),
                                1024, PsdWindow::Hann);
  ASSERT_TRUE(direct);
  EXPECT_EQ(e.densities, direct->density);

  std::uint64_t generation = e.job.generation;
  auto expect_recompute = [&](bool wanted, const char* what, const PsdRequest& request) {
    update_in_frame(caches, curves, session, request);
    EXPECT_EQ(caches[0].job.generation != generation, wanted) << what;
    generation = caches[0].job.generation;
  };
  expect_recompute(false, "same key", psd_model_request());
  expect_recompute(true, "fft length", psd_model_request(2048));
  EXPECT_EQ(caches[0].frequencies.size(), 1024u);
  PsdRequest hamming = psd_model_request(2048);
  hamming.window = PsdWindow::Hamming;
  expect_recompute(true, "window", hamming);
  expect_recompute(true, "followed period", psd_model_request(2048, {10.0, 150.0, true}));
  expect_recompute(false, "same period", psd_model_request(2048, {10.0, 150.0, true}));
  curves[0].shift_x = 2.0;
  expect_recompute(true, "shift while following", psd_model_request(2048, {10.0, 150.0, true}));
  expect_recompute(true, "whole series", psd_model_request(2048));
  curves[0].shift_x = 3.0;
  expect_recompute(false, "shift of the whole series", psd_model_request(2048));
  curves[0].data_version += 1;
  expect_recompute(true, "data version (filter, calibration)", psd_model_request(2048));
  session.channels[0].values.resize(15000, 0.0);
  expect_recompute(true, "sample count", psd_model_request(2048));
  EXPECT_EQ(caches[0].sample_count, 15000u);
  // The period's bounds are compared bit for bit: −0 is not 0.
  expect_recompute(true, "period 0", psd_model_request(2048, {0.0, 100.0, true}));
  expect_recompute(true, "period −0", psd_model_request(2048, {-0.0, 100.0, true}));
}

// The inputs are copied a budget per frame; the density is the one of a one-shot copy, and a
// change of the key meanwhile starts the copy over.
TEST(PsdModelCache, InputsAreCopiedWithinTheFrameBudget) {
  Dataset session = psd_model_session(20000, 100.0);
  PlotCurve curve = psd_model_curve(0);
  const auto direct = welch_psd(session.time, session.channels[0].values, psd_model_rate(session),
                                1024, PsdWindow::Hann);
  ASSERT_TRUE(direct);
  const std::size_t budget_bytes = 64 * 1024;
  const auto staged_bytes = [](const PsdCache& e) {
    if (!e.staged.staging) return std::size_t{0};
    return (e.staged.staging->times.size() + e.staged.staging->own_values.size()) * sizeof(double);
  };
  const auto run = [&](PsdCache& e, int& calls) {
    for (calls = 1; calls < 1000; ++calls) {
      CopyBudget budget{budget_bytes};
      update_psd_entry(e, curve, session, psd_model_request(), budget);
      if (!psd_computing(e)) return;
      EXPECT_EQ(budget.bytes, 0u);
      EXPECT_LE(staged_bytes(e), static_cast<std::size_t>(calls) * budget_bytes);
    }
  };
  PsdCache e;
  int calls = 0;
  run(e, calls);
  EXPECT_EQ(calls,
            static_cast<int>((2 * 20000 * sizeof(double) + budget_bytes - 1) / budget_bytes));
  EXPECT_EQ(e.densities, direct->density);
  EXPECT_EQ(e.answered, e.job.generation);

  // A filter applied halfway: the staged values are stale, the copy starts again.
  PsdCache f;
  CopyBudget some{200 * 1024};  // the stamps and some of the values
  update_psd_entry(f, curve, session, psd_model_request(), some);
  ASSERT_TRUE(psd_computing(f));
  for (double& v : session.channels[0].values) v *= 2.0;
  curve.data_version += 1;
  run(f, calls);
  const auto doubled = welch_psd(session.time, session.channels[0].values, psd_model_rate(session),
                                 1024, PsdWindow::Hann);
  ASSERT_TRUE(doubled);
  EXPECT_EQ(f.densities, doubled->density);
}

TEST(PsdModelCache, FailuresKeepTheirKeyAndSayWhy) {
  // A channel of one sample (rate 0), an empty followed period, and a channel index past the
  // table: no lists, the key kept (not recomputed every frame), the legend says why.
  Dataset session = psd_model_session(5000, 100.0);
  Channel single;
  single.name = "lone";
  single.values = {1.0};
  single.time = Samples{3.0};
  session.channels.push_back(single);
  std::vector<PlotCurve> curves{psd_model_curve(1), psd_model_curve(7), psd_model_curve(0)};
  std::vector<PsdCache> caches;
  const PsdRequest request = psd_model_request(1024, {30.0, 10.0, true});
  update_in_frame(caches, curves, session, request);
  ASSERT_EQ(caches.size(), 3u);
  ScopedLang lang(Lang::Fr);
  for (PsdCache& e : caches) {
    EXPECT_TRUE(e.frequencies.empty());
    EXPECT_TRUE(psd_failed(e));
    EXPECT_EQ(psd_legend_text("x", e), "x — série trop courte / cadence inconnue");
  }
  lang.set(Lang::En);
  EXPECT_EQ(psd_legend_text("", caches[1]), " — series too short / unknown rate");
  EXPECT_EQ(caches[1].channel, 7u);
  const std::uint64_t generation = caches[0].job.generation;
  update_in_frame(caches, curves, session, request);
  EXPECT_EQ(caches[0].job.generation, generation);

  // The list follows the curves: surplus entries go, new ones come fresh.
  curves.pop_back();
  update_in_frame(caches, curves, session, request);
  EXPECT_EQ(caches.size(), 2u);
  EXPECT_FALSE(psd_failed(PsdCache{}));
  EXPECT_EQ(PsdCache{}.channel, std::numeric_limits<std::uint64_t>::max());
}

TEST(PsdModelCache, LongSeriesComputeOnAWorkerThatOwnsItsInputs) {
  Dataset session = psd_model_session(400'000, 1000.0);
  const auto want_1024 = welch_psd(session.time, session.channels[0].values,
                                   psd_model_rate(session), 1024, PsdWindow::Hann);
  const auto want_4096 = welch_psd(session.time, session.channels[0].values,
                                   psd_model_rate(session), 4096, PsdWindow::Hann);
  ASSERT_TRUE(want_1024 && want_4096);
  std::vector<PlotCurve> curves{psd_model_curve(0)};
  std::vector<PsdCache> caches;

  update_in_frame(caches, curves, session, psd_model_request(1024));
  EXPECT_TRUE(psd_computing(caches[0]));
  EXPECT_TRUE(caches[0].frequencies.empty());
  EXPECT_FALSE(psd_failed(caches[0]));  // still computing: nothing to say yet
  ScopedLang lang(Lang::En);
  EXPECT_EQ(psd_legend_text("accel", caches[0]), "accel");
  // The worker reads its own copies: the session may change under it.
  const Samples original = session.channels[0].values;
  std::fill(session.channels[0].values.begin(), session.channels[0].values.end(), 0.0);
  wait_psd_jobs(caches);
  EXPECT_FALSE(psd_computing(caches[0]));
  EXPECT_EQ(caches[0].densities, want_1024->density);
  session.channels[0].values = original;

  // A new key: the last lists stay on screen while the worker runs; a request superseded by
  // another is stopped and only the latest answer lands.
  update_in_frame(caches, curves, session, psd_model_request(2048));
  EXPECT_TRUE(psd_computing(caches[0]));
  EXPECT_EQ(caches[0].densities, want_1024->density);
  update_in_frame(caches, curves, session, psd_model_request(4096));
  wait_psd_jobs(caches);
  EXPECT_EQ(caches[0].fft_length, 4096u);
  EXPECT_EQ(caches[0].answered, caches[0].job.generation);
  EXPECT_EQ(caches[0].densities, want_4096->density);

  // A copied window (a layout snapshot) starts without the job and computes again.
  update_in_frame(caches, curves, session, psd_model_request(1024));
  std::vector<PsdCache> copy = caches;
  EXPECT_FALSE(psd_computing(copy[0]));
  update_in_frame(copy, curves, session, psd_model_request(1024));
  wait_psd_jobs(copy);
  EXPECT_EQ(copy[0].densities, want_1024->density);
  wait_psd_jobs(caches);
}

TEST(PsdModelCache, DisplayedValuesAreHeldNotReadFromTheSession) {
  // A curve with its own displayed values (a filter or calibration) computes from them.
  Dataset session = psd_model_session(300'000, 1000.0);
  auto shown = std::make_shared<DisplayedValues>();
  shown->values.assign(session.channels[0].values.begin(), session.channels[0].values.end());
  for (double& v : shown->values) v *= 3.0;
  PlotCurve curve = psd_model_curve(0);
  curve.display_values = shown;
  const auto want =
      welch_psd(session.time, shown->values, psd_model_rate(session), 1024, PsdWindow::Hann);
  ASSERT_TRUE(want);
  std::vector<PlotCurve> curves{curve};
  std::vector<PsdCache> caches;
  update_in_frame(caches, curves, session, psd_model_request(1024));
  curves[0].display_values.reset();
  shown.reset();  // only the worker holds them now
  wait_psd_jobs(caches);
  EXPECT_EQ(caches[0].densities, want->density);
}

TEST(PsdModelCache, ASeriesTheSampleCapCutsSaysHowMuchItShows) {
  // Steps of 1 ms (the rate, 1 kHz) then a last stamp 5000 s on: 5,000,001 uniform samples,
  // cut at 4,000,000 (3999.999 s).
  std::vector<double> times;
  std::vector<double> values;
  for (std::size_t i = 0; i < 2000; ++i) {
    times.push_back(static_cast<double>(i) * 0.001);
    values.push_back(std::sin(static_cast<double>(i)));
  }
  times.push_back(5000.0);
  values.push_back(0.0);
  Dataset session = testing::session_of(times.size(), 1.0, {{"long", values}});
  session.time = to_samples(times);
  std::vector<PlotCurve> curves{psd_model_curve(0)};
  std::vector<PsdCache> caches;
  update_in_frame(caches, curves, session, psd_model_request(4096));
  wait_psd_jobs(caches);
  ASSERT_FALSE(caches[0].frequencies.empty());
  ASSERT_TRUE(caches[0].covered_seconds);
  EXPECT_NEAR(*caches[0].covered_seconds, 3999.999, 1e-6);
  ScopedLang lang(Lang::En);
  EXPECT_EQ(psd_legend_text("long", caches[0]), "long — first 4000.0 s");
  lang.set(Lang::Fr);
  EXPECT_EQ(psd_legend_text("long", caches[0]), "long — premières 4000.0 s");
  // A followed period that fits the cap carries no note.
  update_in_frame(caches, curves, session, psd_model_request(256, {0.0, 1.5, true}));
  wait_psd_jobs(caches);
  ASSERT_FALSE(caches[0].frequencies.empty());
  EXPECT_FALSE(caches[0].covered_seconds);
  EXPECT_EQ(psd_legend_text("long", caches[0]), "long");
}

}  // namespace
}  // namespace vexo
