#pragma once
// How many processes of a given name run, and the memory they hold: the diagnostics count
// ffmpeg's decoders and the program's own processes.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace vexo {

// The names the system gives ffmpeg's processes and this program's.
inline constexpr std::string_view kFfmpegProcessName = "ffmpeg";
inline constexpr std::string_view kProgramProcessName = "vexoviewer";

struct ProcessUsage {
  std::size_t count = 0;
  double memory_mib = 0;  // resident memory, in units of 1024 KiB
};

// The processes under `proc_root` (a /proc tree) whose name is exactly `name`. A process
// that ends during the walk, or whose memory cannot be read, is counted with what was read.
ProcessUsage process_usage_in(const std::filesystem::path& proc_root, std::string_view name);

// The same for this machine's /proc. Names are the system's, at most 15 bytes long.
ProcessUsage process_usage(std::string_view name);

}  // namespace vexo
