/*
 * Keeps the last 160 column spectra of a sound in a cache and turns them into a tracked frequency
 * per column and an RGBA image. rainfall_frame runs the chain: it derives the column step and the
 * cursor's column, brings the cache up to date, then builds the track, the span of bins, its edges
 * and the pixels from that cache. The update has to come first, because the track and the image
 * merely look columns up and treat a missing one as blank. The dots and labels are worked out
 * separately from the track, the edges and the depth.
 */
#include "engine_speed_model/sound_rainfall_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/heat_color.h"
#include "engine_speed_model/sound_spectrum_model.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

// Distance from the oldest column to the newest: 160 columns span 159 steps.
constexpr std::int64_t kNewestColumnOffset = kRainfallColumns - 1;

// The newest column, kept far enough from the type's bottom that the oldest one exists.
std::int64_t newest_column(std::int64_t current) {
  // Callers subtract the offset from this result, which would overflow for a column near the
  // type's minimum.
  return std::max(current, std::numeric_limits<std::int64_t>::min() + kNewestColumnOffset);
}

// NaN and negatives give 0. The largest size_t rounds up to 2^64 as a double, so the ≥ test
// catches each value whose cast would be undefined.
std::size_t bin_index(double x) {
  if (!(x > 0.0)) return 0;
  constexpr double kLargest = static_cast<double>(std::numeric_limits<std::size_t>::max());
  return x >= kLargest ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(x);
}

// The texture takes straight alpha; the heat ramp gives premultiplied colours.
std::uint8_t straight(std::uint8_t v, std::uint8_t a) {
  if (a == 0) return 0;
  // Adding a / 2 rounds to nearest: v = 64 at a = 128 gives (16320 + 64) / 128 = 128. The cap
  // below covers a colour larger than its alpha.
  const unsigned x = (static_cast<unsigned>(v) * 255u + a / 2u) / a;
  return static_cast<std::uint8_t>(std::min(x, 255u));
}

}  // namespace

double rainfall_column_step(double depth_s) {
  const double step = depth_s / kRainfallColumns;
  // 80 s of depth gives 0.5 s per column; 0.08 s would give 0.0005 and is raised to 0.001. A NaN
  // depth fails the comparison and also ends at 0.001.
  return step >= 0.001 ? step : 0.001;
}

std::int64_t rainfall_current_column(double cursor_s, double step_s) {
  // floor rather than truncation keeps columns equally wide across zero: −0.2 s at a step of 0.5 s
  // falls in column −1.
  const double column = std::floor(cursor_s / step_s);
  if (std::isnan(column)) return 0;
  // 2^63 itself does not fit the type, hence ≥ here, while −2^63 does fit, hence the strict <
  // below.
  constexpr double kTop = 9223372036854775808.0;  // 2^63
  if (column >= kTop) return std::numeric_limits<std::int64_t>::max();
  if (column < -kTop) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(column);
}

std::size_t update_rainfall_cache(SoundRainfallCache& cache, const SoundRainfallKey& key,
                                  std::int64_t current, const ColumnSpectrum& spectrum) {
  // A column number stands for the time i × step of one sound and one transform length, so spectra
  // kept under another key would be wrong here.
  if (cache.key != key) {
    cache.columns.clear();
    cache.key = key;
  }
  const std::int64_t newest = newest_column(current);
  const std::int64_t oldest = newest - kNewestColumnOffset;
  // Both sides are trimmed because the cursor can move backwards as well as forwards.
  cache.columns.erase(cache.columns.begin(), cache.columns.lower_bound(oldest));
  cache.columns.erase(cache.columns.upper_bound(newest), cache.columns.end());
  std::size_t computed = 0;
  // The test sits at the end of the body because newest may be the type's maximum, where one more
  // ++i would overflow.
  for (std::int64_t i = oldest;; ++i) {
    if (!cache.columns.contains(i)) {
      // A time without a spectrum is stored as an empty one, so it counts as present and is not
      // asked for again on the next frame.
      cache.columns.emplace(i,
                            spectrum(static_cast<double>(i) * key.step_s).value_or(DbSpectrum{}));
      ++computed;
    }
    if (i == newest) break;
  }
  return computed;
}

std::vector<double> rainfall_track(const SoundRainfallCache& cache, std::int64_t current,
                                   const FrequencyGrid& grid, double bin_width_hz,
                                   double max_jump) {
  const std::int64_t newest = newest_column(current);
  std::vector<std::optional<std::vector<float>>> combs(kRainfallColumns);
  for (int k = 0; k < kRainfallColumns; ++k) {
    // Combs go to the tracker oldest first: k = 0 is newest − 159 and k = 159 is the newest. The
    // result is reversed at the end for display.
    const auto it = cache.columns.find(newest - kNewestColumnOffset + k);
    if (it != cache.columns.end() && !it->second.empty()) {
      combs[k] = harmonic_comb(it->second, bin_width_hz, grid);
    }
  }
  std::vector<double> track = track_fundamental(combs, grid, max_jump);
  track.resize(kRainfallColumns, std::numeric_limits<double>::quiet_NaN());
  std::reverse(track.begin(), track.end());
  return track;
}

RainfallSpan rainfall_span(std::uint64_t nfft, double bin_width_hz, double low_hz, double high_hz) {
  const std::uint64_t length = nfft / 2;
  // Too short a transform has no spectra: the image stays the bare ground.
  if (length < 2) return {};
  const std::size_t low_bin =
      std::max<std::size_t>(bin_index(std::floor(low_hz / bin_width_hz)), 1);
  // Element k holds bin k + 1, so bin 1 is index 0. The cap at length − 2 leaves room for two
  // elements.
  const std::size_t lo = std::min<std::size_t>(length - 2, low_bin - 1);
  const std::size_t high_bin = bin_index(std::ceil(high_hz / bin_width_hz));
  // With 10 Hz bins and a band of 25 to 98 Hz, low_bin is 2, lo is 1 and high_bin is 10, so the
  // width is 9: elements 1 to 9, bins 2 to 10, 20 to 100 Hz. The comparison keeps the unsigned
  // subtraction from wrapping.
  std::size_t width = high_bin > lo ? high_bin - lo : 0;
  width = std::min<std::size_t>(std::max<std::size_t>(width, 2), length - lo);
  return {lo, width};
}

SoundRainfallImage sound_rainfall_image(const SoundRainfallCache& cache, std::int64_t current,
                                        const RainfallSpan& span, float range_db) {
  SoundRainfallImage image;
  image.width = static_cast<int>(span.width);
  image.height = kRainfallColumns;
  const std::size_t row_bytes = span.width * 4;
  image.pixels.resize(row_bytes * kRainfallColumns);
  // The ground is laid everywhere first, so rows without a spectrum and bins past a spectrum's end
  // keep it.
  for (std::size_t p = 0; p < image.pixels.size(); p += 4) {
    std::copy(kRainfallGround.begin(), kRainfallGround.end(), image.pixels.begin() + p);
  }
  const float range = range_db >= 1.0f ? range_db : 1.0f;
  const std::int64_t newest = newest_column(current);
  for (int c = 0; c < kRainfallColumns; ++c) {
    const auto it = cache.columns.find(newest - c);
    // This also protects the unsigned subtraction below, and skips the empty spectra stored for
    // times without sound.
    if (it == cache.columns.end() || it->second.size() <= span.lo) continue;
    const DbSpectrum& spectrum = it->second;
    const std::size_t n = std::min(spectrum.size() - span.lo, span.width);
    std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(c) * row_bytes;
    for (std::size_t j = 0; j < n; ++j) {
      // Maps −range dB to 0 and 0 dB to 1: with a range of 60, −15 dB gives 0.75.
      const PremulRgba h = heat_color((spectrum[span.lo + j] + range) / range);
      std::uint8_t* px = row + j * 4;
      px[0] = straight(h.r, h.a);
      px[1] = straight(h.g, h.a);
      px[2] = straight(h.b, h.a);
      px[3] = h.a;
    }
  }
  return image;
}

RainfallEdges rainfall_edges(const RainfallSpan& span, double bin_width_hz) {
  // A bin is drawn half a bin width to each side of its centre. For lo = 1 and width = 9 at 10 Hz,
  // the edges are 15 and 105 Hz.
  return {(static_cast<double>(span.lo) + 0.5) * bin_width_hz,
          (static_cast<double>(span.lo + span.width) + 0.5) * bin_width_hz};
}

std::vector<RainfallDot> rainfall_dots(const std::vector<double>& track_newest_first,
                                       const RainfallEdges& edges) {
  std::vector<RainfallDot> dots;
  const double span = edges.high_hz - edges.low_hz;
  if (!(span > 0.0) || !std::isfinite(span)) return dots;
  const int n =
      static_cast<int>(std::min<std::size_t>(track_newest_first.size(), kRainfallColumns));
  for (int c = 0; c < n; ++c) {
    const double f = track_newest_first[c];
    // Columns left out here keep their place, since each dot carries its own column number.
    if (std::isfinite(f) && f >= edges.low_hz && f <= edges.high_hz) {
      dots.push_back({(f - edges.low_hz) / span, c});
    }
  }
  return dots;
}

float rainfall_dot_radius(float image_height) {
  // Half a row's height, held between 1.5 and 3: a height of 640 gives rows of 4 and a radius of
  // 2.
  return std::min(3.0f, std::max(1.5f, 0.5f * image_height / kRainfallColumns));
}

std::array<std::string, 5> rainfall_frequency_labels(const RainfallEdges& edges) {
  std::array<std::string, 5> labels;
  for (int i = 0; i < 5; ++i) {
    const double v = edges.low_hz + i * (edges.high_hz - edges.low_hz) / 4.0;
    if (v >= 1.0) {
      labels[i] = fmt::format("{:.0f} Hz", v);
    } else if (v > 0.0) {
      labels[i] = fmt::format("{:.2f} Hz", v);
    }
  }
  return labels;
}

std::array<std::string, 3> rainfall_time_labels(double depth_s) {
  return {translate("maint.", "now"), fmt::format("\u2212{:.0f} s", depth_s / 2.0),
          fmt::format("\u2212{:.0f} s", depth_s)};
}

RainfallFrame rainfall_frame(SoundRainfallCache& cache, const AudioPcm& pcm,
                             const AnalyseurConfig& config, double cursor_s,
                             const ColumnSpectrum& spectrum) {
  RainfallFrame frame;
  const double step = rainfall_column_step(config.duree_s);
  const std::int64_t current = rainfall_current_column(cursor_s, step);
  // The search band is not part of the key, so changing it reuses the spectra and just rebuilds
  // the track and the image.
  frame.computed = update_rainfall_cache(cache, SoundRainfallKey{config.nfft, step, pcm.path},
                                         current, spectrum);
  const double bin_width = spectrum_bin_width(pcm.rate, config.nfft);
  frame.track = rainfall_track(cache, current, frequency_grid(config.pics_min, config.pics_max),
                               bin_width, config.saut_max_pct / 100.0);
  frame.span = rainfall_span(config.nfft, bin_width, config.pics_min, config.pics_max);
  frame.edges = rainfall_edges(frame.span, bin_width);
  frame.image = sound_rainfall_image(cache, current, frame.span, config.plage_db);
  return frame;
}

RainfallFrame rainfall_frame(SoundRainfallCache& cache, const AudioPcm& pcm,
                             const AnalyseurConfig& config, double cursor_s) {
  // The sound is captured by reference, which is enough because the spectra are computed before
  // this call returns.
  return rainfall_frame(cache, pcm, config, cursor_s, [&pcm, nfft = config.nfft](double t) {
    return sound_spectrum_db(pcm, t, nfft);
  });
}

}  // namespace vexo
