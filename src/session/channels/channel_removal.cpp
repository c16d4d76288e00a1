/*
 * Erases channels from a table in place by name; later channels move down, so positions held
 * elsewhere must be mapped again.
 */
#include "session/channels/channel_removal.h"

#include <algorithm>

namespace vexo {

void remove_channels_named(std::vector<Channel>& channels, const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::erase_if(channels, [&](const Channel& ch) {
    return std::find(names.begin(), names.end(), ch.name) != names.end();
  });
}

void remove_computed_channel(std::vector<Channel>& channels, std::string_view name) {
  // Both conditions must hold, so a channel of that name that is not virtual stays.
  std::erase_if(channels, [&](const Channel& ch) { return ch.is_virtual && ch.name == name; });
}

void remove_fused_channels(std::vector<Channel>& channels) {
  std::erase_if(channels,
                [](const Channel& ch) { return ch.is_virtual && ch.name.starts_with("fused_"); });
}

}  // namespace vexo
