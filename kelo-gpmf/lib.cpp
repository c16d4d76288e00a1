#include "kelo-gpmf/lib.h"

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

  // Samples are read in order, a batch at a time (bounded in count and bytes, each sample
  // checked against the file before its buffer is made), decoded side by side, and merged
  // back in sample order; a batch's buffers are released before the next is read.
  struct Decoded {
    std::vector<GpmfPayload> payloads;
    std::vector<TimedEntry> entries;
    std::string name;
  };
  constexpr std::size_t kBatchSamples = 64;
  constexpr std::uint64_t kBatchBytes = 16u << 20;
  std::vector<GpmfPayload> payloads;
  const auto& samples = track.samples;
  for (std::size_t first = 0; first < samples.size();) {
    std::vector<std::vector<std::uint8_t>> buffers;
    std::uint64_t batch_bytes = 0;
    std::size_t last = first;
    while (last < samples.size() && buffers.size() < kBatchSamples &&
           (buffers.empty() || batch_bytes < kBatchBytes)) {
      const mp4::Mp4Sample& s = samples[last++];
      if (s.offset > info.file_length || s.size > info.file_length - s.offset) {
        return mp4::Mp4Error{mp4::err::Io{mp4::kUnexpectedEof}};
      }
      std::vector<std::uint8_t>& buffer = buffers.emplace_back(s.size, 0);
      batch_bytes += s.size;
      if (auto e = info.reader.seek(s.offset)) return mp4::Mp4Error{mp4::err::Io{e->text}};
      if (auto e = info.reader.read_exact(buffer)) return mp4::Mp4Error{mp4::err::Io{e->text}};
    }
    std::vector<Decoded> decoded(buffers.size());
    const auto decode = [&](std::size_t i) {
      const mp4::Mp4Sample& s = samples[first + i];
      decode_gpmf_sample(buffers[i], static_cast<double>(s.decode_time) / scale,
                         static_cast<double>(s.duration) / scale, decoded[i].payloads,
                         decoded[i].entries, decoded[i].name);
    };
    if (auto failed = mp4::parallel_for(buffers.size(), decode)) {
      return mp4::Mp4Error{mp4::err::Io{std::move(failed->text)}};
    }
    for (Decoded& d : decoded) {
      if (out.device_name.empty()) out.device_name = d.name;
      for (auto& p : d.payloads) payloads.push_back(std::move(p));
      for (auto& e : d.entries) out.timed_entries.push_back(std::move(e));
    }
    first = last;
  }
  out.series = build_gpmf_series(payloads);
  out.payload_count = payloads.size();
  return out;
}

}  // namespace kelo::gpmf
