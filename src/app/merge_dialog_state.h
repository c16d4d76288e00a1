#pragma once
// What the merge window keeps between frames: its open flag and the sources gathered beside
// the loaded session, in the order they were added.

#include <string>
#include <vector>

#include "data/dataset.h"

namespace vexo {

struct MergeEntry {
  Dataset dataset;
  std::string name;       // edited in the grid; its channels' prefix is made from it
  std::string file_name;  // with its extension: tells VBOX logs apart
  double offset_s = 0.0;  // placement when no UTC alignment applies
};

struct MergeDialogState {
  bool open = false;
  std::vector<MergeEntry> entries;  // kept while the window is closed
};

}  // namespace vexo
