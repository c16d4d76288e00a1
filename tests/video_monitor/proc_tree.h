#pragma once
// A /proc-like tree written by a test: numbered folders with `comm` and `stat`, the times in
// ticks of the source's rate.

#include <filesystem>
#include <fstream>
#include <string>

#include "video_monitor/process_load.h"

namespace vexo::testing {

struct FakeProcess {
  int pid = 0;
  std::string comm;
  double user_seconds = 0;
  double system_seconds = 0;
};

inline constexpr double kFakeTicks = 100;

// Replaces the tree's processes with `processes`.
template <class Processes>
void write_proc_tree(const std::filesystem::path& root, const Processes& processes) {
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  for (const FakeProcess& p : processes) {
    const std::filesystem::path dir = root / std::to_string(p.pid);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "comm") << p.comm << "\n";
    // The name field in parentheses may hold blanks and parentheses of its own.
    std::ofstream(dir / "stat") << p.pid << " (" << p.comm << " ) x) S 1 1 1 0 -1 4194560 "
                                << "500 0 0 0 " << static_cast<long>(p.user_seconds * kFakeTicks)
                                << " " << static_cast<long>(p.system_seconds * kFakeTicks)
                                << " 0 0 20 0 1 0 100 1000 50\n";
  }
}

inline ProcSource fake_proc(const std::filesystem::path& root) {
  return ProcSource{root, kFakeTicks};
}

}  // namespace vexo::testing
