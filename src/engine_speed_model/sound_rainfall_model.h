#pragma once
// What the estimator window's Rainfall view shows, without drawing it: the 160 spectra before
// the cursor, kept between frames so that a moving cursor computes only the columns it
// uncovers, the fundamental tracked through them, and the image with its labels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio_pcm/audio_pcm.h"
#include "data/engine_speed_config.h"
#include "engine_speed_model/engine_frequencies.h"
#include "engine_speed_model/engine_speed_analyser.h"

namespace vexo {

inline constexpr int kRainfallColumns = 160;

// Seconds between two columns: the depth over the columns, at least a millisecond.
double rainfall_column_step(double depth_s);
// The column holding the cursor: ⌊t ÷ step⌋, saturating, NaN giving 0.
std::int64_t rainfall_current_column(double cursor_s, double step_s);

// The spectrum of a column's time, absent where it has none.
using ColumnSpectrum = std::function<std::optional<DbSpectrum>(double t_s)>;

// Empties the cache when its key changed, drops the columns out of view and computes the
// missing ones of the 160 ending at `current`; returns how many were computed.
std::size_t update_rainfall_cache(SoundRainfallCache& cache, const SoundRainfallKey& key,
                                  std::int64_t current, const ColumnSpectrum& spectrum);

// The tracked frequency of each display column, newest first (NaN where it has none).
std::vector<double> rainfall_track(const SoundRainfallCache& cache, std::int64_t current,
                                   const FrequencyGrid& grid, double bin_width_hz, double max_jump);

// The spectrum indices the image shows: lo to lo + width − 1, starting at the bin at or
// below the band's low end (never DC) and at least two wide.
struct RainfallSpan {
  std::size_t lo = 0;
  std::size_t width = 2;
  bool operator==(const RainfallSpan&) const = default;
};
RainfallSpan rainfall_span(std::uint64_t nfft, double bin_width_hz, double low_hz, double high_hz);

struct SoundRainfallImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA, straight alpha, the newest column on the top row
};
inline constexpr std::array<std::uint8_t, 4> kRainfallGround{16, 19, 25, 255};

// Levels from −range dB (and below) to 0 dB on the heat ramp over the ground colour.
SoundRainfallImage sound_rainfall_image(const SoundRainfallCache& cache, std::int64_t current,
                                        const RainfallSpan& span, float range_db);

// The frequencies at the image's left and right edges.
struct RainfallEdges {
  double low_hz = 0.0;
  double high_hz = 0.0;
};
RainfallEdges rainfall_edges(const RainfallSpan& span, double bin_width_hz);

// A tracked frequency inside the image: its share of the width and its display column.
struct RainfallDot {
  double x = 0.0;  // 0 at the left edge, 1 at the right one
  int column = 0;
};
std::vector<RainfallDot> rainfall_dots(const std::vector<double>& track_newest_first,
                                       const RainfallEdges& edges);
float rainfall_dot_radius(float image_height);

// The five frequencies under the image, left to right (empty where not positive), and the
// three times beside it, top to bottom.
std::array<std::string, 5> rainfall_frequency_labels(const RainfallEdges& edges);
std::array<std::string, 3> rainfall_time_labels(double depth_s);

// A frame's whole model of the view.
struct RainfallFrame {
  RainfallSpan span;
  RainfallEdges edges;
  std::vector<double> track;  // newest first
  SoundRainfallImage image;
  std::size_t computed = 0;  // spectra computed this frame
};
RainfallFrame rainfall_frame(SoundRainfallCache& cache, const AudioPcm& pcm,
                             const AnalyseurConfig& config, double cursor_s,
                             const ColumnSpectrum& spectrum);
// The same with the sound's own spectra.
RainfallFrame rainfall_frame(SoundRainfallCache& cache, const AudioPcm& pcm,
                             const AnalyseurConfig& config, double cursor_s);

}  // namespace vexo
