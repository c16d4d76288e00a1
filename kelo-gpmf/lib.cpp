#include "kelo-gpmf/lib.h"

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

  // One sample at a time: each is checked against the file before its buffer is made, and
  // released once its records are decoded.
  std::vector<GpmfPayload> payloads;
  std::vector<std::uint8_t> buffer;
  for (const mp4::Mp4Sample& s : track.samples) {
    if (s.offset > info.file_length || s.size > info.file_length - s.offset) {
      return mp4::Mp4Error{mp4::err::Io{mp4::kUnexpectedEof}};
    }
    buffer.assign(s.size, 0);
    if (auto e = info.reader.seek(s.offset)) return mp4::Mp4Error{mp4::err::Io{e->text}};
    if (auto e = info.reader.read_exact(buffer)) return mp4::Mp4Error{mp4::err::Io{e->text}};
    decode_gpmf_sample(buffer, static_cast<double>(s.decode_time) / scale,
                       static_cast<double>(s.duration) / scale, payloads, out.timed_entries,
                       out.device_name);
  }
  out.series = build_gpmf_series(payloads);
  out.payload_count = payloads.size();
  return out;
}

}  // namespace kelo::gpmf
