#include "kelo-gpmf/series.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "kelo-gpmf/lib.h"

namespace kelo::gpmf {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint32_t key_of(const FourCC& f) {
  return kelo::mp4::be32(f.data());
}

struct Description {
  std::string name;
  std::vector<std::string> units;
  std::optional<std::string> orientation;
  std::uint64_t components = 0;
  bool has_gps_state = false;
};

struct Chunk {
  std::optional<std::uint64_t> stmp;
  const SampleRows* samples;
  double start_s;
  double duration_s;
  GpsQuality gps;
};

double or_nan(const std::optional<double>& v) {
  return v ? *v : kNaN;
}

}  // namespace

std::vector<GpmfSeries> build_gpmf_series(const std::vector<GpmfPayload>& payloads) {
  std::vector<FourCC> order;
  std::unordered_map<std::uint32_t, Description> descriptions;
  std::unordered_map<std::uint32_t, std::vector<Chunk>> chunks;
  for (const GpmfPayload& p : payloads) {
    for (const GpmfStream& s : p.device.streams) {
      const std::uint32_t k = key_of(s.data_fourcc);
      auto [it, fresh] = descriptions.try_emplace(k);
      Description& d = it->second;
      if (fresh) {
        order.push_back(s.data_fourcc);
        d.name = s.name;
        d.units = s.units;
        d.orientation = s.orientation_in;
        d.components = s.max_elements;
      } else {
        d.components = std::max(d.components, s.max_elements);
      }
      const GpsQuality gps{or_nan(s.gps_fix), s.gps_precision ? *s.gps_precision / 100.0 : kNaN,
                           or_nan(s.gps_utc)};
      d.has_gps_state = d.has_gps_state || s.gps_fix || s.gps_precision || s.gps_utc;
      chunks[k].push_back(Chunk{s.stream_time, &s.samples, p.start_s, p.duration_s, gps});
    }
  }

  std::vector<GpmfSeries> out;
  out.reserve(order.size());
  for (const FourCC& f : order) {
    const std::uint32_t k = key_of(f);
    const Description& d = descriptions[k];
    const std::vector<Chunk>& list = chunks[k];
    GpmfSeries s;
    s.name = d.name;
    s.units = d.units;
    s.orientation = d.orientation;
    s.components = d.components;
    s.fourcc = f;
    s.stmp_timed =
        std::all_of(list.begin(), list.end(), [](const Chunk& c) { return c.stmp.has_value(); });
    std::uint64_t total = 0;
    for (const Chunk& c : list) total += c.samples->size();
    // Sized once and written in place: this loop touches every sample of the recording.
    s.times.resize(total);
    s.values.resize(total * d.components);
    std::size_t row = 0;
    if (d.has_gps_state) s.gps_quality.reserve(total);
    const auto base_of = [&](const Chunk& c) {
      return s.stmp_timed ? static_cast<double>(*c.stmp) * 1e-6 : c.start_s;
    };
    double period = 0.0;
    for (std::size_t j = 0; j < list.size(); ++j) {
      const Chunk& c = list[j];
      const std::size_t n = c.samples->size();
      if (n == 0) continue;
      const double base = base_of(c);
      std::size_t next = j + 1;
      while (next < list.size() && list[next].samples->empty()) ++next;
      const double gap = next < list.size() ? base_of(list[next]) - base : 0.0;
      if (next < list.size() && gap > 0) {
        period = gap / static_cast<double>(n);
      } else if (period > 0) {
        // keeps the previous chunk's period
      } else if (c.duration_s > 0) {
        period = c.duration_s / static_cast<double>(n);
      } else {
        period = 0.0;
      }
      for (std::size_t i = 0; i < n; ++i, ++row) {
        const double t = base + static_cast<double>(i) * period;
        s.times[row] = t;
        const std::span<const double> v = (*c.samples)[i];
        double* out_values = s.values.data() + row * d.components;
        const std::size_t have = std::min<std::size_t>(v.size(), d.components);
        std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(have), out_values);
        std::fill(out_values + have, out_values + d.components, kNaN);
        if (d.has_gps_state) {
          // GPSU stamps the payload; later samples of it are later by their offset.
          s.gps_quality.push_back({c.gps.fix, c.gps.dop, c.gps.utc + (t - base)});
        }
      }
    }
    out.push_back(std::move(s));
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

std::optional<std::vector<GpsFix>> gpmf_gps_fixes(const GpmfTelemetry& t) {
  if (const GpmfSeries* s = find_gpmf_stream(t, fourcc("GPS9"))) return gps_fixes_from_series(*s);
  if (const GpmfSeries* s = find_gpmf_stream(t, fourcc("GPS5"))) return gps_fixes_from_series(*s);
  return std::nullopt;
}

}  // namespace kelo::gpmf
