// Channel search and ordering: trimming and Unicode lower-casing of the query, substring
// matching, the stable name sort, and the cached index giving the same answers.
#include "data/channel_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo {
namespace {

using Indices = std::vector<std::size_t>;

struct SearchCase {
  const char* what;
  std::vector<std::string> names;
  std::string query;
  bool sort;
  Indices expected;
};

const std::vector<SearchCase>& search_cases() {
  static const std::vector<SearchCase> cases = {
      {"empty query matches all", {"b", "a", "c"}, "", false, {0, 1, 2}},
      {"blank query matches all", {"b", "a"}, " \t\u00a0", false, {0, 1}},
      {"query trimmed and lower-cased",
       {"rpm", "Engine_RPM", "rpm_limit", "r_pm"},
       " RPM ",
       false,
       {0, 1, 2}},
      {"query is one substring, not words", {"gps_lat", "gps lat x"}, "gps lat", false, {1}},
      {"sort by lower-cased name", {"Zeta", "alpha", "Beta"}, "", true, {1, 2, 0}},
      {"equal lower-cased names keep table order",
       {"rpm", "RPM", "Rpm", "a"},
       "",
       true,
       {3, 0, 1, 2}},
      {"unsorted keeps table order with repeats", {"x", "x", "x"}, "x", false, {0, 1, 2}},
      {"prefix sorts first", {"abcd", "abc", "ab"}, "", true, {2, 1, 0}},
      {"digits are bytes: 10 before 2", {"run2", "run10"}, "", true, {1, 0}},
      {"accented capitals match lower case",
       {"Température_Eau", "TEMPÉRATURE huile", "temperature"},
       "tempé",
       false,
       {0, 1}},
      {"accented query in capitals", {"été_max", "ete"}, "ÉTÉ", false, {0}},
      // UTF-8 bytes of é (C3 A9) sort after every ASCII letter.
      {"sort is byte order of UTF-8", {"équipe", "Zone", "ecart"}, "", true, {2, 1, 0}},
      // ICU's full mapping: a final capital sigma lower-cases to ς, inside a word to σ.
      {"final sigma", {"ΟΔΟΣ", "οδοσ"}, "οδος", false, {0}},
      {"German sharp s stays itself", {"STRASSE", "Straße"}, "straß", false, {1}},
      {"empty table", {}, "rpm", true, {}},
  };
  return cases;
}

TEST(ChannelSearch, Cases) {
  for (const SearchCase& c : search_cases()) {
    EXPECT_EQ(search_channels(c.names, c.query, c.sort), c.expected) << c.what;
    ChannelNameIndex index;
    index.update(c.names);
    EXPECT_EQ(search_channels(index, c.query, c.sort), c.expected) << c.what << " (index)";
  }
}

TEST(ChannelSearch, MatchAndCompareHelpers) {
  EXPECT_TRUE(channel_matches_search("", "anything"));
  EXPECT_TRUE(channel_matches_search("rpm", "Engine_RPM"));
  EXPECT_FALSE(channel_matches_search("rpm", "r_pm"));
  // The needle is taken as given: a capital needle matches nothing lower-cased.
  EXPECT_FALSE(channel_matches_search("RPM", "rpm"));
  const std::vector<std::string> names = {"Beta", "alpha", "ALPHA"};
  EXPECT_TRUE(compare_names_caseless(names, 1, 0));
  EXPECT_FALSE(compare_names_caseless(names, 0, 1));
  EXPECT_FALSE(compare_names_caseless(names, 1, 2));
  EXPECT_FALSE(compare_names_caseless(names, 2, 1));
}

TEST(ChannelNameIndex, RebuildsOnlyWhenTheNamesChange) {
  ChannelNameIndex index;
  std::vector<std::string> names = {"RPM", "Speed"};
  EXPECT_TRUE(index.update(names));
  EXPECT_FALSE(index.update(names));
  EXPECT_EQ(index.lowered(1), "speed");
  names[1] = "SPEED_kmh";  // same count, one renamed
  EXPECT_TRUE(index.update(names));
  EXPECT_EQ(search_channels(index, "kmh", false), Indices({1}));
  names.push_back("gear");
  EXPECT_TRUE(index.update(names));
  EXPECT_EQ(index.size(), 3u);
  names.pop_back();
  EXPECT_TRUE(index.update(names));
  EXPECT_EQ(index.size(), 2u);

  Dataset ds;
  ds.channels.push_back(Channel{.name = "Gear"});
  EXPECT_TRUE(index.update(ds));
  EXPECT_EQ(search_channels(index, "GEAR", false), Indices({0}));
  EXPECT_FALSE(index.update(ds));
}

}  // namespace
}  // namespace vexo
