#pragma once
// The channel list's rows, kept between frames while nothing they are made from changes:
// the table's names (through the lower-cased name index), the search text, the sort switch,
// the pinned names and the collapsed groups. Searching and grouping ten thousand channels
// every frame would cost more than drawing the few rows in view.

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/channel_search.h"
#include "session/channel_panel/channel_rows.h"

namespace vexo {

struct ChannelListCache {
  bool valid = false;
  std::string search;
  bool sort_by_name = false;
  std::vector<std::string> pins;  // the pinned names, sorted
  std::set<std::string> collapsed;
  std::size_t matches = 0;  // channels the search kept
  std::vector<ChannelListRow> rows;
};

// Brings `names` up to date with the table and returns the rows, rebuilt only when an input
// changed. `pins` maps a name to whether it is pinned.
const ChannelListCache& channel_list_rows(ChannelListCache& cache, ChannelNameIndex& names,
                                          const Dataset& ds, std::string_view search,
                                          bool sort_by_name,
                                          const std::unordered_map<std::string, bool>& pins,
                                          const std::set<std::string>& collapsed);

}  // namespace vexo
