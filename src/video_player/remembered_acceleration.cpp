/*
 * Keeps one text pair per video engine, the engine's key and a backend's label, in memory and in a
 * small file. The first question parses the file into a list, and later ones search that list
 * under the mutex. A changed label replaces the engine's pair, then the whole list is formatted
 * and written back. The free functions at the end share one store.
 */
#include "video_player/remembered_acceleration.h"

#include <system_error>

#include "base/atomic_file.h"
#include "base/platform.h"
#include "base/unicode.h"

namespace vexo {

using kelo::video::VideoEngine;

AccelerationPairs parse_acceleration(std::string_view text) {
  AccelerationPairs pairs;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a further line feed `end` is npos: the line is all that remains, and the emptied
    // text ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    pairs.emplace_back(std::string(unicode::trim(line.substr(0, eq))),
                       std::string(unicode::trim(line.substr(eq + 1))));
  }
  return pairs;
}

std::string format_acceleration(const AccelerationPairs& pairs) {
  std::string text;
  for (const auto& [key, value] : pairs) {
    text += key;
    text += '=';
    text += value;
    text += '\n';
  }
  return text;
}

std::filesystem::path acceleration_file_path() {
  std::filesystem::path base;
  if (auto dir = platform::local_app_data_dir()) {
    base = std::move(*dir);
  } else {
    std::error_code ec;
    base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
  }
  return base / "VexoViewer" / "acceleration.txt";
}

AccelerationPairs& AccelerationStore::pairs_locked() {
  if (!pairs_) {
    // A missing, unreadable or non-UTF-8 file counts as empty.
    std::string text;
    if (auto bytes = read_file_bytes(file_)) {
      text.assign(bytes->begin(), bytes->end());
      if (!unicode::is_valid_utf8(text)) text.clear();
    }
    pairs_ = parse_acceleration(text);
  }
  return *pairs_;
}

std::optional<std::string> AccelerationStore::remembered(VideoEngine engine) {
  const std::lock_guard lock(mutex_);
  const std::string_view key = kelo::video::engine_key(engine);
  for (const auto& [k, v] : pairs_locked()) {
    if (k == key) return v;
  }
  return std::nullopt;
}

void AccelerationStore::remember(VideoEngine engine, std::uint8_t backend) {
  const std::string_view label = kelo::video::backend_label(backend);
  // Asked before the lock below, because `remembered` takes the same non-recursive mutex. An
  // engine with no pair compares unequal and goes on to be stored.
  if (remembered(engine) == label) return;
  const std::lock_guard lock(mutex_);
  const std::string key(kelo::video::engine_key(engine));
  AccelerationPairs& pairs = pairs_locked();
  // Drops duplicates read from the file too: with a=1, b=2, a=3, remembering 4 for a leaves b=2,
  // a=4.
  std::erase_if(pairs, [&](const auto& pair) { return pair.first == key; });
  pairs.emplace_back(key, std::string(label));
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // The rename replaces a link at the file's name rather than writing through it.
  (void)write_file_atomic(file_, format_acceleration(pairs));
}

AccelerationStore& process_acceleration_store() {
  // Built once, at the first call, even when several threads arrive together.
  static AccelerationStore store(acceleration_file_path());
  return store;
}

std::optional<std::string> remembered_decoder(VideoEngine engine) {
  return process_acceleration_store().remembered(engine);
}

void remember_decoder(VideoEngine engine, std::uint8_t backend) {
  process_acceleration_store().remember(engine, backend);
}

}  // namespace vexo
