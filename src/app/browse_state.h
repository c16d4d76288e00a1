#pragma once
// What the folder browser keeps for the run of the program: the folder of the last scan and
// the recordings listed in it with what their headers tell.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/file_meta.h"

namespace vexo {

struct BrowseEntry {
  std::filesystem::path path;  // a file, or a run folder
  std::string name;            // empty when the name is not valid Unicode
  FileMeta meta;
};

struct BrowseState {
  bool open = false;
  std::optional<std::filesystem::path> folder;  // none until a scan was made
  std::vector<BrowseEntry> entries;             // in display order
};

}  // namespace vexo
