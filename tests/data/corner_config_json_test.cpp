// Stored form of the corner thresholds: the layout, both accepted shapes, optional records,
// and the refusals that make the enclosing document unreadable.

#include "data/corner_config_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "json/error_cases.h"
#include "json/json_record.h"

namespace vexo {
namespace {

// Takes a bare record as a complete document, so the round trip and both accepted shapes run
// through the same reader; the refusals hand that reader to the shared error checker instead.
Result<CornerConfig> read(std::string_view doc) {
  return json::read_document(doc, read_corner_config);
}

TEST(CornerConfigJson, WrittenAsAnObjectInOrder) {
  // A default-constructed config pins the default thresholds as well as the key order, so changing
  // either one breaks this text. Whole numbers keep their ".0".
  EXPECT_EQ(json::write_document(CornerConfig{}, json::Form::Compact, write_corner_config),
            R"({"r_enter":150.0,"min_angle_deg":25.0,"merge_gap_m":25.0})");
  const CornerConfig v{80.5, 40.0, 12.25};
  EXPECT_EQ(json::write_document(v, json::Form::Pretty, write_corner_config), R"({
  "r_enter": 80.5,
  "min_angle_deg": 40.0,
  "merge_gap_m": 12.25
})");
  for (json::Form form : {json::Form::Compact, json::Form::Pretty}) {
    auto back = read(json::write_document(v, form, write_corner_config));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, v);
  }
}

TEST(CornerConfigJson, ReadsObjectsInAnyOrderAndArraysOfThree) {
  struct Case {
    const char* doc;
    CornerConfig want;
  };
  // Unknown keys are skipped together with their nested values, and whole numbers are accepted for
  // the thresholds. An array is positional: r_enter, min_angle_deg, merge_gap_m.
  const Case cases[] = {
      {R"({"merge_gap_m":10,"r_enter":100,"min_angle_deg":30})", {100, 30, 10}},
      {R"({"r_enter":100,"extra":[1,{"a":2}],"min_angle_deg":30,"merge_gap_m":10})", {100, 30, 10}},
      {"[100, 30.5, 10]", {100, 30.5, 10}},
  };
  for (const Case& c : cases) {
    auto got = read(c.doc);
    ASSERT_TRUE(got.ok()) << c.doc << ": " << got.error();
    EXPECT_EQ(*got, c.want) << c.doc;
  }
  // A null record reads successfully as an empty optional, which keeps "not stored" apart from a
  // malformed record.
  auto absent = json::read_document("null", json::read_optional<read_corner_config>);
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->has_value());
}

TEST(CornerConfigJson, MalformedRecordsAreErrors) {
  // Message and position are both pinned. With four elements, three are read and the fourth, at
  // column 11, counts as trailing characters, whereas two elements give a length error at the
  // closing bracket.
  json::expect_read_errors(
      read_corner_config,
      {
          {R"({"r_enter":100,"min_angle_deg":30})",
           "missing field `merge_gap_m` at line 1 column 34"},
          {R"({"r_enter":1,"r_enter":2,"min_angle_deg":3,"merge_gap_m":4})",
           "duplicate field `r_enter` at line 1 column 23"},
          {R"({"r_enter":"x","min_angle_deg":3,"merge_gap_m":4})",
           "invalid type: string \"x\", expected f64 at line 1 column 14"},
          {"[1, 2]",
           "invalid length 2, expected struct CornerConfig with 3 elements at line 1 column 6"},
          {"[1, 2, 3, 4]", "trailing characters at line 1 column 11"},
          {"7", "invalid type: integer `7`, expected struct CornerConfig at line 1 column 1"},
      });
}

}  // namespace
}  // namespace vexo
