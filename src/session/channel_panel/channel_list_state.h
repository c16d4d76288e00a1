#pragma once

#include <set>
#include <string>
#include <unordered_map>

#include "data/channel_search.h"
#include "session/channel_panel/channel_list_cache.h"

namespace vexo {

// The channel list: its search, sort, groups and caches, and the pins and glossary.
struct ChannelListState {
  std::string channel_search;  // emptied when the session closes; not saved
  bool channel_sort_az = false;
  std::set<std::string> collapsed_channel_groups;  // group keys; not saved
  ChannelNameIndex channel_name_index;             // lower-cased names of the shown table
  ChannelListCache channel_list_cache;             // the list's rows while their inputs stay
  // Pins and glossary, by channel name.
  std::unordered_map<std::string, bool> pins;
  std::unordered_map<std::string, std::string> glossary;
};

}  // namespace vexo
