#include "video_monitor/process_load.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>

namespace vexo {

namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

bool all_digits(const char* name) {
  if (*name == '\0') return false;
  for (; *name; ++name) {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

// The first bytes of a small file into `buf`; the count read, or nothing when it cannot be.
// A plain read: the /proc files are made on each open, and a stream's buffer costs more
// than the file.
std::optional<std::string_view> read_small(int dir_fd, const char* name, std::span<char> buf) {
  const int fd = ::openat(dir_fd, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const ssize_t n = ::read(fd, buf.data(), buf.size());
  ::close(fd);
  if (n < 0) return std::nullopt;
  return std::string_view(buf.data(), static_cast<std::size_t>(n));
}

// utime + stime in ticks. The name field may hold blanks and parentheses, so the fields are
// counted from the last ')'.
std::optional<double> stat_ticks(std::string_view stat) {
  const std::size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat.substr(close + 1);
  // After the name: state (field 3) ... utime (14), stime (15).
  double ticks = 0;
  for (int field = 3; field <= 15; ++field) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (field >= 14) {
      unsigned long long v = 0;
      const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + end, v);
      if (ec != std::errc{} || ptr != rest.data() + end) return std::nullopt;
      ticks += static_cast<double>(v);
    }
    rest.remove_prefix(end);
  }
  return ticks;
}

}  // namespace

ProcSource system_proc() {
  const long tck = ::sysconf(_SC_CLK_TCK);
  return ProcSource{"/proc", tck > 0 ? static_cast<double>(tck) : 100.0};
}

std::vector<std::optional<double>> processor_seconds(const ProcSource& proc,
                                                     std::span<const std::string_view> names) {
  std::vector<std::optional<double>> totals(names.size());
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(proc.root.c_str()));
  if (!dir) return totals;
  std::array<char, 64> comm_buf{};
  std::array<char, 1024> stat_buf{};
  std::array<char, 300> file{};  // "<pid>/comm", then "<pid>/stat"
  const int root_fd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    // "self" and "thread-self" name a process already listed under its number.
    if (!all_digits(entry->d_name)) continue;
    const std::size_t len = std::strlen(entry->d_name);
    if (len + 6 > file.size()) continue;
    std::memcpy(file.data(), entry->d_name, len);
    std::memcpy(file.data() + len, "/comm", 6);
    // Opened through the process's folder in one call: this walk reads every process's name
    // on each cycle, and most are not the ones sought.
    const auto comm = read_small(root_fd, file.data(), comm_buf);
    if (!comm) continue;  // ended meanwhile
    std::string_view name = *comm;
    if (name.ends_with('\n')) name.remove_suffix(1);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (name != names[i]) continue;
      std::memcpy(file.data() + len, "/stat", 6);
      const auto stat = read_small(root_fd, file.data(), stat_buf);
      const auto ticks = stat ? stat_ticks(*stat) : std::nullopt;
      if (ticks) totals[i] = totals[i].value_or(0) + *ticks / proc.ticks_per_second;
      break;
    }
  }
  return totals;
}

std::optional<double> fold_load(LoadHistory& history, std::string_view name,
                                std::optional<double> total, MonitorClock::time_point now) {
  if (!total) return std::nullopt;
  std::optional<double> load;
  auto it = history.find(name);
  if (it != history.end()) {
    const double elapsed = std::chrono::duration<double>(now - it->second.at).count();
    if (elapsed > 0.05 && *total >= it->second.total_seconds) {
      load = (*total - it->second.total_seconds) * 100.0 / elapsed;
    }
    it->second = LoadSample{*total, now};
  } else {
    history.emplace(std::string(name), LoadSample{*total, now});
  }
  return load;
}

std::optional<double> process_cpu_load(LoadHistory& history, std::string_view name,
                                       const ProcSource& proc, MonitorClock::time_point now) {
  const std::string_view names[] = {name};
  return fold_load(history, name, processor_seconds(proc, names).front(), now);
}

}  // namespace vexo
