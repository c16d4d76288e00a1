#pragma once
// The backend that last worked on this machine, per engine, kept in "acceleration.txt" so the
// next opening tries it first and starts one backend instead of walking the whole list.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelo-video/backends.h"

namespace vexo {

// (key, value) in file order; the first occurrence of a key counts.
using AccelerationPairs = std::vector<std::pair<std::string, std::string>>;

// Lines end at a line feed (a carriage return before it is dropped), each is split at its
// first "=", key and value trimmed of white space; a line without "=" is ignored.
AccelerationPairs parse_acceleration(std::string_view text);
// "key=value" and a line feed per pair, in list order.
std::string format_acceleration(const AccelerationPairs& pairs);

// The local application-data folder (the temporary folder when there is none), then
// "VexoViewer", then "acceleration.txt".
std::filesystem::path acceleration_file_path();

// The remembered list of one file: read once, at the first question, then kept in memory and
// rewritten whole at each new remembrance. Several decoding threads may ask at once.
class AccelerationStore {
 public:
  explicit AccelerationStore(std::filesystem::path file) : file_(std::move(file)) {}

  // The value remembered for the engine's key.
  std::optional<std::string> remembered(kelo::video::VideoEngine engine);
  // Remembers `backend`'s label for the engine; the file is rewritten only when that changes
  // what is remembered. Write failures are ignored: the memory keeps the new pair.
  void remember(kelo::video::VideoEngine engine, std::uint8_t backend);

 private:
  // Needs `mutex_` held.
  AccelerationPairs& pairs_locked();

  std::filesystem::path file_;
  std::mutex mutex_;
  std::optional<AccelerationPairs> pairs_;  // absent until the file is first read
};

// The program's store, on `acceleration_file_path()`, for the whole process.
AccelerationStore& process_acceleration_store();

std::optional<std::string> remembered_decoder(kelo::video::VideoEngine engine);
void remember_decoder(kelo::video::VideoEngine engine, std::uint8_t backend);

}  // namespace vexo
