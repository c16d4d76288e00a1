// The kept rows of the channel list follow every input they are made from: the names, the
// search, the sort switch, the pins and the collapsed groups.
#include "session/channel_panel/channel_list_cache.h"

#include <gtest/gtest.h>

#include "app/shell_test_support.h"

namespace vexo {
namespace {

ChannelListRow header(std::string key, std::size_t count, bool collapsed = false) {
  return ChannelGroupHeader{std::move(key), count, collapsed};
}
ChannelListRow row(std::size_t i) {
  return ChannelRow{i};
}

TEST(ChannelListCache, RowsFollowEachInput) {
  Dataset ds = testing::small_session(3, {"b_1", "a_2", "b_3"});
  ChannelListCache cache;
  ChannelNameIndex names;
  std::unordered_map<std::string, bool> pins;
  std::set<std::string> collapsed;
  const auto rows = [&](std::string_view search, bool sort) {
    return channel_list_rows(cache, names, ds, search, sort, pins, collapsed).rows;
  };
  using Rows = std::vector<ChannelListRow>;
  EXPECT_EQ(rows("", false), (Rows{header("b", 2), row(0), row(2), header("a", 1), row(1)}));
  EXPECT_EQ(rows("", true), (Rows{header("a", 1), row(1), header("b", 2), row(0), row(2)}));
  EXPECT_EQ(rows("3", true), (Rows{header("b", 1), row(2)}));
  EXPECT_EQ(cache.matches, 1u);

  pins["a_2"] = true;
  EXPECT_EQ(rows("", false), (Rows{header("★", 1), row(1), header("b", 2), row(0), row(2)}));
  pins["a_2"] = false;
  EXPECT_EQ(rows("", false), (Rows{header("b", 2), row(0), row(2), header("a", 1), row(1)}));

  collapsed.insert("b");
  EXPECT_EQ(rows("", false), (Rows{header("b", 2, true), header("a", 1), row(1)}));
  collapsed.clear();

  ds.channels[1].name = "b_2";  // the same number of channels, another name
  EXPECT_EQ(rows("", false), (Rows{header("b", 3), row(0), row(1), row(2)}));
  ds.channels.pop_back();
  EXPECT_EQ(rows("", false), (Rows{header("b", 2), row(0), row(1)}));
}

}  // namespace
}  // namespace vexo
