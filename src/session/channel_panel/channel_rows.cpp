/*
 * Turns search matches into one flat list of group headers and channel rows, and makes the icon
 * names and texts shown with a row. The set-based build_channel_rows wraps its sets in predicates
 * and hands over to the other overload, which walks the matches twice: first to collect pinned
 * channels, then to group the rest by name prefix. The groups are written out only after the
 * second walk, so each header carries its full member count.
 */
#include "session/channel_panel/channel_rows.h"

#include <fmt/format.h>

#include <unordered_map>

#include "analysis/formula_inputs.h"
#include "i18n/i18n.h"

namespace vexo {

std::string_view channel_group_key(std::string_view name) {
  // "gps_speed.raw" is cut at 3 and gives "gps"; "_tmp" is cut at 0 and gives an empty key.
  const std::size_t cut = name.find_first_of(" ._");
  return cut == std::string_view::npos ? name : name.substr(0, cut);
}

std::vector<ChannelListRow> build_channel_rows(const Dataset& ds,
                                               std::span<const std::size_t> matches,
                                               const std::set<std::string>& pins,
                                               const std::set<std::string>& collapsed_groups) {
  return build_channel_rows(
      ds, matches, [&](const std::string& name) { return !pins.empty() && pins.contains(name); },
      [&](const std::string& key) { return collapsed_groups.contains(key); });
}

std::vector<ChannelListRow> build_channel_rows(
    const Dataset& ds, std::span<const std::size_t> matches,
    const std::function<bool(const std::string& name)>& is_pinned_name,
    const std::function<bool(const std::string& key)>& is_collapsed) {
  const auto name_of = [&](std::size_t i) -> const std::string& { return ds.channels[i].name; };
  std::vector<ChannelListRow> rows;
  rows.reserve(matches.size() + 1);
  std::vector<std::size_t> pinned;
  // Looked up once per match; the grouping pass below reads the flags.
  std::vector<char> is_pinned(matches.size(), 0);
  for (std::size_t m = 0; m < matches.size(); ++m) {
    const std::size_t i = matches[m];
    // An index past the table is skipped here and again in the grouping pass, so neither reads
    // outside it.
    if (i < ds.channels.size() && is_pinned_name(name_of(i))) {
      pinned.push_back(i);
      is_pinned[m] = 1;
    }
  }
  if (!pinned.empty()) {
    rows.emplace_back(ChannelGroupHeader{std::string(kPinnedGroupKey), pinned.size(), false});
    for (std::size_t i : pinned) rows.emplace_back(ChannelRow{i});
  }

  struct Group {
    std::string_view key;
    std::vector<std::size_t> members;
  };
  std::vector<Group> groups;
  // A table can hold thousands of groups of one channel: find them by key, not by walking.
  std::unordered_map<std::string_view, std::size_t> group_of_key;
  std::size_t last_group = 0;
  for (std::size_t m = 0; m < matches.size(); ++m) {
    const std::size_t i = matches[m];
    if (i >= ds.channels.size() || is_pinned[m]) continue;
    // The key is a view into the channel's name, so the table must stay unchanged until the
    // headers have copied it.
    const std::string_view key = channel_group_key(name_of(i));
    // Neighbouring channels mostly share a group, in file order and in name order alike.
    if (last_group < groups.size() && groups[last_group].key == key) {
      groups[last_group].members.push_back(i);
      continue;
    }
    // With two groups present, a new key maps to 2, the position the push below then fills; a
    // known key returns its old position.
    const auto [it, added] = group_of_key.try_emplace(key, groups.size());
    if (added) groups.push_back(Group{key, {}});
    last_group = it->second;
    groups[last_group].members.push_back(i);
  }
  for (const Group& g : groups) {
    const bool collapsed = is_collapsed(std::string(g.key));
    rows.emplace_back(ChannelGroupHeader{std::string(g.key), g.members.size(), collapsed});
    if (collapsed) continue;
    for (std::size_t i : g.members) rows.emplace_back(ChannelRow{i});
  }
  return rows;
}

std::string_view channel_kind_icon(const Channel& ch) {
  // The formula is tested first, so a channel that is also virtual still gets the formula icon.
  if (ch.formula) return "square-function";
  if (ch.is_virtual) return "sigma";
  return "chart-line";
}

std::string channel_missing_note(const Dataset& ds, const Channel& ch) {
  if (!ch.formula) return {};
  return missing_inputs_note(missing_formula_inputs(ds, *ch.formula));
}

std::string channel_rate_text(double rate_hz, std::string_view unit) {
  std::string rate;
  // 99.6 becomes "100 Hz" and 0.254 is formatted as "0.25 Hz"; zero, negative and NaN rates leave
  // the text empty.
  if (rate_hz >= 1.0) {
    rate = fmt::format("{:.0f} Hz", rate_hz);
  } else if (rate_hz > 0.0) {
    rate = localize_numbers(fmt::format("{:.2f} Hz", rate_hz));
  }
  if (unit.empty()) return rate;
  return fmt::format("{}  {}", rate, unit);
}

}  // namespace vexo
