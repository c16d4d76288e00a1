// The OpenF1 service's address in the preferences file: kept through a round trip, and
// absent from the file when never set, so a file that never named one keeps its text.

#include <gtest/gtest.h>

#include <string>

#include "json/json_record.h"
#include "settings/prefs_json.h"

namespace vexo {
namespace {

TEST(PrefsOpenF1Base, RoundTripKeepsTheAddressAndAnUnsetOneIsNotWritten) {
  const std::optional<std::string> cases[] = {std::nullopt, "http://127.0.0.1:8765/v1",
                                              "https://mirror.example/openf1?k=\"a\""};
  for (const auto& base : cases) {
    Prefs p;
    p.user.map_tiles_plan_url = "https://tiles.example.org/plan";
    p.user.openf1_api_base = base;
    const std::string text = json::write_document(p, json::Form::Pretty, write_prefs);
    EXPECT_EQ(text.find("openf1_api_base") != std::string::npos, base.has_value()) << text;
    auto back = json::read_document(text, read_prefs);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->user.openf1_api_base, base);
    EXPECT_EQ(back->user.map_tiles_plan_url, p.user.map_tiles_plan_url);
  }
  auto refused = json::read_document(std::string_view(R"({"openf1_api_base":7})"), read_prefs);
  EXPECT_FALSE(refused.ok());
}

}  // namespace
}  // namespace vexo
