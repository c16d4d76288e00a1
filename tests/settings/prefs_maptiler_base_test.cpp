// The MapTiler Cloud API's address in the preferences file: kept through a round trip and
// absent from the file when never set.

#include <gtest/gtest.h>

#include <string>

#include "json/json_record.h"
#include "settings/prefs_json.h"

namespace vexo {
namespace {

TEST(PrefsMapTilerBase, RoundTripKeepsTheAddressAndAnUnsetOneIsNotWritten) {
  const std::optional<std::string> cases[] = {std::nullopt, "http://127.0.0.1:8766"};
  for (const auto& base : cases) {
    Prefs p;
    p.user.openf1_api_base = "https://mirror.example/openf1";
    p.user.maptiler_api_base = base;
    const std::string text = json::write_document(p, json::Form::Pretty, write_prefs);
    EXPECT_EQ(text.find("maptiler_api_base") != std::string::npos, base.has_value()) << text;
    auto back = json::read_document(text, read_prefs);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->user.maptiler_api_base, base);
    EXPECT_EQ(back->user.openf1_api_base, p.user.openf1_api_base);
  }
  EXPECT_FALSE(json::read_document(std::string_view(R"({"maptiler_api_base":[]})"), read_prefs));
}

}  // namespace
}  // namespace vexo
