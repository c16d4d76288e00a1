#pragma once
// Which graphics adapters ffmpeg can open for hardware video decoding: the DRM render nodes
// renderD128 to renderD131 in turn, each tried through VA-API, stopping at the first that
// does not open.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "video_monitor/monitor_state.h"

namespace vexo {

inline constexpr int kFirstRenderNode = 128;
inline constexpr int kRenderNodeCount = 4;

// Where the nodes and their kernel devices are found.
struct DrmSource {
  std::filesystem::path dev_dir = "/dev/dri";
  std::filesystem::path class_dir = "/sys/class/drm";
};

// The driver's name from ffmpeg's verbose log, the text after "VAAPI driver: " on the first
// line that has it, trimmed and without a closing full stop; absent when no line has a
// non-empty one.
std::optional<std::string> vaapi_driver_name(std::string_view ffmpeg_log);

// A PCI vendor id as sysfs writes it ("0x10de\n"): hexadecimal, "0x" optional, within 16
// bits.
std::optional<std::uint16_t> parse_pci_vendor(std::string_view text);

// ffmpeg's arguments that open `node` as a VA-API device and decode nothing.
std::vector<std::string> vaapi_probe_args(const std::filesystem::path& node);

// The adapters in node order. A node opens when it exists and ffmpeg's run on it ends with
// status 0. The name is the VA-API driver's, else the kernel driver's, else the node's; the
// vendor id is sysfs's, else 0. A stop request ends the probe with the adapters found.
std::vector<GpuAdapter> probe_adapters(const std::filesystem::path& ffmpeg, const DrmSource& drm,
                                       const std::stop_token& stop = {});

}  // namespace vexo
