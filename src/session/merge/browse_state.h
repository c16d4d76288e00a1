#pragma once
// What the folder browser keeps for the run of the program: the folder of the last scan and
// the recordings listed in it with what their headers tell, and the scan still reading one.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/background_job.h"
#include "base/channel.h"
#include "data/file_meta.h"

namespace vexo {

struct BrowseEntry {
  std::filesystem::path path;  // a file, or a run folder
  std::string name;            // empty when the name is not valid Unicode
  FileMeta meta;
};

// Entries a scan has read, already in display order among themselves, with the sort key of
// each (computed on the worker, so the frame only merges).
struct BrowseBatch {
  std::vector<BrowseEntry> entries;
  std::vector<std::string> keys;
};

struct FolderScanDone {
  std::size_t listed = 0;
};

// A scan running on its own thread: rows arrive in batches while it reads; its one result
// says it has listed the whole folder. Dropping it stops the reading and waits for it.
struct FolderScan {
  Receiver<BrowseBatch> batches;
  BackgroundJob<FolderScanDone> job;
  std::vector<std::string> keys;  // the sort keys of the entries shown so far, in order
};

struct BrowseState {
  bool open = false;
  std::optional<std::filesystem::path> folder;  // none until a folder was chosen
  std::vector<BrowseEntry> entries;             // in display order
  std::optional<FolderScan> scan;               // while a folder is being read
};

}  // namespace vexo
