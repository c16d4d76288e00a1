// Rows of the channel list: the pinned group, groups by name prefix in order of first member,
// collapsed groups, and the kind icon and rate texts of a row.
#include "session/channel_panel/channel_rows.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/channel_search.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using Names = std::set<std::string>;

Dataset session(std::vector<std::string> names) {
  Dataset ds;
  for (auto& n : names) ds.channels.push_back(Channel{.name = std::move(n)});
  return ds;
}

// Stands for a search that matches every channel, in the session's own order.
std::vector<std::size_t> all(const Dataset& ds) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < ds.channels.size(); ++i) out.push_back(i);
  return out;
}

ChannelListRow rows_header(std::string key, std::size_t count, bool collapsed = false) {
  return ChannelGroupHeader{std::move(key), count, collapsed};
}
ChannelListRow rows_row(std::size_t i) {
  return ChannelRow{i};
}

// The key is the text before the first underscore, dot or space. A name without a separator is its
// own key, and one that starts with a separator gets the empty key.
TEST(ChannelRows, GroupKeys) {
  EXPECT_EQ(channel_group_key("gps_lat"), "gps");
  EXPECT_EQ(channel_group_key("gps.lng"), "gps");
  EXPECT_EQ(channel_group_key("Engine speed"), "Engine");
  EXPECT_EQ(channel_group_key("rpm"), "rpm");
  EXPECT_EQ(channel_group_key("_hidden"), "");
  EXPECT_EQ(channel_group_key(""), "");
}

// Members need not be neighbours: "rpm_limit" at index 4 joins the group opened by "rpm" at index
// 0. The empty key of "_x" still gets a header of its own.
TEST(ChannelRows, GroupsInOrderOfFirstMember) {
  const Dataset ds = session({"rpm", "gps_lat", "gps.lng", "_x", "rpm_limit"});
  const auto rows = build_channel_rows(ds, all(ds), Names{}, Names{});
  const std::vector<ChannelListRow> expected = {
      rows_header("rpm", 2), rows_row(0), rows_row(4), rows_header("gps", 2), rows_row(1), rows_row(2), rows_header("", 1), rows_row(3)};
  EXPECT_EQ(rows, expected);
}

// A pinned channel leaves its name group, so "gps" counts 1 with only "gps_lat" left, and "speed",
// whose sole member is pinned, has no group at all.
TEST(ChannelRows, PinnedFirstAndOnlyThere) {
  const Dataset ds = session({"rpm", "gps_lat", "gps_lng", "speed"});
  // "gone" names no channel of this session and shows nothing.
  const std::set<std::string> pins = {"gps_lng", "speed", "gone"};
  const auto rows = build_channel_rows(ds, all(ds), pins, {});
  const std::vector<ChannelListRow> expected = {
      rows_header("★", 2), rows_row(2), rows_row(3), rows_header("rpm", 1), rows_row(0), rows_header("gps", 1), rows_row(1)};
  EXPECT_EQ(rows, expected);
}

TEST(ChannelRows, SearchFiltersPinsAndKeepsCollapsedHeaders) {
  const Dataset ds = session({"rpm", "gps_lat", "gps_lng", "speed"});
  // The search leaves indices 1 and 2, so the pinned "speed" drops out. "gps_lng" goes to the
  // pinned group, which leaves "gps" with a count of 1 and, being collapsed, no rows.
  const auto matches =
      search_channels(std::vector<std::string>{"rpm", "gps_lat", "gps_lng", "speed"}, "gps", false);
  const auto rows = build_channel_rows(ds, matches, {"speed", "gps_lng"}, {"gps"});
  // The pinned header counts only matching pins; a collapsed group keeps its header.
  const std::vector<ChannelListRow> expected = {rows_header("★", 1), rows_row(2), rows_header("gps", 1, true)};
  EXPECT_EQ(rows, expected);
  // With no matches there are no rows, not even a pinned header, although "speed" is pinned.
  EXPECT_TRUE(build_channel_rows(ds, {}, Names{"speed"}, Names{}).empty());
}

// Group order follows the order of the matches, not the channel indices: index 2 comes first and
// opens "gps", index 0 joins it, then index 1 opens "rpm".
TEST(ChannelRows, SortedMatchesKeepTheirOrderInsideGroups) {
  const Dataset ds = session({"gps_z", "rpm", "gps_a"});
  const std::vector<std::size_t> sorted = {2, 0, 1};  // gps_a, gps_z, rpm
  const std::vector<ChannelListRow> expected = {rows_header("gps", 2), rows_row(2), rows_row(0), rows_header("rpm", 1),
                                                rows_row(1)};
  EXPECT_EQ(build_channel_rows(ds, sorted, Names{}, Names{}), expected);
}

TEST(ChannelRows, PinsAndCollapsedGroupsFromAnyContainer) {
  const Dataset ds = session({"rpm", "gps_lat", "gps_lng"});
  // Pins kept as a name → flag map: a false flag is not a pin.
  const std::unordered_map<std::string, bool> pins = {{"gps_lat", true}, {"rpm", false}};
  // Here the pins and the collapsed groups are given as predicates on the name and the key instead
  // of as sets, so the caller may keep them in any form.
  const auto rows = build_channel_rows(
      ds, all(ds),
      [&](const std::string& name) {
        // A name missing from the map counts as not pinned, the same as a false flag; find also
        // works on the const map, which operator[] does not.
        const auto it = pins.find(name);
        return it != pins.end() && it->second;
      },
      [](const std::string& key) { return key == "gps"; });
  const std::vector<ChannelListRow> expected = {rows_header("★", 1), rows_row(1), rows_header("rpm", 1), rows_row(0),
                                                rows_header("gps", 1, true)};
  EXPECT_EQ(rows, expected);
}

// The formula decides between the two virtual kinds: is_virtual alone gives "sigma", and with a
// formula set the icon is "square-function".
TEST(ChannelRows, KindIcon) {
  Channel plain{.name = "a"};
  Channel computed{.name = "b", .is_virtual = true};
  Channel formula{.name = "c", .formula = std::string("a*2"), .is_virtual = true};
  EXPECT_EQ(channel_kind_icon(plain), "chart-line");
  EXPECT_EQ(channel_kind_icon(computed), "sigma");
  EXPECT_EQ(channel_kind_icon(formula), "square-function");
}

TEST(ChannelRows, RateText) {
  ScopedLang lang(Lang::Fr);
  struct Case {
    double rate;
    const char* unit;
    const char* expected;
  };
  // Rates from 1 Hz up are rounded to whole numbers, so 99.6 reads 100, and 0.5 keeps two
  // decimals. Zero, negative and NaN rates print nothing, but a unit keeps its two leading spaces
  // even when it stands alone.
  const Case cases[] = {
      {100.0, "", "100 Hz"},
      {0.5, "", "0,50 Hz"},
      {0.0, "bar", "  bar"},
      {-3.0, "", ""},
      {99.6, "km/h", "100 Hz  km/h"},
      {1.0, "", "1 Hz"},
      {std::numeric_limits<double>::quiet_NaN(), "m", "  m"},
  };
  for (const Case& c : cases) EXPECT_EQ(channel_rate_text(c.rate, c.unit), c.expected) << c.rate;
  // The same rate is formatted again after the switch, so the decimal sign must follow the current
  // language on each call.
  lang.set(Lang::En);
  EXPECT_EQ(channel_rate_text(0.5, ""), "0.50 Hz");
}

}  // namespace
}  // namespace vexo
