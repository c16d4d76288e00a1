#pragma once
// The spectrogram view's model: per curve, the spectrogram of its whole series as an image,
// computed on a worker and kept until its key changes; the lanes, time axis and texts the
// view draws with.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "analysis/spectral.h"
#include "base/result.h"
#include "base/staged_copy.h"
#include "data/dataset.h"
#include "plot_model/common/job_slot.h"
#include "plot_model/common/plot_curve.h"
#include "plot_model/common/staged_slot.h"

namespace vexo {

// The most columns an image has; its rows are half the FFT length.
inline constexpr std::int64_t kRainfallMaxColumns = 4096;
inline constexpr std::size_t kRainfallMinFft = 64;
inline constexpr std::size_t kRainfallMaxFft = 4096;
inline constexpr float kRainfallMinDb = 20.0f;
inline constexpr float kRainfallMaxDb = 140.0f;
// Series up to this many values are computed in the frame; longer ones on a worker.
inline constexpr std::size_t kRainfallInlineSamples = std::size_t{1} << 16;

// The FFT length used for a requested one: 64 below 2, else the next power of two, within
// 64 … 4096.
std::size_t rainfall_fft_length(std::uint64_t requested);
// The range of levels used: the stored one within 20 … 140 dB (a value that is not a number
// takes the default of a new window, 80 dB).
float rainfall_range_db(float stored);

// What an image was computed for. The range compares bit for bit.
struct RainfallKey {
  std::uint64_t channel = 0;
  std::uint64_t fft_length = 0;
  float range_db = 0.0f;
  std::uint64_t sample_count = 0;
  std::uint64_t data_version = 0;
  bool operator==(const RainfallKey& other) const;
};

// The key of a curve's image under the present settings.
RainfallKey rainfall_key(const PlotCurve& curve, const Dataset& session, std::size_t fft_length,
                         float range_db);

// RGBA pixels, straight alpha, row by row from the top.
struct RainfallImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// 10 · log10 of the strongest cell (single precision, from 1e-30: an all-zero spectrogram
// gives −300 dB).
float rainfall_top_db(const SpectrogramData& data);

// One pixel column per spectrogram column, in time order; bin k of n/2 on row n/2 − k, so the
// lowest frequency is the bottom row. Each cell is coloured by `heat_color` of its level above
// the floor (top − range), as a share of the range.
RainfallImage rainfall_image(const SpectrogramData& data, float range_db);

// What a worker computes a curve's image from: it owns (or shares) every sample it reads.
// The displayed values, when the curve has them, are shared rather than copied; the raw values
// and the time stamps are copied over the span the uniform series' sample cap uses.
struct RainfallInput {
  std::shared_ptr<const DisplayedValues> shared_values;
  Samples own_values;
  Samples times;
  double rate = 0.0;
  std::size_t fft_length = kRainfallMinFft;
  float range_db = kRainfallMaxDb;
  // Seconds from the first stamp after which the sample cap stops the spectrogram short of
  // the series; none when it covers it all.
  std::optional<double> shown_seconds;
  std::span<const double> values() const;
};
RainfallInput rainfall_input(const PlotCurve& curve, const Dataset& session, std::size_t fft_length,
                             float range_db);

// A curve's input copied over frames, a copy budget each, for the key it was started for and
// from the stamps and values it read.
struct RainfallStaging {
  RainfallKey key;
  SeriesAddress times_from;  // the whole series, checked each call
  SeriesAddress values_from;
  std::span<const double> times;  // what is copied from them, found once
  std::span<const double> values;
  RainfallInput input;
};
// Copies the next share of the curve's input within the budget, starting over when the key or
// the samples read changed since the last call: the input of `rainfall_input` once whole, the
// staging then emptied.
std::optional<RainfallInput> stage_rainfall_input(std::optional<RainfallStaging>& staging,
                                                  const RainfallKey& key, const PlotCurve& curve,
                                                  const Dataset& session, std::size_t fft_length,
                                                  float range_db, CopyBudget& budget);

// A computed image and where its columns stand in session time.
struct RainfallPicture {
  RainfallImage image;
  double sample_rate = 0.0;
  double first_time = 0.0;  // s, the centre of the first column
  double last_time = 0.0;   // s, the centre of the last column
  std::optional<double> shown_seconds;
  std::uint64_t generation = 0;
};

// The spectrogram and its image; an error when the series cannot give one (too short, an
// unknown rate) or the work was stopped.
Result<RainfallPicture> rainfall_compute(const RainfallInput& input, std::stop_token stop = {});

// One curve's image and what it was computed for. The texture is the GUI toolkit's, opaque
// here: its deleter frees it when the last holder drops it. While a new image is computed the
// last one stays on screen.
struct RainfallCache {
  std::shared_ptr<void> texture;
  std::uint64_t channel = 0;
  std::uint64_t fft_length = 0;
  float range_db = 0.0f;  // compared bit for bit
  std::uint64_t sample_count = 0;
  std::uint64_t data_version = 0;
  double sample_rate = 0.0;
  double first_time = 0.0;
  double last_time = 0.0;
  std::optional<double> shown_seconds;  // of the series, when the image stops short of it
  // The key last computed without an image: retried only when the key changes.
  bool failed = false;
  // The key the running job answers, meaningful only while the job is there.
  RainfallKey pending;
  JobSlot<RainfallPicture> job;
  StagedSlot<RainfallStaging> staged;  // the next job's input, until it is whole

  RainfallKey key() const;
  bool job_running() const { return job.job.has_value(); }
  bool busy() const { return job_running() || staged.staging.has_value(); }
};

// What a curve's entry needs this frame.
enum class RainfallStep { Keep, Wait, Compute };
RainfallStep rainfall_step(const RainfallCache& cache, const RainfallKey& present);

// True while any entry has a job running or its input copied (headless tests wait on it).
bool rainfall_jobs_running(const std::vector<RainfallCache>& caches);

// The time axis: the session's first to last stamp when the last is after the first, else
// (0, 1); the linked zoomed period instead when following and it ends after its start.
struct RainfallAxis {
  double t0 = 0.0;
  double t1 = 1.0;
  double span() const;  // t1 − t0, at least 2^−52
};
RainfallAxis rainfall_time_axis(const Dataset& session,
                                std::optional<std::pair<double, double>> linked, bool follow);

// Lane i of `count` in a rectangle whose top and height are given; hidden curves keep theirs.
struct RainfallLane {
  float y0 = 0.0f;
  float y1 = 0.0f;
};
RainfallLane rainfall_lane(float top, float height, std::size_t index, std::size_t count);

// The x of a session time, the cursor's x (the cursor held within the axis), and the time of
// a click at x (held within the rectangle).
float rainfall_time_x(double t, const RainfallAxis& axis, float left, float width);
float rainfall_cursor_x(double cursor, const RainfallAxis& axis, float left, float width);
double rainfall_click_time(float x, const RainfallAxis& axis, float left, float width);

// Half the rate: no decimal from 1 Hz up, two below, then " Hz"; empty for a rate not above 0.
std::string rainfall_top_label(double rate);

// The lane's label: the channel's, followed by the span shown when the cap stops the
// spectrogram short of the whole series.
std::string rainfall_lane_label(const Dataset& session, const PlotCurve& curve,
                                const RainfallCache& cache);

}  // namespace vexo
