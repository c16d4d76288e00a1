#pragma once

#include <vector>

namespace vexo {

// Lap-split mode: cuts placed with L at the cursor, confirmed with Enter.
struct SplitMode {
  bool active = false;
  bool confirm_requested = false;
  std::vector<double> pending_cuts;  // ascending, no two closer than 1e-6 s
};

}  // namespace vexo
