#pragma once
// Taking channels out of a channel table by name.

#include <string>
#include <string_view>
#include <vector>

#include "data/dataset.h"

namespace vexo {

void remove_channels_named(std::vector<Channel>& channels, const std::vector<std::string>& names);
void remove_computed_channel(std::vector<Channel>& channels, std::string_view name);
void remove_fused_channels(std::vector<Channel>& channels);

}  // namespace vexo
