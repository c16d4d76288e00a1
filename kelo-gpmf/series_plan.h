#pragma once
// The series laid out before their samples are written: streams are added chunk by chunk in
// payload order, with their sample counts only; `finish` then sizes every series once and
// gives each chunk its first row and its times, so that the chunks can be written in any
// order, side by side, straight into the series.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "kelo-gpmf/series.h"
#include "kelo-mp4/worker_pool.h"

namespace kelo::gpmf {

// What the layout needs of one stream of one payload.
struct StreamCounts {
  FourCC data_fourcc{};
  std::optional<std::uint64_t> stream_time;
  std::optional<double> gps_fix;
  std::optional<double> gps_precision;
  std::optional<double> gps_utc;
  std::uint64_t max_elements = 0;
  std::size_t rows = 0;
};

StreamCounts stream_counts(const GpmfStream& s, std::size_t rows);

struct ChunkPlan {
  std::size_t series = 0;
  std::size_t rows = 0;
  std::size_t first_row = 0;
  std::optional<std::uint64_t> stmp;
  double start_s = 0.0;
  double duration_s = 0.0;
  GpsQuality gps{};
  double base = 0.0;    // time of its first sample
  double period = 0.0;  // between its samples
};

class SeriesPlan {
 public:
  // Whether a stream of this FourCC was added already: the first one names the series.
  bool knows(const FourCC& f) const;
  // Room for `chunks` chunks in all, so that a long track's plan is not copied as it grows.
  void reserve(std::size_t chunks);
  // A chunk, in payload order; `first` (name, units, orientation) is read only when the
  // FourCC is new. Returns the chunk's index.
  std::size_t add(const StreamCounts& counts, const GpmfStream* first, double start_s,
                  double duration_s);
  // The series in order of first appearance with their times, values and GPS states sized
  // (the values to be written), and every chunk placed and timed; the failure of a sizing
  // that ran out of memory. A long track's arrays share one block (see PageBlock).
  std::optional<kelo::mp4::TaskFailure> finish(std::vector<GpmfSeries>& out);
  const UnwrittenArray<ChunkPlan>& chunks() const { return chunks_; }

 private:
  std::unordered_map<std::uint32_t, std::size_t> index_;
  std::vector<GpmfSeries> series_;
  std::vector<bool> gps_state_;
  std::vector<std::vector<std::size_t>> chunks_of_;
  UnwrittenArray<ChunkPlan> chunks_;
};

// The chunk's times, and its GPS states where the series has them.
void write_chunk_times(const ChunkPlan& c, GpmfSeries& s);
// Where row `row` of the chunk goes: `components` values, those a shorter sample lacks to be
// NaN.
inline double* chunk_row(const ChunkPlan& c, GpmfSeries& s, std::size_t row) {
  return s.values.data() + (c.first_row + row) * s.components;
}

}  // namespace kelo::gpmf
