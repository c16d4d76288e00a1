/*
 * Works out where each chunk of samples goes and when its rows were taken, before a sample is
 * written. Adding a chunk files it under its FourCC's series and widens that series if needed;
 * finishing walks each series' chunks in the order added, assigns first rows and periods, and
 * sizes the arrays. The chunk times can be written only after that, since they rely on the first
 * row, base and period set there.
 */
#include "kelo-gpmf/series_plan.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "kelo-gpmf/fresh_pages.h"
#include "kelo-mp4/worker_pool.h"

namespace kelo::gpmf {

namespace {

std::uint32_t key_of(const FourCC& f) {
  return kelo::mp4::be32(f.data());
}

double or_nan(const std::optional<double>& v) {
  return v ? *v : kNaN;
}

}  // namespace

StreamCounts stream_counts(const GpmfStream& s, std::size_t rows) {
  return StreamCounts{s.data_fourcc, s.stream_time,  s.gps_fix, s.gps_precision,
                      s.gps_utc,     s.max_elements, rows};
}

bool SeriesPlan::knows(const FourCC& f) const {
  return index_.contains(key_of(f));
}

void SeriesPlan::reserve(std::size_t chunks) {
  reserve_unwritten(chunks_, chunks);
  for (auto& list : chunks_of_) list.reserve(chunks / std::max<std::size_t>(chunks_of_.size(), 1));
}

std::size_t SeriesPlan::add(const StreamCounts& s, const GpmfStream* first, double start_s,
                            double duration_s) {
  // The size is read before the new series is appended, so it is the index that series will get; a
  // known FourCC keeps its old index.
  const auto [it, fresh] = index_.try_emplace(key_of(s.data_fourcc), series_.size());
  if (fresh) {
    GpmfSeries& out = series_.emplace_back();
    if (first != nullptr) {
      out.name = first->name;
      out.units = first->units;
      out.orientation = first->orientation_in;
    }
    out.components = s.max_elements;
    out.fourcc = s.data_fourcc;
    gps_state_.push_back(false);
    chunks_of_.emplace_back();
  } else {
    GpmfSeries& out = series_[it->second];
    out.components = std::max(out.components, s.max_elements);
  }
  const std::size_t k = it->second;
  // Once one chunk carries GPS state the whole series gets the array, and chunks without it write
  // NaN there.
  gps_state_[k] = gps_state_[k] || s.gps_fix || s.gps_precision || s.gps_utc;
  ChunkPlan c;
  c.series = k;
  c.rows = s.rows;
  c.stmp = s.stream_time;
  c.start_s = start_s;
  c.duration_s = duration_s;
  // The precision is stored in hundredths: 250 becomes a dop of 2.5.
  c.gps = GpsQuality{or_nan(s.gps_fix), s.gps_precision ? *s.gps_precision / 100.0 : kNaN,
                     or_nan(s.gps_utc)};
  chunks_of_[k].push_back(chunks_.size());
  chunks_.push_back(c);
  return chunks_.size() - 1;
}

// Moves the series out, so it is called once, after the last add. The chunks stay in the plan for
// the caller to write from.
std::optional<kelo::mp4::TaskFailure> SeriesPlan::finish(std::vector<GpmfSeries>& out) {
  struct Sizing {
    GpmfSeries* series;
    std::size_t rows;
  };
  std::vector<Sizing> sizing;
  for (std::size_t k = 0; k < series_.size(); ++k) {
    GpmfSeries& s = series_[k];
    const std::vector<std::size_t>& list = chunks_of_[k];
    // One chunk without a stamp, even an empty one, puts the whole series on payload start times,
    // so that two clocks are never mixed within a series.
    s.stmp_timed = std::all_of(list.begin(), list.end(),
                               [&](std::size_t j) { return chunks_[j].stmp.has_value(); });
    const auto base_of = [&](const ChunkPlan& c) {
      return s.stmp_timed ? static_cast<double>(*c.stmp) * 1e-6 : c.start_s;
    };
    std::size_t row = 0;
    double period = 0.0;
    for (std::size_t j = 0; j < list.size(); ++j) {
      ChunkPlan& c = chunks_[list[j]];
      c.first_row = row;
      const std::size_t n = c.rows;
      if (n == 0) continue;
      c.base = base_of(c);
      std::size_t next = j + 1;
      while (next < list.size() && chunks_[list[next]].rows == 0) ++next;
      const double gap = next < list.size() ? base_of(chunks_[list[next]]) - c.base : 0.0;
      // The next non-empty chunk sets the spacing: 200 rows at 10 s followed by a chunk at 11 s
      // are 0.005 s apart. The last chunk, or one whose successor does not start later, takes the
      // previous period, failing that its own duration over its rows, and failing that 0.
      if (next < list.size() && gap > 0) {
        period = gap / static_cast<double>(n);
      } else if (period > 0) {
        // keeps the previous chunk's period
      } else if (c.duration_s > 0) {
        period = c.duration_s / static_cast<double>(n);
      } else {
        period = 0.0;
      }
      c.period = period;
      row += n;
    }
    sizing.push_back({&s, row});
  }
  const auto has_gps = [&](const GpmfSeries& s) {
    // Finds the index from the address, so it works only on elements of series_ and only before
    // they are moved out.
    return gps_state_[static_cast<std::size_t>(&s - series_.data())];
  };
  std::size_t room = 0;
  for (const Sizing& z : sizing) {
    // Each array is rounded up on its own, as the padding for alignment falls between arrays: 10
    // doubles are 80 bytes and count as 128.
    room += block_room(z.rows * sizeof(double)) +
            block_room(z.rows * z.series->components * sizeof(double)) +
            (has_gps(*z.series) ? block_room(z.rows * sizeof(GpsQuality)) : 0);
  }
  try {
    if (auto block = prepared_block(room)) {
      for (const Sizing& z : sizing) {
        GpmfSeries& s = *z.series;
        s.times = array_in<double>(block);
        s.times.resize(z.rows);
        s.values = array_in<double>(block);
        s.values.resize(z.rows * s.components);
        if (has_gps(s)) {
          s.gps_quality = array_in<GpsQuality>(block);
          s.gps_quality.resize(z.rows);
        }
      }
      out = std::move(series_);
      return std::nullopt;
    }
  } catch (const std::bad_alloc&) {
    return kelo::mp4::TaskFailure{"out of memory"};
  }
  // Each array's first touch on a thread of its own: the large ones cost the most.
  const std::size_t arrays = sizing.size() * 3;
  // Task i sizes one array of series i / 3: task 7 is the values of series 2. No two tasks touch
  // the same array.
  const auto size_one = [&](std::size_t i) {
    const Sizing& z = sizing[i / 3];
    GpmfSeries& s = *z.series;
    switch (i % 3) {
      case 0:
        size_fresh(s.times, z.rows);
        break;
      case 1:
        size_fresh(s.values, z.rows * s.components);
        break;
      default:
        if (has_gps(s)) size_fresh(s.gps_quality, z.rows);
        break;
    }
  };
  if (auto failed = kelo::mp4::parallel_for(arrays, size_one)) return failed;
  // Reached only when all sizing succeeded, so a failure leaves out as it was.
  out = std::move(series_);
  return std::nullopt;
}

// Touches only the chunk's own rows, so different chunks can be written at the same time. With
// base 10 and period 0.005, row 3 gets 10.015.
void write_chunk_times(const ChunkPlan& c, GpmfSeries& s) {
  double* times = s.times.data() + c.first_row;
  for (std::size_t i = 0; i < c.rows; ++i) times[i] = c.base + static_cast<double>(i) * c.period;
  if (s.gps_quality.empty()) return;
  // GPSU stamps the payload; later samples of it are later by their offset.
  GpsQuality* gps = s.gps_quality.data() + c.first_row;
  // A NaN utc stays NaN through the addition, so a payload without the stamp needs no case of its
  // own.
  for (std::size_t i = 0; i < c.rows; ++i)
    gps[i] = {c.gps.fix, c.gps.dop, c.gps.utc + (times[i] - c.base)};
}

}  // namespace kelo::gpmf
