#pragma once
// The processor load of the processes of one name between two samples, read from a /proc
// tree: each process's user and system time (the 14th and 15th fields of its `stat`).

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

using MonitorClock = std::chrono::steady_clock;

struct LoadSample {
  double total_seconds = 0;  // processor seconds of all the name's processes
  MonitorClock::time_point at;
};

// The last sample of each process name, kept by the probe thread.
using LoadHistory = std::map<std::string, LoadSample, std::less<>>;

// Where the processes are read: a /proc tree and its clock-tick rate.
struct ProcSource {
  std::filesystem::path root = "/proc";
  double ticks_per_second = 100;
};

// This machine's /proc and its tick rate.
ProcSource system_proc();

// The summed processor seconds of the processes whose `comm` is exactly each name, by one walk
// of the tree: element i for names[i], absent when no such process's times could be read.
std::vector<std::optional<double>> processor_seconds(const ProcSource& proc,
                                                     std::span<const std::string_view> names);

// Folds a new total into the history and gives the load since the name's previous sample,
// in percent of one core: only when there was one, more than 0.05 s ago, with no more
// processor time than now (a set of processes that shrank gives nothing). An absent total
// leaves the history as it was.
std::optional<double> fold_load(LoadHistory& history, std::string_view name,
                                std::optional<double> total, MonitorClock::time_point now);

// Both steps for one name.
std::optional<double> process_cpu_load(LoadHistory& history, std::string_view name,
                                       const ProcSource& proc, MonitorClock::time_point now);

}  // namespace vexo
