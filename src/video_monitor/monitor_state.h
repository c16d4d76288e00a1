#pragma once
// What the decoding-load monitor knows, as the video window and the About window read it,
// and what the video window tells the diagnosis about its playback.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexo {

// A graphics adapter ffmpeg could open for hardware video decoding.
struct GpuAdapter {
  std::string name;             // as the driver reports it
  std::uint16_t vendor_id = 0;  // PCI vendor id
  bool operator==(const GpuAdapter&) const = default;
};

struct VideoMonitorState {
  std::optional<double> ffmpeg_load;  // percent of one core, all ffmpeg processes (may pass 100)
  std::optional<double> app_load;     // the same for this program's processes
  std::optional<double> gpu_decode;   // summed utilisation of the video-decode engines
  std::vector<GpuAdapter> adapters;   // in adapter order
  std::optional<std::chrono::milliseconds> sample_age;  // only in snapshots
  std::size_t logical_cpus = 0;                         // 0 when unknown
};

// Filled by the video window for the diagnosis.
struct PlaybackStats {
  float reserve_level = 0;                   // decoded frames waiting in the player's reserve
  std::size_t reserve_capacity = 0;          // 8 when a player exists, else 0
  std::optional<std::string> backend_label;  // the decoding backend's label
  std::size_t decoded_tracks = 0;
  double film_rate = 0;     // frames per second of the video
  double display_rate = 0;  // frames per second actually shown
};

}  // namespace vexo
