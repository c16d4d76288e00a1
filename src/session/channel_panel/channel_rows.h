#pragma once
// The rows of the channel list: the pinned group first, then one group per name prefix, and
// the small texts and icon names each channel row shows.

#include <cstddef>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/dataset.h"

namespace vexo {

// The key of the pinned group's header.
inline constexpr std::string_view kPinnedGroupKey = "★";

struct ChannelGroupHeader {
  std::string key;
  std::size_t count = 0;
  bool collapsed = false;
  bool operator==(const ChannelGroupHeader&) const = default;
};

struct ChannelRow {
  std::size_t index = 0;  // into the session's channel table
  bool operator==(const ChannelRow&) const = default;
};

using ChannelListRow = std::variant<ChannelGroupHeader, ChannelRow>;

// A name's group: the text before its first space, full stop or underscore (the whole name
// without one; empty when the name starts with one).
std::string_view channel_group_key(std::string_view name);

// The list's rows from the matching indices in their shown order (`search_channels`).
// Pinned channels show only in the pinned group, which never collapses; the other groups
// come in the order of their first member.
// `is_pinned` is asked once per match, `is_collapsed` once per group, so the state may keep
// its sets in whatever container it likes.
std::vector<ChannelListRow> build_channel_rows(
    const Dataset& ds, std::span<const std::size_t> matches,
    const std::function<bool(const std::string& name)>& is_pinned,
    const std::function<bool(const std::string& key)>& is_collapsed);
std::vector<ChannelListRow> build_channel_rows(const Dataset& ds,
                                               std::span<const std::size_t> matches,
                                               const std::set<std::string>& pins,
                                               const std::set<std::string>& collapsed_groups);

// "square-function" for a formula channel, "sigma" for another computed one, else
// "chart-line".
std::string_view channel_kind_icon(const Channel& ch);

// The dimmed note after a formula channel's name when the formula names channels the session
// lacks ("manquants : a, b"); empty otherwise.
std::string channel_missing_note(const Dataset& ds, const Channel& ch);

// The rate (whole hertz from 1 Hz, two decimals below, nothing without an estimate) and the
// unit after two spaces; the decimal point is the same in both languages.
std::string channel_rate_text(double rate_hz, std::string_view unit);

}  // namespace vexo
