#include "analysis/virtual_channels.h"

namespace vexo {

std::vector<std::size_t> formula_channel_indices(const Dataset& ds) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < ds.channels.size(); ++i)
    if (ds.channels[i].formula) out.push_back(i);
  return out;
}

std::vector<std::size_t> recompute_virtual_channels(Dataset&) { return {}; }

}  // namespace vexo
