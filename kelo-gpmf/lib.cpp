#include "kelo-gpmf/lib.h"

#include <algorithm>
#include <limits>

#include "kelo-gpmf/fresh_pages.h"
#include "kelo-gpmf/series_plan.h"
#include "kelo-mp4/worker_pool.h"

namespace kelo::gpmf {

namespace mp4 = kelo::mp4;

std::string gpmf_error_text(const GpmfError& e) {
  if (std::holds_alternative<NoTelemetryTrack>(e))
    return "no GPMF telemetry track ('gpmd') in this file";
  return mp4::mp4_error_text(std::get<mp4::Mp4Error>(e));
}

std::variant<GpmfTelemetry, GpmfError> load_gpmf_telemetry_file(const std::filesystem::path& path) {
  auto reader = mp4::FileReader::open(path, 8192);
  if (auto* e = std::get_if<mp4::IoError>(&reader)) return mp4::Mp4Error{mp4::err::Io{e->text}};
  auto info = mp4::probe_mp4_file(std::move(std::get<mp4::FileReader>(reader)));
  if (auto* e = std::get_if<mp4::Mp4Error>(&info)) return *e;
  return extract_gpmf_telemetry(std::move(std::get<mp4::Mp4Info>(info)));
}

void decode_gpmf_sample(Bytes sample, double start_s, double duration_s,
                        std::vector<GpmfPayload>& payloads, std::vector<TimedEntry>& timed_entries,
                        std::string& device_name) {
  for (std::uint64_t off : find_devc_offsets(sample)) {
    KlvCursor c{sample.subspan(off)};
    auto record = next_klv_record(c);
    if (!record) continue;
    auto device = parse_gpmf_device(*record);
    if (!device) continue;
    if (device_name.empty()) device_name = device->name;
    collect_disp_entries(*record, start_s, duration_s, timed_entries);
    payloads.push_back(GpmfPayload{std::move(*device), start_s, duration_s});
  }
}

namespace {

// Samples read together: bounded in bytes (one larger sample alone), so the track's bytes
// are never all held at once, and small enough that the buffer's fresh pages cost little;
// reading a batch again from the system's cache costs less than touching new memory.
constexpr std::uint64_t kBatchBytes = 4u << 20;

struct Batch {
  std::size_t first = 0, last = 0;  // samples [first, last)
  std::uint64_t bytes = 0;
};

// What the first pass finds in one sample: its devices' first name, their count, their DISP
// blobs, and each kept stream's counts with its record (read again for a series' name).
struct FoundStream {
  StreamCounts counts;
  KlvRecord strm;
};
struct SampleFound {
  std::string name;
  std::size_t devices = 0;
  std::vector<TimedEntry> entries;
  std::vector<FoundStream> streams;
};

mp4::Mp4Error io_error(std::string text) {
  return mp4::Mp4Error{mp4::err::Io{std::move(text)}};
}

// Calls on_stream(strm, layout) for each stream of each device of the sample, in order, as
// decode_gpmf_sample keeps them; on_device(devc, name record) first for each device.
template <class OnDevice, class OnStream>
void walk_sample(Bytes sample, OnDevice&& on_device, OnStream&& on_stream) {
  StreamLayout layout;
  for (std::uint64_t off : find_devc_offsets(sample)) {
    KlvCursor c{sample.subspan(off)};
    const auto devc = next_klv_record(c);
    if (!devc) continue;
    const auto name = gpmf_device_name_record(*devc);
    if (!name) continue;
    on_device(*devc, *name);
    for (KlvCursor d{devc->payload}; auto r = next_klv_record(d);) {
      if (r->fourcc != fourcc("STRM")) continue;
      if (read_stream_layout(*r, layout)) on_stream(*r, layout);
    }
  }
}

}  // namespace

std::variant<GpmfTelemetry, GpmfError> extract_gpmf_telemetry(mp4::Mp4Info info) {
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < info.tracks.size() && !chosen; ++i) {
    const mp4::Mp4Track& t = info.tracks[i];
    if (t.codec == mp4::fourcc("gpmd") || std::holds_alternative<mp4::HandlerMetadata>(t.handler))
      chosen = i;
  }
  if (!chosen) return NoTelemetryTrack{};
  const mp4::Mp4Track& track = info.tracks[*chosen];
  GpmfTelemetry out;
  out.duration_s = track.timescale == 0
                       ? 0.0
                       : static_cast<double>(track.duration) / static_cast<double>(track.timescale);
  const double scale = track.timescale == 0 ? 1.0 : static_cast<double>(track.timescale);
  if (info.user_data.gpmf) out.device_info = read_gopro_device_metadata(*info.user_data.gpmf);

  // Every sample is checked against the file before any buffer is made.
  const auto& samples = track.samples;
  std::vector<Batch> batches;
  std::uint64_t widest = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const mp4::Mp4Sample& s = samples[i];
    if (s.offset > info.file_length || s.size > info.file_length - s.offset) {
      return io_error(mp4::kUnexpectedEof);
    }
    if (batches.empty() || batches.back().bytes >= kBatchBytes) batches.push_back({i, i, 0});
    batches.back().last = i + 1;
    batches.back().bytes += s.size;
    widest = std::max(widest, batches.back().bytes);
  }
  const auto start_of = [&](std::size_t i) {
    return static_cast<double>(samples[i].decode_time) / scale;
  };
  const auto duration_of = [&](std::size_t i) {
    return static_cast<double>(samples[i].duration) / scale;
  };

  // One buffer for every batch, a batch always at the same place in it: what the first pass
  // points at is there again when the second pass reads the batch anew. Samples that follow
  // each other in the file are read in one go.
  UnwrittenArray<std::uint8_t> buffer;  // every byte read from the file before it is read
  std::vector<std::size_t> at(samples.size() + 1, 0);  // each sample's place in the buffer
  reserve_unwritten(buffer, static_cast<std::size_t>(widest));
  buffer.resize(static_cast<std::size_t>(widest));
  const auto read_batch = [&](const Batch& b) -> std::optional<mp4::Mp4Error> {
    std::size_t i = b.first;
    std::uint64_t place = 0;
    while (i < b.last) {
      const std::uint64_t run_start = samples[i].offset;
      const std::uint64_t run_place = place;
      std::uint64_t run_end = run_start;
      for (; i < b.last && samples[i].offset == run_end; ++i) {
        at[i] = static_cast<std::size_t>(place);
        place += samples[i].size;
        run_end += samples[i].size;
      }
      if (auto e = info.reader.seek(run_start)) return io_error(e->text);
      const std::span<std::uint8_t> run{buffer.data() + run_place, run_end - run_start};
      if (auto e = info.reader.read_exact(run)) return io_error(e->text);
    }
    return std::nullopt;
  };
  const auto bytes_of = [&](std::size_t i) {
    return Bytes{buffer.data() + at[i], static_cast<std::size_t>(samples[i].size)};
  };

  // First pass: what each sample holds, side by side, merged in sample order into the plan
  // of the series while the batch is in the buffer.
  SeriesPlan plan;
  std::vector<std::size_t> first_chunk(samples.size() + 1, 0);
  std::vector<SampleFound> found;
  for (const Batch& b : batches) {
    if (auto e = read_batch(b)) return *e;
    found.assign(b.last - b.first, SampleFound{});
    const auto find = [&](std::size_t k) {
      const std::size_t i = b.first + k;
      SampleFound& f = found[k];
      ColumnList columns;
      walk_sample(
          bytes_of(i),
          [&](const KlvRecord& devc, const KlvRecord& name) {
            if (f.name.empty()) f.name = gpmf_record_text(name);
            ++f.devices;
            collect_disp_entries(devc, start_of(i), duration_of(i), f.entries);
          },
          [&](const KlvRecord& strm, const StreamLayout& l) {
            StreamCounts counts{
                l.data_fourcc, l.stream_time, l.gps_fix, l.gps_precision, l.gps_utc, 0, 0};
            for_each_data_record(strm, l, DataRecords::kWithRows, columns,
                                 [&](const KlvRecord& r, std::span<const RecordColumn> cols) {
                                   if (r.repeat > 0) {
                                     counts.max_elements =
                                         std::max<std::uint64_t>(counts.max_elements, cols.size());
                                   }
                                   counts.rows += r.repeat;
                                 });
            f.streams.push_back({counts, strm});
          });
    };
    if (auto failed = mp4::parallel_for(found.size(), find)) return io_error(failed->text);
    if (b.first == 0) {
      // The rest of the track is most likely made like its start: the plan is placed once,
      // before its first chunk, rather than grown into fresh memory again and again.
      std::size_t streams = 0;
      for (const SampleFound& f : found) streams += f.streams.size();
      plan.reserve(streams * samples.size() / b.last + 64);
    }
    const DataRecordSink ignore = [](const KlvRecord&, std::span<const RecordColumn>) {};
    for (std::size_t k = 0; k < found.size(); ++k) {
      const std::size_t i = b.first + k;
      SampleFound& f = found[k];
      if (out.device_name.empty()) out.device_name = f.name;
      out.payload_count += f.devices;
      for (TimedEntry& e : f.entries) out.timed_entries.push_back(std::move(e));
      first_chunk[i] = plan.chunks().size();
      for (const FoundStream& s : f.streams) {
        std::optional<GpmfStream> first;
        if (!plan.knows(s.counts.data_fourcc)) first = read_gpmf_stream(s.strm, ignore);
        plan.add(s.counts, first ? &*first : nullptr, start_of(i), duration_of(i));
      }
    }
  }
  first_chunk[samples.size()] = plan.chunks().size();
  found.clear();
  found.shrink_to_fit();
  if (auto failed = plan.finish(out.series)) return io_error(failed->text);

  // Second pass: every sample's values decoded straight into their rows, side by side. The
  // last batch is still in the buffer; the others are read again.
  const auto write = [&](std::size_t i) {
    std::size_t chunk = first_chunk[i];
    const std::size_t end = first_chunk[i + 1];
    std::size_t row = 0;
    ColumnList columns;
    const auto decode = [&](const KlvRecord& r, std::span<const RecordColumn> cols) {
      const ChunkPlan& c = plan.chunks()[chunk];
      GpmfSeries& s = out.series[c.series];
      const std::size_t width = std::min<std::size_t>(cols.size(), s.components);
      // The counts of the first pass bound the rows: a file changed in between writes no more.
      const std::size_t rows = std::min<std::size_t>(r.repeat, c.rows - std::min(row, c.rows));
      double* const dst = chunk_row(c, s, row);
      read_record_rows(r, cols.first(width), 0, rows, dst, s.components);
      if (width < s.components) {
        for (std::size_t e = 0; e < rows; ++e) {
          std::fill(dst + e * s.components + width, dst + (e + 1) * s.components, kNaN);
        }
      }
      row += rows;
    };
    // The series were sized without being written: rows that a file changed since the first
    // pass no longer holds read as missing rather than as whatever the fresh memory held.
    const auto close_chunk = [&] {
      const ChunkPlan& c = plan.chunks()[chunk];
      GpmfSeries& s = out.series[c.series];
      write_chunk_times(c, s);
      for (; row < c.rows; ++row) std::fill_n(chunk_row(c, s, row), s.components, kNaN);
    };
    walk_sample(
        bytes_of(i), [](const KlvRecord&, const KlvRecord&) {},
        [&](const KlvRecord& strm, const StreamLayout& l) {
          if (chunk < end) {
            for_each_data_record(strm, l, DataRecords::kWithRows, columns, decode);
            close_chunk();
          }
          ++chunk;
          row = 0;
        });
    for (; chunk < end; ++chunk, row = 0) close_chunk();
  };
  for (std::size_t n = batches.size(); n-- > 0;) {
    const Batch& b = batches[n];
    if (n + 1 != batches.size()) {
      if (auto e = read_batch(b)) return *e;
    }
    const auto write_one = [&](std::size_t k) { write(b.first + k); };
    if (auto failed = mp4::parallel_for(b.last - b.first, write_one)) {
      return io_error(failed->text);
    }
  }
  return out;
}

}  // namespace kelo::gpmf
