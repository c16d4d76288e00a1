/*
 * Filters channel names by a search text and orders the matches, giving indices into the caller's
 * table instead of names. A query is first folded into a needle, then looked for in lower-cased
 * names. One search lower-cases the names on each call; the other reads them from a
 * ChannelNameIndex, which must be updated after a table change and before the search.
 */
#include "data/channel_search.h"

#include <algorithm>

#include "base/unicode.h"

namespace vexo {

std::string search_needle(std::string_view query) {
  return unicode::to_lower(unicode::trim(query));
}

// Only the name is folded here, so the needle must already come from search_needle; a raw "RPM"
// would not match "rpm".
bool channel_matches_search(std::string_view needle, std::string_view name) {
  if (needle.empty()) return true;
  return unicode::to_lower(name).find(needle) != std::string::npos;
}

bool compare_names_caseless(std::span<const std::string> names, std::size_t i, std::size_t j) {
  // std::string's ordering is byte-wise (char_traits<char> compares as unsigned char) with
  // a prefix first, which is the order asked for.
  return unicode::to_lower(names[i]) < unicode::to_lower(names[j]);
}

std::vector<std::size_t> search_channels(std::span<const std::string> names, std::string_view query,
                                         bool sort_by_name) {
  const std::string needle = search_needle(query);
  std::vector<std::size_t> out;
  std::vector<std::string> kept_lowered;  // by position in `out`, for the sort
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string lowered = unicode::to_lower(names[i]);
    if (!needle.empty() && lowered.find(needle) == std::string::npos) continue;
    out.push_back(i);
    if (sort_by_name) kept_lowered.push_back(std::move(lowered));
  }
  if (sort_by_name && out.size() >= 2) {
    std::vector<std::size_t> order(out.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return kept_lowered[a] < kept_lowered[b];
    });
    // Until here order holds positions in out. For "Gear", "RPM b", "rpm a" and the query "rpm",
    // out is {1, 2}, the sort gives {1, 0}, and this loop turns that into {2, 1}.
    for (std::size_t& k : order) k = out[k];
    out = std::move(order);
  }
  return out;
}

namespace {

// Compares the original spellings and stops at the first difference, so an unchanged table costs
// no lower-casing. The accessor returns a reference, which lets both overloads share this without
// copying names out.
template <class NameAt>
bool update_index(std::vector<std::string>& names, std::vector<std::string>& lowered,
                  std::size_t count, NameAt name_at) {
  bool same = names.size() == count;
  for (std::size_t i = 0; same && i < count; ++i) same = names[i] == name_at(i);
  if (same) return false;
  names.resize(count);
  lowered.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    names[i] = name_at(i);
    lowered[i] = unicode::to_lower(names[i]);
  }
  return true;
}

}  // namespace

bool ChannelNameIndex::update(std::span<const std::string> names) {
  if (!update_index(names_, lowered_, names.size(),
                    [&](std::size_t i) -> const std::string& { return names[i]; })) {
    return false;
  }
  // The order holds indices into the lowered names, so it must be rebuilt whenever they change;
  // after a false return it still fits.
  rebuild_name_order();
  return true;
}

bool ChannelNameIndex::update(const Dataset& ds) {
  if (!update_index(names_, lowered_, ds.channels.size(),
                    [&](std::size_t i) -> const std::string& { return ds.channels[i].name; })) {
    return false;
  }
  rebuild_name_order();
  return true;
}

void ChannelNameIndex::rebuild_name_order() {
  name_order_.resize(lowered_.size());
  for (std::size_t i = 0; i < name_order_.size(); ++i) name_order_[i] = i;
  std::stable_sort(name_order_.begin(), name_order_.end(),
                   [&](std::size_t a, std::size_t b) { return lowered_[a] < lowered_[b]; });
}

std::vector<std::size_t> search_channels(const ChannelNameIndex& index, std::string_view query,
                                         bool sort_by_name) {
  const std::string needle = search_needle(query);
  if (needle.empty()) {
    if (sort_by_name) return index.name_order();
    std::vector<std::size_t> all(index.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
  }
  std::vector<std::size_t> out;
  const auto keep = [&](std::size_t i) {
    if (index.lowered(i).find(needle) != std::string::npos) out.push_back(i);
  };
  if (sort_by_name) {
    // Filtering keeps the stable order, so names that are equal once lower-cased stay in table
    // order, as in the search without an index.
    for (std::size_t i : index.name_order()) keep(i);
  } else {
    for (std::size_t i = 0; i < index.size(); ++i) keep(i);
  }
  return out;
}

}  // namespace vexo
