// Stored form of the appearance settings: the member defaults (which differ from the
// framework's untouched appearance), the exact variant names, and the 32-bit number forms.

#include "settings/settings_json.h"

#include <gtest/gtest.h>

#include <string>

#include "json/json_record.h"

namespace vexo {
namespace {

// Returns the reader's own result, so tests can check refusals and their texts as well as values.
Result<fw::Settings> settings_read(std::string_view doc) {
  return json::read_document(doc, read_settings);
}

TEST(SettingsJson, AbsentMembersTakeTheRecordDefaultsNotTheUntouchedAppearance) {
  struct Case {
    std::string_view doc;
    fw::Settings want;
  };
  // Theme falls back to Paper here. The array form is positional (theme, font_size, buttons,
  // scale), and an empty array leaves every position to its default, just as an empty object does.
  // A variant may also be spelt as an object with a null payload, and unknown keys are skipped
  // together with their nested content.
  const Case cases[] = {
      {"{}", {fw::Theme::Paper, 13.0f, fw::ButtonStyle::Filled, 1.0f}},
      {"[]", {fw::Theme::Paper, 13.0f, fw::ButtonStyle::Filled, 1.0f}},
      {R"({"theme":"Lab"})", {fw::Theme::Lab, 13.0f, fw::ButtonStyle::Filled, 1.0f}},
      {R"({"buttons":{"Hairline":null},"font_size":14})",
       {fw::Theme::Paper, 14.0f, fw::ButtonStyle::Hairline, 1.0f}},
      {R"(["Draft", 11.5, "Hairline", 1.25])",
       {fw::Theme::Draft, 11.5f, fw::ButtonStyle::Hairline, 1.25f}},
      {R"({"scale":2,"extra":[{"a":[1,2]}]})",
       {fw::Theme::Paper, 13.0f, fw::ButtonStyle::Filled, 2.0f}},
  };
  for (const auto& c : cases) {
    auto v = settings_read(c.doc);
    ASSERT_TRUE(v.ok()) << c.doc << ": " << v.error();
    EXPECT_TRUE(same_settings(*v, c.want)) << c.doc;
  }
}

TEST(SettingsJson, RefusesWrongNamesNullsAndRepeatedKeys) {
  // Names are case-sensitive, null does not count as absent, a number in quotes is not a number,
  // and a repeated key is refused even when both values agree. The last array has five elements
  // where the record has four.
  const std::string_view docs[] = {
      R"({"theme":"night"})",
      R"({"theme":null})",
      R"({"buttons":"filled"})",
      R"({"font_size":null})",
      R"({"scale":"1.0"})",
      R"({"theme":"Lab","theme":"Lab"})",
      R"(null)",
      R"(["Paper",13,"Filled",1,0])",
  };
  for (auto doc : docs) EXPECT_FALSE(settings_read(doc).ok()) << doc;
  auto bad = settings_read(R"({"theme":"night"})");
  ASSERT_FALSE(bad.ok());
  // The message must quote the offending name, so only that part of it is checked.
  EXPECT_NE(bad.error().find("unknown variant `night`"), std::string::npos) << bad.error();
}

TEST(SettingsJson, WritesEveryMemberInOrderAtThirtyTwoBitPrecision) {
  const fw::Settings v{fw::Theme::Oscilloscope, 14.0f, fw::ButtonStyle::Hairline, 1.25f};
  EXPECT_EQ(json::write_document(v, json::Form::Compact, write_settings),
            R"({"theme":"Oscilloscope","font_size":14.0,"buttons":"Hairline","scale":1.25})");
  // Neither 0.55f nor 1.1f is exact in binary: widened to double, 1.1f would print as about
  // 1.1000000238. The writer must give the shortest text that identifies the 32-bit value.
  const fw::Settings odd{fw::Theme::System, 0.55f, fw::ButtonStyle::Filled, 1.1f};
  EXPECT_EQ(json::write_document(odd, json::Form::Compact, write_settings),
            R"({"theme":"System","font_size":0.55,"buttons":"Filled","scale":1.1})");
  // Reads the indented form back, so white space is covered as well as the numbers.
  auto back = settings_read(json::write_document(odd, json::Form::Pretty, write_settings));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_TRUE(same_settings(*back, odd));
}

}  // namespace
}  // namespace vexo
