// The map's tile server addresses in the preferences file: kept through a round trip,
// absent when never set (the file's text stays as before), and refused when not text.

#include <gtest/gtest.h>

#include <string>

#include "json/json_record.h"
#include "settings/prefs_json.h"

namespace vexo {
namespace {

// Runs the reader on plain text, with no file and no fallback, so a refusal stays visible as an
// error instead of turning into defaults.
Result<Prefs> prefs_tile_servers_read(std::string_view doc) {
  return json::read_document(doc, read_prefs);
}

TEST(PrefsTileServers, RoundTripKeepsEachAddressAloneOrBoth) {
  // The last row carries a query and double quotes, which have to be escaped in the text and come
  // back unchanged.
  const struct {
    std::optional<std::string> plan;
    std::optional<std::string> satellite;
  } cases[] = {
      {"https://tiles.example.org/plan", std::nullopt},
      {std::nullopt, "https://127.0.0.1:8443/sat"},
      {"https://a.example/p?k=1&x=\"q\"", "https://b.example/s"},
  };
  for (const auto& c : cases) {
    Prefs p;
    // A neighbouring member, set to check that the addresses do not disturb it.
    p.user.last_file = "/data/a.vbo";
    p.user.map_tiles_plan_url = c.plan;
    p.user.map_tiles_satellite_url = c.satellite;
    const std::string text = json::write_document(p, json::Form::Pretty, write_prefs);
    // Comparing presence with has_value tests both directions: an unset address leaves no key at
    // all, not even a null.
    EXPECT_EQ(text.find("map_tiles_plan_url") != std::string::npos, c.plan.has_value()) << text;
    EXPECT_EQ(text.find("map_tiles_satellite_url") != std::string::npos, c.satellite.has_value())
        << text;
    auto back = prefs_tile_servers_read(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->user.map_tiles_plan_url, c.plan);
    EXPECT_EQ(back->user.map_tiles_satellite_url, c.satellite);
    EXPECT_EQ(back->user.last_file, p.user.last_file);
  }
}

TEST(PrefsTileServers, AbsentOrNullIsTheServicesOwnAndANonTextRefusesTheFile) {
  auto none = prefs_tile_servers_read(R"({"lang":"En"})");
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_FALSE(none->user.map_tiles_plan_url);
  EXPECT_FALSE(none->user.map_tiles_satellite_url);
  // The writer leaves an unset address out, but the reader also takes an explicit null as unset.
  auto nulls =
      prefs_tile_servers_read(R"({"map_tiles_plan_url":null,"map_tiles_satellite_url":null})");
  ASSERT_TRUE(nulls.ok()) << nulls.error();
  EXPECT_FALSE(nulls->user.map_tiles_plan_url);
  EXPECT_FALSE(nulls->user.map_tiles_satellite_url);
  // A value of the wrong type voids the whole document, not just that address.
  for (const char* doc : {R"({"map_tiles_plan_url":3})", R"({"map_tiles_satellite_url":["x"]})"}) {
    EXPECT_FALSE(prefs_tile_servers_read(doc).ok()) << doc;
  }
}

}  // namespace
}  // namespace vexo
