#pragma once
// Which channels a search text selects and in which order the channel list shows them.
//
// Matching and ordering use the full Unicode lower-case form of each name. The channel panel
// runs the search every frame over the whole table, so it keeps a `ChannelNameIndex`: the
// lower-cased names, rebuilt only when the table's names change. The free functions over a
// plain list of names give the same results without keeping anything.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/dataset.h"

namespace vexo {

// The needle a typed query searches for: trimmed of white space, then lower-cased.
std::string search_needle(std::string_view query);

// True when the needle is empty or the lower-cased name contains it.
bool channel_matches_search(std::string_view needle, std::string_view name);

// Whether name i sorts before name j: lower-cased names compared byte by byte, a prefix first.
bool compare_names_caseless(std::span<const std::string> names, std::size_t i, std::size_t j);

// Indices of the matching channels in table order, or stably sorted by their lower-cased
// names when `sort_by_name` is set.
std::vector<std::size_t> search_channels(std::span<const std::string> names, std::string_view query,
                                         bool sort_by_name);

// The lower-cased names of one channel table, kept while the names stay the same.
class ChannelNameIndex {
 public:
  // Brings the index up to date with the table; true when it had to lower-case again.
  // Comparing the names costs far less than lower-casing them, so a changed table (a new
  // session, an alias or a computed channel added) is noticed without a version number.
  bool update(std::span<const std::string> names);
  bool update(const Dataset& ds);

  std::size_t size() const { return lowered_.size(); }
  const std::string& lowered(std::size_t i) const { return lowered_[i]; }
  // Every index in name order (stable), so a sorted search is a filter of it, not a sort.
  const std::vector<std::size_t>& name_order() const { return name_order_; }

 private:
  void rebuild_name_order();

  std::vector<std::string> names_;
  std::vector<std::string> lowered_;
  std::vector<std::size_t> name_order_;
};

// `search_channels` over an up-to-date index.
std::vector<std::size_t> search_channels(const ChannelNameIndex& index, std::string_view query,
                                         bool sort_by_name);

}  // namespace vexo
