/*
 * Counts processes by walking the numbered folders of a /proc tree, matching each one's comm line
 * and adding up the resident memory from its status file. Nothing is kept between calls, so each
 * call is a fresh snapshot.
 */
#include "video_decode/process_usage.h"

#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace vexo {

namespace fs = std::filesystem;

namespace {

bool is_process_folder(const std::string& name) {
  // "self" and "thread-self" are links to a process already listed under its number.
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

std::optional<std::string> first_line(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

// The VmRSS line's kilobytes; 0 for a kernel thread, which has none.
double resident_kib(const fs::path& status) {
  std::ifstream in(status);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("VmRSS:")) continue;
    double kib = 0;
    // Digits are gathered over the whole line, passing over label, blanks and unit: "VmRSS: 2048
    // kB" builds 2, 20, 204, 2048.
    for (char c : line) {
      if (c >= '0' && c <= '9') kib = kib * 10 + (c - '0');
    }
    return kib;
  }
  return 0;
}

}  // namespace

ProcessUsage process_usage_in(const fs::path& proc_root, std::string_view name) {
  ProcessUsage usage;
  std::error_code ec;
  // With the error code, a folder that cannot be opened or advanced ends the walk instead of
  // throwing, and the sums so far are returned.
  for (fs::directory_iterator it(proc_root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& dir = it->path();
    if (!is_process_folder(dir.filename().string())) continue;
    const std::optional<std::string> comm = first_line(dir / "comm");
    // A process gone since it was listed has no readable comm and is skipped.
    if (!comm || *comm != name) continue;
    ++usage.count;
    usage.memory_mib += resident_kib(dir / "status") / 1024.0;
  }
  return usage;
}

ProcessUsage process_usage(std::string_view name) {
  return process_usage_in("/proc", name);
}

}  // namespace vexo
