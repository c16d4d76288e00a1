/*
 * Rebuilds the channel list's rows only when an input differs from the copy stored beside them.
 * Each call first updates the name index, then compares the inputs with the cached ones; on a miss
 * it searches, builds the rows and stores the new inputs for the next call.
 */
#include "session/channel_panel/channel_list_cache.h"

#include <algorithm>

namespace vexo {

const ChannelListCache& channel_list_rows(ChannelListCache& cache, ChannelNameIndex& names,
                                          const Dataset& ds, std::string_view search,
                                          bool sort_by_name,
                                          const std::unordered_map<std::string, bool>& pins,
                                          const std::set<std::string>& collapsed) {
  const bool names_changed = names.update(ds);
  std::vector<std::string> pinned;
  for (const auto& [name, on] : pins) {
    if (on) pinned.push_back(name);
  }
  // The map's iteration order is unspecified, so sorting lets equal sets of pins compare equal
  // below.
  std::sort(pinned.begin(), pinned.end());
  if (cache.valid && !names_changed && cache.search == search &&
      cache.sort_by_name == sort_by_name && cache.pins == pinned && cache.collapsed == collapsed) {
    return cache;
  }
  const std::vector<std::size_t> matches = search_channels(names, search, sort_by_name);
  const std::set<std::string> pin_set(pinned.begin(), pinned.end());
  cache.rows = build_channel_rows(ds, matches, pin_set, collapsed);
  cache.matches = matches.size();
  cache.search = std::string(search);
  cache.sort_by_name = sort_by_name;
  cache.pins = std::move(pinned);
  cache.collapsed = collapsed;
  cache.valid = true;
  return cache;
}

}  // namespace vexo
