#pragma once
// The PSD view's model: per curve, the Welch density of its series over the chosen period,
// computed on a worker (in the frame for a short series) and kept until its key changes; the
// period, FFT length and sample selection it is computed for; the texts the view paints.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/spectral.h"
#include "base/staged_copy.h"
#include "data/dataset.h"
#include "plot_model/common/job_slot.h"
#include "plot_model/common/plot_curve.h"
#include "plot_model/common/staged_slot.h"

namespace vexo {

struct XRange;

// The view's own bounds on the FFT length; the menu offers 256 … 8192.
inline constexpr std::size_t kPsdMinFftLength = 256;
inline constexpr std::size_t kPsdMaxFftLength = 16384;
inline constexpr std::array<unsigned, 6> kPsdFftChoices = {256, 512, 1024, 2048, 4096, 8192};
// Selections shorter than this are computed in the frame: a worker would cost more.
inline constexpr std::size_t kPsdInlineSamples = 200'000;
// Densities at or below this (and those that are not finite) show as −300 dB.
inline constexpr double kPsdDensityFloor = 1e-30;

// What a worker sends back: the density (none when it cannot be computed), for the request
// numbered `generation`, and where the sample cap cut the selection (seconds covered).
struct PsdAnswer {
  std::uint64_t generation = 0;
  std::optional<PsdResult> psd;
  std::optional<double> covered_seconds;
};

// What the worker computes from: copies of the stamps and values it reads, or the curve's
// displayed values held alive, never the dataset (which the application may replace).
struct PsdInputs {
  Samples times;
  std::shared_ptr<const DisplayedValues> held;
  Samples own_values;
  std::size_t value_first = 0;
  std::size_t value_count = 0;
  double rate = 0.0;
  std::size_t fft_length = kPsdMinFftLength;
  PsdWindow window = PsdWindow::Hann;
  std::uint64_t generation = 0;
  std::optional<double> covered_seconds;

  std::span<const double> values() const {
    if (held) return std::span<const double>(held->values).subspan(value_first, value_count);
    return own_values;
  }
};

// One curve's density and what it was computed for. The curve's data version, the series'
// addresses and (while following) its time shift are part of the key, so a filter,
// calibration, reload or shift recomputes it. While a new density is computed the last one
// stays on screen.
struct PsdCache {
  std::vector<double> frequencies;  // Hz, ascending
  std::vector<double> densities;    // unit² / Hz
  std::uint64_t channel = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t fft_length = 0;
  double period_start = 0.0;  // compared bit for bit
  double period_end = 0.0;
  PsdWindow window = PsdWindow::Hann;
  std::uint64_t sample_count = 0;
  std::uint64_t data_version = 0;
  double shift = 0.0;  // compared bit for bit; 0 when not following
  SeriesAddress times;
  SeriesAddress values;
  // Set when the sample cap left out the end of the selection: the seconds it covers.
  std::optional<double> covered_seconds;
  // The request whose answer the lists hold; behind job.generation while a job runs (or
  // when a copied window lost the job, which then starts again).
  std::uint64_t answered = 0;
  JobSlot<PsdAnswer> job;
  // The next request's inputs while they are copied, a frame's copy budget at a time; the
  // key is already theirs.
  StagedSlot<PsdInputs> staged;
};

// The effective FFT length: 256 below 2, else the next power of two, within 256 … 16384.
std::size_t psd_effective_fft_length(std::uint64_t requested);

// The period the view computes over: the linked period while following it, else the whole
// series (−∞, +∞). No check that start < end.
struct PsdPeriod {
  double start = -std::numeric_limits<double>::infinity();
  double end = std::numeric_limits<double>::infinity();
  bool following = false;
};
PsdPeriod psd_effective_period(bool follow, const std::optional<XRange>& linked);

// The stamps [time_first, time_last) and values [value_first, value_last) the density is
// computed from; they pair by index. Following: the stamps from start − shift to end − shift,
// both included; otherwise every value.
struct PsdSelection {
  std::size_t time_first = 0;
  std::size_t time_last = 0;
  std::size_t value_first = 0;
  std::size_t value_last = 0;
};
PsdSelection psd_select_samples(std::span<const double> times, std::size_t value_count,
                                const PsdPeriod& period, double shift);

// Settings of one frame shared by every curve.
struct PsdRequest {
  std::size_t fft_length = kPsdMinFftLength;  // effective
  PsdWindow window = PsdWindow::Hann;
  PsdPeriod period;
};

// Brings the entry up to date for the curve: takes a worker's answer when it has come (one
// for an older request is dropped), and when the key changed starts the computation again
// (in the frame for a short selection) once its inputs are copied, within the budget, leaving the
// last lists on screen meanwhile.
void update_psd_entry(PsdCache& entry, const PlotCurve& curve, const Dataset& session,
                      const PsdRequest& request, CopyBudget& budget);
// One entry per curve (missing ones fresh, surplus dropped), each brought up to date.
void update_psd_caches(std::vector<PsdCache>& caches, std::span<const PlotCurve> curves,
                       const Dataset& session, const PsdRequest& request, CopyBudget& budget);

// True while a worker computes the entry or its inputs are copied.
bool psd_computing(const PsdCache& entry);
// Whether the entry's computation ended without a density.
bool psd_failed(const PsdCache& entry);
// Waits until every running worker of the caches has answered and takes the answers (for
// tests and tools; the frame never waits).
void wait_psd_jobs(std::vector<PsdCache>& caches);

// The plotted level of a density: 10 log10(max(d, 1e-30)) in dB (−300 dB for 0 or a density
// that is not finite), else the density itself.
double psd_level(double density, bool db);

// The hover read-out: "12.34 Hz" over "+3.2 dB" or "1.234e-5", numbers localized.
std::string psd_readout_text(double frequency, double level, bool db);
// The line's name followed by why it has no line, or by how much of the selection the
// sample cap kept.
std::string psd_legend_text(std::string_view label, const PsdCache& entry);
// "Période : 10.0 s – 20.0 s" or "Période : toute la série", numbers localized.
std::string psd_period_text(const PsdPeriod& period);
// "Hann", "Hamming", or "Rectangulaire" for every other value.
std::string_view psd_window_name(PsdWindow window);

}  // namespace vexo
