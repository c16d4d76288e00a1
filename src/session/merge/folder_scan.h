#pragma once
// Reading one folder for the browser: which direct entries are recordings, what their
// headers tell, and the order they are shown in. The reading runs on its own thread and
// hands its rows over in batches, so a folder of thousands of files fills the table while
// the window stays responsive.

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "session/merge/browse_state.h"

namespace vexo {

// The line of one direct entry of a folder, or nullopt when it is not listed: a file or
// folder whose extension is a recording's ("ld", "csv", "pds", "mat", "zip", "ztx", "v3d",
// any letter case), or a folder holding "RunLapHeader.xml".
std::optional<BrowseEntry> browse_entry_for(const std::filesystem::path& path);

// The display order's key: the name in full Unicode lower case, compared byte by byte.
std::string browse_sort_key(std::string_view name);

// Stable sort of a whole list by key (equal keys keep the listing order).
void sort_browse_entries(std::vector<BrowseEntry>& entries);

// Puts a batch, itself in key order, among the rows already shown in key order; a row of
// the batch goes after the shown rows of equal key, which were listed before it.
void merge_browse_batch(std::vector<BrowseEntry>& shown, std::vector<std::string>& shown_keys,
                        BrowseBatch batch);

// How often the reading hands its rows over: a batch leaves when it holds `max_entries`
// or when `max_wait_ms` have passed since the last one left.
struct BrowseBatching {
  std::size_t max_entries = 256;
  double max_wait_ms = 8.0;
};

// Lists the direct entries of `folder` in the platform's order and hands each recording's
// line to `deliver` in batches, each sorted by key. A folder that cannot be listed gives no
// entry; an entry whose listing fails is skipped. Returns early once a stop is requested.
FolderScanDone scan_folder_entries(const std::filesystem::path& folder, std::stop_token stop,
                                   const std::function<void(BrowseBatch)>& deliver,
                                   BrowseBatching batching = {});

// Starts the reading of `folder` on its own thread.
FolderScan start_folder_scan(std::filesystem::path folder, BrowseBatching batching = {});

// Each frame: takes the rows that arrived into `entries`, in display order, and drops the
// scan once it has listed the whole folder. Never blocks.
void poll_folder_scan(BrowseState& browse);

}  // namespace vexo
