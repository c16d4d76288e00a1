#pragma once
// The histogram view's per-curve distributions, recomputed only when what they depend on
// changes, and the arithmetic the view draws them with.
//
// A histogram counts the finite values of a sample range into B equal bins between their
// smallest and largest value; the range is the whole series, or the samples whose time lies
// in the zoomed period of the time windows. The counts live only during a recompute (64-bit
// counters); the record keeps each bin's share of the counted samples.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexo {

struct FrameContext;

struct Dataset;
struct PlotCurve;
struct PlotWindow;

struct HistogramCache {
  std::vector<float> fractions;  // per bin, share of the counted samples
  std::size_t channel = std::numeric_limits<std::size_t>::max();  // key
  std::size_t bins = 0;                                           // key
  double period_start = 0.0;       // key, bits; -inf when not following
  double period_end = 0.0;         // key, bits; +inf when not following
  std::size_t values = 0;          // key
  std::uint64_t data_version = 0;  // key: a new filter or calibration of equal length
  // Keys as well: a new series of equal length (another session), and the curve's time shift,
  // which moves the sample range of a followed period.
  const double* values_data = nullptr;
  const double* times_data = nullptr;
  double shift = 0.0;  // bits
  double min = 0.0;
  double max = 1.0;
  double duration = 0.0;  // s between the first and last sample of the range
  // The finite extremes of every block of kHistogramBlock values of the whole series, found
  // once per series and data version: a new zoomed period then finds its range's extremes
  // from them and the values at its two ragged ends, and only the count walks the range.
  struct BlockExtremes {
    const double* data = nullptr;  // the series they were found in
    std::size_t size = 0;
    std::uint64_t data_version = 0;
    bool valid = false;
    std::vector<double> lo;  // +inf for a block without a finite value
    std::vector<double> hi;  // -inf for a block without a finite value
  };
  BlockExtremes blocks;
};

// Values per block of HistogramCache::BlockExtremes.
inline constexpr std::size_t kHistogramBlock = 4096;

// Bins a layout may ask for are used within these bounds.
inline constexpr std::size_t kHistogramMinBins = 5;
inline constexpr std::size_t kHistogramMaxBins = 200;

// The bin count used for a wanted one: limited to kHistogramMinBins … kHistogramMaxBins.
std::size_t histogram_bin_count(std::size_t wanted);

// A zoomed period of session time (s), start ≤ end not required.
struct HistogramPeriod {
  double start = 0.0;
  double end = 0.0;
};

// The period a window's histograms cover: its linked range while it follows the zoom and has
// one, else none (the whole series).
std::optional<HistogramPeriod> histogram_period(const PlotWindow& window, const FrameContext& ctx);

// What a curve's histogram is computed from: the displayed values (else the channel's raw
// values; none for a channel outside the session), the channel's time base (else the
// session's) and the curve's time shift.
struct HistogramSource {
  std::span<const double> values;
  std::span<const double> times;
  double shift = 0.0;
  std::size_t channel = 0;
  std::uint64_t data_version = 0;
};
HistogramSource histogram_source(const PlotCurve& curve, const Dataset& session);

// Makes the list hold exactly n records: new ones (that never match a key) at the end, or
// the surplus dropped from the end.
void resize_histogram_caches(std::vector<HistogramCache>& caches, std::size_t n);

// Whether the record was computed for this source, bin count and period (the period bounds
// compared as bit patterns, -inf and +inf standing for the whole series).
bool histogram_cache_matches(const HistogramCache& cache, const HistogramSource& source,
                             std::size_t bins, std::optional<HistogramPeriod> period);

// Counts the source into the record and stores the key. Long ranges are split over the
// worker pool.
void recompute_histogram(HistogramCache& cache, const HistogramSource& source, std::size_t bins,
                         std::optional<HistogramPeriod> period);

// The caches of every curve of the window brought up to date for its bin count and period
// (one record per curve, by position); returns how many were recomputed.
std::size_t refresh_histogram_caches(PlotWindow& window, const FrameContext& ctx,
                                     const Dataset& session);

// The samples counted: for a period, from the number of times strictly before start − shift
// to the number of times at or before end − shift (never before the first), clipped to the
// values; without one, every value.
struct HistogramRange {
  std::size_t first = 0;
  std::size_t end = 0;
};
HistogramRange histogram_sample_range(const HistogramSource& source,
                                      std::optional<HistogramPeriod> period);

// The bin of a value: trunc((v − min) / max(max − min, 2^−52) × bins), limited to
// 0 … bins − 1 (NaN gives 0, very large results the last bin).
std::size_t histogram_bin(double v, double min, double max, std::size_t bins);

// Decimals of the range texts: 0 when (max − min) / 100 ≥ 1, else −floor(log10((max −
// min) / 100)) limited to 0 … 6.
int histogram_range_decimals(double min, double max);
// The value with those decimals, decimal point and ASCII minus (localised when painted).
std::string histogram_range_text(double v, int decimals);

// The largest fraction, at least 1e-6: the height the bars are scaled to.
double histogram_peak(std::span<const float> fractions);

// Where curve i of n draws in a plot `height` high from `top`: overlaid (asked, and at least two
// curves) every curve takes the whole height, leaves 15 px per other curve for the legend and
// fills its bars at half its colour; stacked, curve i takes band i of height / n, without
// legend space, at 0.85 of its colour.
struct HistogramBand {
  bool overlaid = false;
  float top = 0.0f;
  float bottom = 0.0f;
  float legend = 0.0f;  // px
  float bar_factor = 0.85f;
  float base() const { return bottom - 16.0f; }  // the bars' base line
  // The height the tallest bar reaches above the base line, at least 8 px.
  float bar_scale() const;
};
HistogramBand histogram_band(std::size_t i, std::size_t curves, bool overlay, float top,
                             float height);

// "pic 25.0 %" (the peak share) or "pic 9.9 s" (the peak share of the duration).
std::string histogram_peak_text(double peak, double duration, bool percent);
// A bin's share as "25.0 %", or of the duration as "9.9 s".
std::string histogram_share_text(double fraction, double duration, bool percent);

// The curve's value at the cursor: the sample of its time base nearest cursor − shift (the
// earlier on a tie); NaN for an empty base or an index beyond the values.
double histogram_cursor_value(const HistogramSource& source, double cursor_time);

}  // namespace vexo
