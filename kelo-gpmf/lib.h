#pragma once
// Extraction of the GPMF telemetry of a GoPro video: the metadata track's samples read from
// the file through its sample table, decoded into devices and turned into series.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kelo-gpmf/gopro.h"
#include "kelo-gpmf/series.h"
#include "kelo-mp4/boxes.h"

namespace kelo::gpmf {

struct GpmfTelemetry {
  std::optional<GoproDeviceInfo> device_info;
  std::string device_name;
  std::vector<GpmfSeries> series;
  std::vector<TimedEntry> timed_entries;
  double duration_s = 0.0;
  std::uint64_t payload_count = 0;
};

struct NoTelemetryTrack {};
using GpmfError = std::variant<NoTelemetryTrack, kelo::mp4::Mp4Error>;

std::string gpmf_error_text(const GpmfError& e);

std::variant<GpmfTelemetry, GpmfError> load_gpmf_telemetry_file(const std::filesystem::path& path);
std::variant<GpmfTelemetry, GpmfError> extract_gpmf_telemetry(kelo::mp4::Mp4Info info);

// Decodes one metadata sample, appending its devices, DISP blobs and first device name.
void decode_gpmf_sample(Bytes sample, double start_s, double duration_s,
                        std::vector<GpmfPayload>& payloads, std::vector<TimedEntry>& timed_entries,
                        std::string& device_name);

}  // namespace kelo::gpmf
