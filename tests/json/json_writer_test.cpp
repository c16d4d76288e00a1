// Layout of the two output forms and the escaping of texts.

#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vexo::json {
namespace {

// A record of every shape: scalars, an empty list, a one-element list, a nested record,
// a variant with fields, a variant with one value and a unit variant.
void write_sample(Writer& w) {
  // Calls have to nest as the document does. A field_ call writes key and value together, while
  // key() must be followed by the list, object or variant it belongs to.
  w.begin_object();
  w.field_string("title", "Tour");
  w.key("pins");
  write_list(w, std::vector<double>{}, write_f64);
  w.key("one");
  write_list(w, std::vector<std::uint32_t>{7}, write_u32);
  w.key("inner");
  w.begin_object();
  w.field_bool("open", true);
  w.field_opt_f64("max", std::nullopt);
  w.end_object();
  w.key("y");
  // A variant with a payload is an object with one key: begin_variant opens it with the name, the
  // next value written is the payload, and end_variant closes it. A unit variant, as for mode
  // below, is just a string.
  w.begin_variant("SharedFixed");
  w.begin_object();
  w.field_f64("min", 0.0);
  w.field_f64("max", 1.0);
  w.end_object();
  w.end_variant();
  w.key("ref");
  w.begin_variant("Custom");
  w.f64(2.5);
  w.end_variant();
  w.key("mode");
  w.unit_variant("Tiles");
  w.key("empty");
  w.begin_object();
  w.end_object();
  w.end_object();
}

TEST(JsonWriter, CompactFormHasNoWhitespace) {
  std::string out;
  Writer w(out, Form::Compact);
  write_sample(w);
  EXPECT_EQ(
      out,
      R"({"title":"Tour","pins":[],"one":[7],"inner":{"open":true,"max":null},)"
      R"("y":{"SharedFixed":{"min":0.0,"max":1.0}},"ref":{"Custom":2.5},"mode":"Tiles","empty":{}})");
}

// Each level adds two spaces. An empty list or object stays on one line, as pins and empty do,
// whereas a single element already gets a line of its own.
TEST(JsonWriter, PrettyFormLayout) {
  std::string out;
  Writer w(out, Form::Pretty);
  write_sample(w);
  EXPECT_EQ(out, R"({
  "title": "Tour",
  "pins": [],
  "one": [
    7
  ],
  "inner": {
    "open": true,
    "max": null
  },
  "y": {
    "SharedFixed": {
      "min": 0.0,
      "max": 1.0
    }
  },
  "ref": {
    "Custom": 2.5
  },
  "mode": "Tiles",
  "empty": {}
})");
}

TEST(JsonWriter, TopLevelListAndNestedArrays) {
  // The lambda ignores the 0, which only fills the value parameter. f64 keeps a decimal part, as
  // in 0.0, while u64 writes plain digits.
  const std::string compact = write_document(0, Form::Compact, [](Writer& w, int) {
    w.begin_array();
    w.begin_array();
    w.f64(0.0);
    w.f64(0.01);
    w.u64(1000);
    w.end_array();
    w.begin_array();
    w.end_array();
    w.end_array();
  });
  EXPECT_EQ(compact, "[[0.0,0.01,1000],[]]");
  const std::string pretty = write_document(0, Form::Pretty, [](Writer& w, int) {
    w.begin_array();
    w.string("a");
    w.begin_object();
    w.field_u8("r", 255);
    w.end_object();
    w.end_array();
  });
  EXPECT_EQ(pretty, "[\n  \"a\",\n  {\n    \"r\": 255\n  }\n]");
}

TEST(JsonWriter, EscapesOnlyQuotesBackslashesAndControls) {
  struct Case {
    std::string text;
    const char* json;
  };
  const Case cases[] = {
      {"a\"b\\c\td\ne", R"("a\"b\\c\td\ne")"},
      {"\b\f\r", R"("\b\f\r")"},
      {std::string("\x1b\x01\x00\x1f", 4), R"("\u001b\u0001\u0000\u001f")"},
      {"é…°/", "\"é…°/\""},  // UTF-8 and the solidus as they are
      {"\x7f", "\"\x7f\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) {
    std::string out;
    Writer(out, Form::Compact).string(c.text);
    EXPECT_EQ(out, c.json);
  }
  std::string key_out;
  Writer w(key_out, Form::Compact);
  w.begin_object();
  w.field_null("k\"ey");
  w.end_object();
  EXPECT_EQ(key_out, R"({"k\"ey":null})");
}

TEST(JsonWriter, NonFiniteValuesAreNullEverywhere) {
  const double nan = std::nan("");
  std::string out;
  Writer w(out, Form::Compact);
  w.begin_object();
  w.field_f64("a", nan);
  // A present but infinite optional gives the same null as an absent one, so a reader cannot tell
  // the two apart.
  w.field_opt_f32("b", std::numeric_limits<float>::infinity());
  w.key("rect");
  write_list(w, std::vector<float>{1.0f, -std::numeric_limits<float>::infinity()}, write_f32);
  w.key("ref");
  w.begin_variant("Custom");
  w.f64(nan);
  w.end_variant();
  w.end_object();
  EXPECT_EQ(out, R"({"a":null,"b":null,"rect":[1.0,null],"ref":{"Custom":null}})");
}

TEST(JsonWriter, AppendsToTheCallersBuffer) {
  std::string out = "head:";
  Writer w(out, Form::Pretty);
  // This is the largest 64-bit unsigned value; a detour through double would change its last
  // digits.
  w.u64(18446744073709551615u);
  EXPECT_EQ(out, "head:18446744073709551615");
}

}  // namespace
}  // namespace vexo::json
