/*
 * Lists the recordings of a folder on a worker thread and merges them into the browser's sorted
 * rows. The worker turns directory entries into rows, sorts them in small batches and sends each
 * through a channel. The frame calls poll_folder_scan, which drains the channel into BrowseState
 * and drops the scan once it has ended. Only the frame touches the shown rows, and their sort keys
 * must stay parallel to them throughout.
 */
#include "session/merge/folder_scan.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>
#include <numeric>
#include <system_error>
#include <utility>

#include "base/unicode.h"

namespace vexo {

namespace {

constexpr std::array<std::string_view, 7> kRecordingExtensions = {"ld",  "csv", "pds", "mat",
                                                                  "zip", "ztx", "v3d"};

bool has_recording_extension(const std::filesystem::path& path) {
  const std::u8string ext = path.extension().u8string();
  // The extension includes its dot, so fewer than two characters means there is nothing after it.
  if (ext.size() < 2) return false;
  std::string text(ext.begin() + 1, ext.end());
  if (!unicode::is_valid_utf8(text)) return false;
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return std::find(kRecordingExtensions.begin(), kRecordingExtensions.end(), text) !=
         kRecordingExtensions.end();
}

bool is_run_folder(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return false;
  const std::filesystem::file_status header =
      std::filesystem::status(path / "RunLapHeader.xml", ec);
  // An error while probing counts as no header, so a folder that cannot be read is not taken for a
  // run.
  return !ec && std::filesystem::exists(header);
}

// The batch's rows put in key order, stably.
BrowseBatch ordered_batch(std::vector<BrowseEntry> entries) {
  std::vector<std::string> keys;
  keys.reserve(entries.size());
  for (const BrowseEntry& e : entries) keys.push_back(browse_sort_key(e.name));
  // Sorting indices instead of rows computes each key once and lets the same order be applied to
  // entries and keys, which keeps them paired.
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  BrowseBatch out;
  out.entries.reserve(entries.size());
  out.keys.reserve(entries.size());
  for (const std::size_t i : order) {
    out.entries.push_back(std::move(entries[i]));
    out.keys.push_back(std::move(keys[i]));
  }
  return out;
}

}  // namespace

std::optional<BrowseEntry> browse_entry_for(const std::filesystem::path& path) {
  // The extension test works on the name alone, so the disk is probed for a run header only when
  // it fails.
  if (!has_recording_extension(path) && !is_run_folder(path)) return std::nullopt;
  BrowseEntry entry;
  entry.path = path;
  const std::u8string name = path.filename().u8string();
  entry.name.assign(name.begin(), name.end());
  if (!unicode::is_valid_utf8(entry.name)) entry.name.clear();
  entry.meta = detect_file_meta(path);
  return entry;
}

std::string browse_sort_key(std::string_view name) {
  return unicode::to_lower(name);
}

void sort_browse_entries(std::vector<BrowseEntry>& entries) {
  BrowseBatch sorted = ordered_batch(std::move(entries));
  entries = std::move(sorted.entries);
}

// Both sides must already be in key order, with one key per entry. Shown keys a, c and a batch
// starting with b need the full merge; a batch starting with c or later is simply appended, equal
// keys landing after the shown ones.
void merge_browse_batch(std::vector<BrowseEntry>& shown, std::vector<std::string>& shown_keys,
                        BrowseBatch batch) {
  // Appending in order is the common case of a folder the platform lists already sorted.
  if (shown_keys.empty() || batch.keys.empty() || !(batch.keys.front() < shown_keys.back())) {
    std::move(batch.entries.begin(), batch.entries.end(), std::back_inserter(shown));
    std::move(batch.keys.begin(), batch.keys.end(), std::back_inserter(shown_keys));
    return;
  }
  std::vector<BrowseEntry> entries;
  std::vector<std::string> keys;
  entries.reserve(shown.size() + batch.entries.size());
  keys.reserve(entries.capacity());
  std::size_t a = 0, b = 0;
  while (a < shown.size() || b < batch.entries.size()) {
    // Ties go to the shown row: it was listed first.
    const bool from_batch =
        a == shown.size() || (b < batch.entries.size() && batch.keys[b] < shown_keys[a]);
    // When the shown rows are used up, the loop condition guarantees that a batch row remains.
    if (from_batch) {
      entries.push_back(std::move(batch.entries[b]));
      keys.push_back(std::move(batch.keys[b]));
      ++b;
    } else {
      entries.push_back(std::move(shown[a]));
      keys.push_back(std::move(shown_keys[a]));
      ++a;
    }
  }
  shown = std::move(entries);
  shown_keys = std::move(keys);
}

// Runs on the calling thread and hands rows over through `deliver`, each batch sorted only within
// itself. The count covers delivered rows, so those still pending when a stop is requested are
// neither sent nor counted.
FolderScanDone scan_folder_entries(const std::filesystem::path& folder, std::stop_token stop,
                                   const std::function<void(BrowseBatch)>& deliver,
                                   BrowseBatching batching) {
  using Clock = std::chrono::steady_clock;
  FolderScanDone done;
  std::vector<BrowseEntry> pending;
  auto last_sent = Clock::now();
  const auto flush = [&] {
    // Returning here leaves last_sent alone, so after a long stretch without recordings the next
    // one found is sent at once.
    if (pending.empty()) return;
    done.listed += pending.size();
    deliver(ordered_batch(std::move(pending)));
    // A moved-from vector has no specified content; clearing it makes it reusable for the next
    // batch.
    pending.clear();
    last_sent = Clock::now();
  };

  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  // A folder that cannot be opened ends as a scan with zero rows, not as an error.
  if (ec) return done;
  for (const std::filesystem::directory_iterator end{}; it != end;) {
    if (stop.stop_requested()) return done;
    if (auto entry = browse_entry_for(it->path())) pending.push_back(std::move(*entry));
    const double waited_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - last_sent).count();
    if (pending.size() >= batching.max_entries || waited_ms >= batching.max_wait_ms) flush();
    // The error_code form is used because a plain `++` would throw on a failed read.
    it.increment(ec);
    // The iterator cannot go past an entry it failed to read: the listing ends there.
    if (ec) break;
  }
  // Sends the last partial batch, also when the listing was cut short by a read error.
  flush();
  return done;
}

FolderScan start_folder_scan(std::filesystem::path folder, BrowseBatching batching) {
  auto [tx, rx] = make_channel<BrowseBatch>();
  // The sender moves into the job and lives as long as its function, so the inner lambda may hold
  // it by reference.
  auto job = start_job<FolderScanDone>([folder = std::move(folder), tx = std::move(tx), batching](
                                           std::stop_token stop) mutable -> Result<FolderScanDone> {
    return scan_folder_entries(
        folder, stop, [&tx](BrowseBatch batch) { tx.send(std::move(batch)); }, batching);
  });
  return FolderScan{std::move(rx), std::move(job), {}};
}

void poll_folder_scan(BrowseState& browse) {
  if (!browse.scan) return;
  FolderScan& scan = *browse.scan;
  // The result is read before the rows: once it is in, every batch was sent before it.
  auto result = scan.job.try_receive();
  // A job that closed without giving a result counts as finished too, otherwise the scan would
  // stay in place forever.
  const bool finished = result.value.has_value() || result.closed;
  for (auto got = scan.batches.try_receive(); got.value; got = scan.batches.try_receive()) {
    merge_browse_batch(browse.entries, scan.keys, std::move(*got.value));
  }
  // Comes last: `scan` refers to the object destroyed here, and its keys are needed while merging.
  if (finished) browse.scan.reset();
}

}  // namespace vexo
