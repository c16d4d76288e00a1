#pragma once
// Resident memory of this process as Linux reports it, for benchmarks that state a memory
// goal: the peak is reset before the measured step and read after it.

#include <charconv>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace vexo::bench {

inline std::uint64_t status_kib(std::string_view key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with(key)) continue;
    std::string_view rest = std::string_view(line).substr(key.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    std::uint64_t v = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), v);
    return v;
  }
  return 0;
}

inline void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }
inline std::uint64_t peak_rss() { return status_kib("VmHWM:") * 1024; }
inline std::uint64_t current_rss() { return status_kib("VmRSS:") * 1024; }

}  // namespace vexo::bench
