/*
 * Keeps one power spectral density per curve up to date without stalling the frame. Each frame an
 * entry first takes whatever its worker has sent, then compares the key of the present request
 * with the one it holds. A changed key raises the entry's generation and starts a staged copy of
 * the inputs, which may span several frames. Once the copy is whole, a short selection is computed
 * at once and a longer one on a worker. The generation travels with the inputs into the answer,
 * which lets a late answer to an older request be recognised. The remaining functions derive the
 * FFT length, period and sample range, and format the texts.
 */
#include "plot_model/spectra/psd_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>

#include "base/numbers.h"
#include "i18n/i18n.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/instruments/instrument_model.h"

namespace vexo {

namespace {

// Runs both in the frame and on the worker. The request's number and covered seconds go into the
// answer with the density, so the entry can store all three together.
PsdAnswer compute_psd(const PsdInputs& in, std::stop_token stop) {
  PsdAnswer out;
  out.generation = in.generation;
  out.covered_seconds = in.covered_seconds;
  out.psd = welch_psd(in.times, in.values(), in.rate, static_cast<std::int64_t>(in.fft_length),
                      in.window, std::move(stop));
  return out;
}

// Replaces lists and covered seconds together, so they describe the same request. Without a
// density the lists are emptied, which psd_failed reads as a failure.
void store_answer(PsdCache& entry, PsdAnswer answer) {
  entry.answered = answer.generation;
  entry.covered_seconds = answer.covered_seconds;
  if (answer.psd) {
    entry.frequencies = std::move(answer.psd->frequencies);
    entry.densities = std::move(answer.psd->density);
  } else {
    entry.frequencies.clear();
    entry.densities.clear();
  }
}

// Takes the worker's answer if it has come. An answer for an older request is dropped; a
// worker that failed outright counts as a density that could not be computed.
void take_answer(PsdCache& entry) {
  if (!entry.job.job) return;
  auto got = entry.job.job->try_receive();
  if (got.value) {
    // The received value is held by the local result, so the job can be dropped before the value
    // is read.
    entry.job.job.reset();
    if (!*got.value) {
      store_answer(entry, {entry.job.generation, std::nullopt, std::nullopt});
    } else if (got.value->value().generation == entry.job.generation) {
      store_answer(entry, std::move(got.value->value()));
    }
  } else if (got.closed) {
    // The worker ended without a value. Marking the current generation as answered settles the
    // entry, so the same key is not tried again every frame.
    entry.job.job.reset();
    store_answer(entry, {entry.job.generation, std::nullopt, std::nullopt});
  }
}

struct PsdKey {
  std::uint64_t channel = 0;
  std::uint64_t fft_length = 0;
  double period_start = 0.0;
  double period_end = 0.0;
  PsdWindow window = PsdWindow::Hann;
  std::uint64_t sample_count = 0;
  std::uint64_t data_version = 0;
  double shift = 0.0;
  SeriesAddress times;
  SeriesAddress values;
};

// Bounds and shift are compared by their bits, so a NaN bound matches itself; with == it would
// restart the computation on every frame.
bool key_matches(const PsdCache& e, const PsdKey& k) {
  return e.channel == k.channel && e.fft_length == k.fft_length &&
         same_bits(e.period_start, k.period_start) && same_bits(e.period_end, k.period_end) &&
         e.window == k.window && e.sample_count == k.sample_count &&
         e.data_version == k.data_version && same_bits(e.shift, k.shift) && e.times == k.times &&
         e.values == k.values;
}

void set_key(PsdCache& e, const PsdKey& k) {
  e.channel = k.channel;
  e.fft_length = k.fft_length;
  e.period_start = k.period_start;
  e.period_end = k.period_end;
  e.window = k.window;
  e.sample_count = k.sample_count;
  e.data_version = k.data_version;
  e.shift = k.shift;
  e.times = k.times;
  e.values = k.values;
}

// The inputs of the selection without their copies, and the spans the copies are read from:
// limited to the samples the uniform series reaches (past the sample cap only the stamp after
// the cut is kept, for the interpolation at the cut). No values' span when they are held.
struct PsdPlan {
  PsdInputs in;
  std::span<const double> times;
  std::span<const double> values;
};

// Cheap to repeat while a copy is under way: it only finds spans and the cut, and copies no
// sample.
PsdPlan psd_plan(const PlotCurve& curve, const CurveSamples& samples, const PsdSelection& sel,
                 double rate, const PsdRequest& request) {
  PsdPlan plan;
  PsdInputs& in = plan.in;
  in.rate = rate;
  in.fft_length = request.fft_length;
  in.window = request.window;
  const auto times = samples.times.subspan(std::min(sel.time_first, samples.times.size()),
                                           std::min(sel.time_last, samples.times.size()) -
                                               std::min(sel.time_first, samples.times.size()));
  // Not clamped here: relies on psd_select_samples keeping value_first <= value_last <= the number
  // of values.
  auto values = samples.values.subspan(sel.value_first, sel.value_last - sel.value_first);
  std::size_t used = std::min(times.size(), values.size());
  if (const auto cut = uniform_cut_time(times.first(used), rate)) {
    // With stamps 0, 1, … 9 and a cut at 4.5, five stamps lie at or before the cut, so six are
    // used: 0 to 5.
    const auto past =
        std::upper_bound(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(used), *cut);
    used = std::min(static_cast<std::size_t>(past - times.begin()) + 1, used);
    in.covered_seconds = *cut - times.front();
  }
  plan.times = times.first(used);
  values = values.first(used);
  const DisplayedValues* shown = curve.display_values.get();
  // Values lying inside the curve's displayed list are shared by keeping that list alive, with an
  // offset and a count. Values from elsewhere, such as the raw series, must be copied.
  if (shown && !shown->values.empty() && values.data() >= shown->values.data() &&
      values.data() + values.size() <= shown->values.data() + shown->values.size()) {
    in.held = curve.display_values;
    in.value_first = static_cast<std::size_t>(values.data() - shown->values.data());
    in.value_count = values.size();
  } else {
    plan.values = values;
  }
  return plan;
}

}  // namespace

std::size_t psd_effective_fft_length(std::uint64_t requested) {
  if (requested < 2) return kPsdMinFftLength;
  // Returning before the cast and bit_ceil keeps both in range, since bit_ceil is undefined when
  // the next power of two does not fit. Below this limit 300 gives 512, and 100 gives 128, raised
  // to 256.
  if (requested >= kPsdMaxFftLength) return kPsdMaxFftLength;
  return std::max<std::size_t>(std::bit_ceil(static_cast<std::size_t>(requested)),
                               kPsdMinFftLength);
}

PsdPeriod psd_effective_period(bool follow, const std::optional<XRange>& linked) {
  if (!follow || !linked) return {};
  return {linked->lo, linked->hi, true};
}

// The stamps must be ascending for the binary searches. The shift is taken off the period rather
// than added to every stamp: a period of 10 to 20 with a shift of 2 selects the stamps from 8 to
// 18.
PsdSelection psd_select_samples(std::span<const double> times, std::size_t value_count,
                                const PsdPeriod& period, double shift) {
  PsdSelection s;
  std::size_t first = 0;
  std::size_t last = value_count;
  if (period.following) {
    const double lo = period.start - shift;
    const double hi = period.end - shift;
    first =
        static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), lo) - times.begin());
    // A period that ends before it starts would put last ahead of first; raising it to first gives
    // an empty selection and keeps the later subtractions from wrapping.
    last = std::max(
        static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), hi) - times.begin()),
        first);
  }
  s.time_first = first;
  s.time_last = std::min(times.size(), last);
  // Stamps and values are limited separately. With 100 stamps, 15 values and a selection of [10,
  // 21), the values are [10, 15), and psd_plan then pairs only the shorter count.
  s.value_first = std::min(first, value_count);
  s.value_last = std::min(last, value_count);
  return s;
}

void update_psd_entry(PsdCache& entry, const PlotCurve& curve, const Dataset& session,
                      const PsdRequest& request, CopyBudget& budget) {
  take_answer(entry);
  const CurveSamples samples = curve_samples(curve, session);
  // A curve's shift does not matter to the whole series, so it is keyed as 0 and moving the curve
  // causes no new computation.
  const double shift = request.period.following ? curve.shift_x : 0.0;
  const PsdKey key{curve.channel,
                   request.fft_length,
                   request.period.start,
                   request.period.end,
                   request.window,
                   samples.values.size(),
                   curve.data_version,
                   shift,
                   SeriesAddress::of(samples.times),
                   SeriesAddress::of(samples.values)};
  // Settled means a worker is running or the latest request has its answer. A matching entry with
  // neither, and nothing staged, lost its job and is started again below.
  const bool settled = entry.job.job || entry.answered == entry.job.generation;
  const bool matches = key_matches(entry, key);
  if (matches && settled && !entry.staged.staging) return;

  // A channel index outside the session gets rate 0 instead of an out-of-range read.
  const bool known = curve.channel < session.channels.size();
  const double rate = known ? channel_sample_rate(session, session.channels[curve.channel]) : 0.0;
  const PsdSelection sel =
      psd_select_samples(samples.times, samples.values.size(), request.period, shift);
  PsdPlan plan = psd_plan(curve, samples, sel, rate, request);
  // The key holds the samples' addresses: while it matches, the staged copy reads the same
  // lists and goes on where the last frame stopped.
  if (!matches || !entry.staged.staging) {
    // From here the key describes the request being prepared, while the lists still hold the
    // previous density.
    set_key(entry, key);
    // Advancing the number makes a density still to come from an older worker stale at once.
    ++entry.job.generation;
    plan.in.generation = entry.job.generation;
    entry.staged.staging = std::move(plan.in);
  }
  PsdInputs& staged = *entry.staged.staging;
  // An unfinished copy leaves the staging in place, and the next frame resumes it. The stamps are
  // completed before the values are begun.
  if (!copy_within_budget(staged.times, plan.times, budget)) return;
  if (!staged.held && !copy_within_budget(staged.own_values, plan.values, budget)) return;
  PsdInputs in = std::move(staged);
  // The moved-out staging must be cleared, or the entry would count as computing and the next
  // frame would go on copying into it.
  entry.staged.staging.reset();
  // The count is taken after pairing and the sample cap: 199,999 samples, or none, are computed
  // here, and 200,000 go to a worker.
  if (in.times.size() < kPsdInlineSamples) {
    entry.job.job.reset();  // asks a superseded worker to stop
    store_answer(entry, compute_psd(in, {}));
    return;
  }
  // The job owns its inputs, so it does not depend on this frame's spans. An older worker is left
  // running during the copy and is replaced only here.
  entry.job.job =
      start_job<PsdAnswer>([in = std::move(in)](std::stop_token stop) -> Result<PsdAnswer> {
        return compute_psd(in, std::move(stop));
      });
}

void update_psd_caches(std::vector<PsdCache>& caches, std::span<const PlotCurve> curves,
                       const Dataset& session, const PsdRequest& request, CopyBudget& budget) {
  // Entries pair with curves by position. Removing the first curve leaves the others facing
  // entries keyed for another channel, which then recompute.
  caches.resize(curves.size());
  for (std::size_t i = 0; i < curves.size(); ++i) {
    update_psd_entry(caches[i], curves[i], session, request, budget);
  }
}

bool psd_computing(const PsdCache& entry) {
  return entry.job.job.has_value() || entry.staged.staging.has_value();
}

// The test on 0 keeps an entry that has never been asked for anything from counting as failed.
bool psd_failed(const PsdCache& entry) {
  return entry.frequencies.empty() && !psd_computing(entry) &&
         entry.answered == entry.job.generation && entry.answered != 0;
}

void wait_psd_jobs(std::vector<PsdCache>& caches) {
  for (PsdCache& entry : caches) {
    // Ends because take_answer drops the job on a value and on a closed channel alike. Entries
    // still copying are not advanced here; that takes further calls of update_psd_entry.
    while (entry.job.job) {
      take_answer(entry);
      if (entry.job.job) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

double psd_level(double density, bool db) {
  if (!db) return density;
  // The finite test is needed because std::max with a NaN first argument returns the NaN. A
  // density of 0.001 gives -30 dB; infinity goes to the floor as well.
  const double d = std::isfinite(density) ? std::max(density, kPsdDensityFloor) : kPsdDensityFloor;
  return 10.0 * std::log10(d);
}

namespace {

// Three decimals in the mantissa, the exponent without sign for positive ones nor leading
// zeros: 1.234e-5, 1.234e2.
std::string scientific_text(double v) {
  std::string s = fmt::format("{:.3e}", v);
  const auto e = s.find('e');
  // Infinities and NaN are formatted without an exponent and returned as they are.
  if (e == std::string::npos) return s;
  std::string exponent = s.substr(e + 1);
  const bool negative = !exponent.empty() && exponent[0] == '-';
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
  const auto digit = exponent.find_first_not_of('0');
  // 123.4 arrives as 1.234e+02 and leaves as 1.234e2. An exponent of only zeros keeps one, so 1
  // reads 1.000e0.
  exponent = digit == std::string::npos ? "0" : exponent.substr(digit);
  return s.substr(0, e + 1) + (negative ? "-" : "") + exponent;
}

}  // namespace

// The level is only formatted here, so it must already have been through psd_level with the same
// db flag.
std::string psd_readout_text(double frequency, double level, bool db) {
  const std::string value = db ? fmt::format("{:+.1f} dB", level) : scientific_text(level);
  return localize_numbers(fmt::format("{:.2f} Hz\n{}", frequency, value));
}

std::string psd_legend_text(std::string_view label, const PsdCache& entry) {
  std::string text(label);
  if (psd_failed(entry)) {
    text +=
        translate(" — série trop courte / cadence inconnue", " — series too short / unknown rate");
  } else if (entry.covered_seconds && !entry.frequencies.empty()) {
    // The format string is chosen by language at run time, so it cannot be checked at compile time
    // and needs fmt::runtime.
    text += fmt::format(fmt::runtime(translate(" — premières {:.1f} s", " — first {:.1f} s")),
                        *entry.covered_seconds);
  }
  return text;
}

std::string psd_period_text(const PsdPeriod& period) {
  std::string text = translate("Période :", "Period:");
  text += ' ';
  if (period.following) {
    // Shows the period as linked, before any curve's shift is taken off.
    text += fmt::format("{:.1f} s – {:.1f} s", period.start, period.end);
  } else {
    text += translate("toute la série", "whole series");
  }
  return localize_numbers(std::move(text));
}

std::string_view psd_window_name(PsdWindow window) {
  switch (window) {
    case PsdWindow::Hann:
      return "Hann";
    case PsdWindow::Hamming:
      return "Hamming";
    default:
      return "Rectangulaire";
  }
}

}  // namespace vexo
