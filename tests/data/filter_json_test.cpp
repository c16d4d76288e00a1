// Stored form of a signal filter, the same in the layout and in the V3D header.

#include "data/filter_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/error_cases.h"

namespace vexo {
namespace {

// Checks the stored text of a signal filter and what reads back from it. Both helpers wrap the
// filter's own writer and reader in the whole-document functions. The first test goes both ways,
// the next two read texts of other shapes, and the last compares refusals with their messages and
// positions.
std::string filter_write(const Filter& f, json::Form form) {
  return json::write_document(f, form, write_filter);
}
Result<Filter> filter_read(std::string_view doc) {
  return json::read_document(doc, read_filter);
}

TEST(FilterJson, FormsAndRoundTrips) {
  const std::pair<Filter, const char*> cases[] = {
      {FilterNone{}, R"("None")"},
      {FilterLowPass{5.0}, R"({"LowPass":{"cutoff_hz":5.0}})"},
      {FilterMovingAverage{50.0}, R"({"MovingAverage":{"window_ms":50.0}})"},
      {FilterLowPass{0.25}, R"({"LowPass":{"cutoff_hz":0.25}})"},
  };
  // The literal text is read on its own, not just the writer's output, so a mistake shared by
  // writer and reader cannot cancel out. Numbers must keep their ".0".
  for (const auto& [filter, text] : cases) {
    EXPECT_EQ(filter_write(filter, json::Form::Compact), text);
    auto back = filter_read(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, filter);
    auto pretty_back = filter_read(filter_write(filter, json::Form::Pretty));
    ASSERT_TRUE(pretty_back.ok());
    EXPECT_EQ(*pretty_back, filter);
  }
  EXPECT_EQ(filter_write(FilterLowPass{5.0}, json::Form::Pretty),
            "{\n  \"LowPass\": {\n    \"cutoff_hz\": 5.0\n  }\n}");
}

// Reading is wider than writing: a struct variant may be an array of its members, an integer
// stands for a double, and the unknown `extra` is skipped with its nested array.
TEST(FilterJson, AcceptedVariations) {
  const std::pair<const char*, Filter> cases[] = {
      {R"({"None":null})", FilterNone{}},
      {R"({"LowPass":{"cutoff_hz":5}})", FilterLowPass{5.0}},
      {R"({"LowPass":[5]})", FilterLowPass{5.0}},
      {R"({ "MovingAverage" : { "extra" : [1], "window_ms" : 20 } })", FilterMovingAverage{20.0}},
  };
  for (const auto& [doc, filter] : cases) {
    auto v = filter_read(doc);
    ASSERT_TRUE(v.ok()) << doc << ": " << v.error();
    EXPECT_EQ(*v, filter) << doc;
  }
}

// A non-finite cut-off is written as null; it reads back as NaN instead of voiding the
// record that holds the filter (a whole layout).
TEST(FilterJson, ANullValueReadsBackAsNaN) {
  auto v = filter_read(R"({"LowPass":{"cutoff_hz":null}})");
  ASSERT_TRUE(v.ok()) << v.error();
  // NaN never equals itself, so comparing whole filters would fail; the alternative is checked
  // first because std::get throws on another one.
  ASSERT_TRUE(std::holds_alternative<FilterLowPass>(*v));
  EXPECT_TRUE(std::isnan(std::get<FilterLowPass>(*v).cutoff_hz));
}

// The column shows where reading stopped: in {"LowPass":{}} the inner closing brace is character
// 13, where cutoff_hz is known to be missing. With the unknown window_ms skipped first, that brace
// is character 26.
TEST(FilterJson, Refusals) {
  json::expect_read_errors(
      read_filter,
      {
          {R"("LowPass")",
           "invalid type: unit variant, expected struct variant at line 1 column 9"},
          {R"({"LowPass":{}})", "missing field `cutoff_hz` at line 1 column 13"},
          {R"({"LowPass":{"window_ms":5}})", "missing field `cutoff_hz` at line 1 column 26"},
          {R"({"LowPass":[]})",
           "invalid length 0, expected struct variant Filter::LowPass with 1 element at line 1 "
           "column "
           "13"},
          {R"({"MovingAverage":5})",
           "invalid type: integer `5`, expected struct variant Filter::MovingAverage at line 1 "
           "column "
           "18"},
          {R"("Median")",
           "unknown variant `Median`, expected one of `None`, `LowPass`, `MovingAverage` at line 1 "
           "column 8"},
          {R"("none")",
           "unknown variant `none`, expected one of `None`, `LowPass`, `MovingAverage` at line 1 "
           "column 6"},
          {R"({"None":{}})", "invalid type: map, expected unit at line 1 column 8"},
      });
}

}  // namespace
}  // namespace vexo
