/*
 * Joins decoded payloads into one series per FourCC and answers lookups on the result. Building
 * goes over the streams twice: a SeriesPlan first takes their row counts, then, with the arrays
 * sized, the samples are copied to the rows it assigned. The other functions stamp DISP blobs with
 * times, find the one current at a time, and turn a GPS series into fixes.
 */
#include "kelo-gpmf/series.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "kelo-gpmf/lib.h"
#include "kelo-gpmf/series_plan.h"

namespace kelo::gpmf {

std::vector<GpmfSeries> build_gpmf_series(const std::vector<GpmfPayload>& payloads) {
  SeriesPlan plan;
  std::vector<const SampleRows*> rows_of;
  for (const GpmfPayload& p : payloads) {
    for (const GpmfStream& s : p.device.streams) {
      plan.add(stream_counts(s, s.samples.size()), &s, p.start_s, p.duration_s);
      // Stays in step with the plan's chunks: entry j here belongs to chunk j there, which is how
      // the second pass pairs them.
      rows_of.push_back(&s.samples);
    }
  }
  std::vector<GpmfSeries> out;
  if (plan.finish(out)) throw std::bad_alloc();
  for (std::size_t j = 0; j < rows_of.size(); ++j) {
    const ChunkPlan& c = plan.chunks()[j];
    GpmfSeries& s = out[c.series];
    write_chunk_times(c, s);
    for (std::size_t i = 0; i < c.rows; ++i) {
      const std::span<const double> v = (*rows_of[j])[i];
      double* row = chunk_row(c, s, i);
      const std::size_t have = std::min<std::size_t>(v.size(), s.components);
      std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(have), row);
      // The array comes unwritten, so the tail must be filled: a sample of 3 values in a series of
      // 5 components gets 2 NaNs.
      std::fill(row + have, row + s.components, kNaN);
    }
  }
  return out;
}

void collect_disp_entries(const KlvRecord& devc, double start_s, double duration_s,
                          std::vector<TimedEntry>& out) {
  if (devc.type_char != 0) return;
  KlvCursor c{devc.payload};
  while (auto child = next_klv_record(c)) {
    if (child->type_char != 0) continue;
    auto blobs = decompress_disp_records(KlvCursor{child->payload});
    const std::size_t n = blobs.size();
    for (std::size_t o = 0; o < n; ++o) {
      // Spreads a record's blobs evenly over the payload: 4 blobs in 1 s from 10 s on get 10,
      // 10.25, 10.5 and 10.75.
      out.push_back({std::move(blobs[o]),
                     start_s + static_cast<double>(o) * (duration_s / static_cast<double>(n))});
    }
  }
}

const GpmfSeries* find_gpmf_stream(const GpmfTelemetry& t, const FourCC& f) {
  for (const GpmfSeries& s : t.series) {
    if (s.fourcc == f) return &s;
  }
  return nullptr;
}

// Needs entries sorted by time, as the search is binary. With times 0, 1 and 2, t = 1.5 gives p =
// 2 and so the entry at 1. The result points into entries.
const std::vector<std::uint8_t>* timed_entry_at(const std::vector<TimedEntry>& entries, double t) {
  if (entries.empty()) return nullptr;
  // Entries at or before t; a NaN compares with nothing and counts as before them all.
  const auto it = std::partition_point(entries.begin(), entries.end(),
                                       [t](const TimedEntry& e) { return e.time_s <= t; });
  const std::size_t p = static_cast<std::size_t>(it - entries.begin());
  return &entries[p > 0 ? p - 1 : 0].data;
}

std::vector<GpsFix> gps_fixes_from_series(const GpmfSeries& s) {
  std::vector<GpsFix> out;
  const std::uint64_t n = s.components;
  if (n < 5) return out;
  const bool gps9 = s.fourcc == fourcc("GPS9");
  out.reserve(s.times.size());
  for (std::size_t j = 0; j < s.times.size(); ++j) {
    if (j >= s.values.size() / n) break;  // the values would run past the end
    const double* v = s.values.data() + j * n;
    GpsFix f;
    f.time = s.times[j];
    f.lat = v[0], f.lon = v[1], f.alt = v[2], f.speed_2d = v[3], f.speed_3d = v[4];
    const auto fix_type = [](double x) -> std::uint8_t {
      // Negated so that NaN gives 0 too; the cap below comes before the cast because converting an
      // out-of-range double is undefined.
      if (!(x > 0)) return 0;
      return static_cast<std::uint8_t>(std::min(x, 255.0));
    };
    if (gps9) {
      if (n >= 7) f.utc = v[5] * 86400.0 + 946684800.0 + v[6];
      f.dop = n >= 8 ? v[7] : 0.0;
      f.fix = n >= 9 ? fix_type(v[8]) : 0;
    } else if (j < s.gps_quality.size()) {
      const GpsQuality& q = s.gps_quality[j];
      f.fix = fix_type(q.fix);
      f.dop = std::isfinite(q.dop) ? q.dop : 0.0;
      if (std::isfinite(q.utc)) f.utc = q.utc;
    }
    out.push_back(f);
  }
  return out;
}

// An empty list means the stream was there but gave no fixes; nullopt means neither stream exists.
std::optional<std::vector<GpsFix>> gpmf_gps_fixes(const GpmfTelemetry& t) {
  if (const GpmfSeries* s = find_gpmf_stream(t, fourcc("GPS9"))) return gps_fixes_from_series(*s);
  if (const GpmfSeries* s = find_gpmf_stream(t, fourcc("GPS5"))) return gps_fixes_from_series(*s);
  return std::nullopt;
}

}  // namespace kelo::gpmf
