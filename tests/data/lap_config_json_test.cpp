// Stored forms of the lap-split settings: the exact layouts of both forms, the defaults,
// round trips, and the refusals that make a header or layout unreadable.

#include "data/lap_config_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/error_cases.h"
#include "json/json_record.h"

namespace vexo {
namespace {

// Checks how the lap-split settings are written to JSON and read back. The two helpers join the
// record's writer and reader to the whole-document functions, and a sample with a gate feeds both
// the layout test and the round trips. Further tests follow non-finite numbers to null and back,
// leave members out, use the array forms, and match refusals by message and position.
std::string lap_config_write(const LapConfig& v, json::Form form) {
  return json::write_document(v, form, write_lap_config);
}

Result<LapConfig> lap_config_read(std::string_view doc) {
  return json::read_document(doc, read_lap_config);
}

LapConfig sample_with_gate() {
  LapConfig v;
  v.manual = {61.25, 124.5};
  v.gate = GateConfig{{0.5, 1.5}, {2.5, 3.5}};
  // Differs from the default of 5.0, so a minimum lost on the way would be noticed.
  v.min_lap_s = 20.0;
  return v;
}

TEST(LapConfigJson, PrettyAndCompactLayouts) {
  EXPECT_EQ(lap_config_write(sample_with_gate(), json::Form::Pretty), R"({
  "manual": [
    61.25,
    124.5
  ],
  "trigger": null,
  "gate": {
    "a": [
      0.5,
      1.5
    ],
    "b": [
      2.5,
      3.5
    ]
  },
  "min_lap_s": 20.0,
  "lap0": null
})");
  EXPECT_EQ(
      lap_config_write(sample_with_gate(), json::Form::Compact),
      R"({"manual":[61.25,124.5],"trigger":null,"gate":{"a":[0.5,1.5],"b":[2.5,3.5]},"min_lap_s":20.0,"lap0":null})");
  // Unset optional records are written as null and an empty list as [], so the five members are
  // present in the text whatever is set.
  EXPECT_EQ(lap_config_write(LapConfig{}, json::Form::Compact),
            R"({"manual":[],"trigger":null,"gate":null,"min_lap_s":5.0,"lap0":null})");
  LapConfig trig;
  trig.trigger = TriggerConfig{"beacon", 0.5, TriggerEdge::Falling};
  trig.lap0 = Lap0Config{3.0, 8.0};
  EXPECT_EQ(lap_config_write(trig, json::Form::Compact),
            R"({"manual":[],"trigger":{"channel":"beacon","threshold":0.5,"edge":"Falling"},)"
            R"("gate":null,"min_lap_s":5.0,"lap0":{"stop_kmh":3.0,"go_kmh":8.0}})");
}

TEST(LapConfigJson, NonFiniteNumbersAreWrittenAsNull) {
  LapConfig v;
  // Inside a list, a non-finite number keeps its place as null. Leaving it out would shift the
  // entries after it.
  v.manual = {NAN, INFINITY, 1.5};
  v.trigger = TriggerConfig{"t", -INFINITY, TriggerEdge::Both};
  v.gate = GateConfig{{NAN, 1.0}, {2.0, INFINITY}};
  v.min_lap_s = NAN;
  v.lap0 = Lap0Config{NAN, 3.0};
  EXPECT_EQ(lap_config_write(v, json::Form::Compact),
            R"({"manual":[null,null,1.5],"trigger":{"channel":"t","threshold":null,"edge":"Both"},)"
            R"("gate":{"a":[null,1.0],"b":[2.0,null]},"min_lap_s":null,)"
            R"("lap0":{"stop_kmh":null,"go_kmh":3.0}})");
}

// What a non-finite number was written as reads back instead of voiding the layout or the
// session header: a number with a default takes it, a required one is NaN again.
TEST(LapConfigJson, NullNumbersReadAsTheDefaultOrNaN) {
  auto v = lap_config_read(
      R"({"trigger":{"channel":"t","threshold":null},"min_lap_s":null,)"
      R"("lap0":{"stop_kmh":null,"go_kmh":3.0}})");
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(v->min_lap_s, 5.0);
  // Both records must be there before the lines below look inside them; reaching into an empty
  // optional is undefined.
  ASSERT_TRUE(v->trigger && v->lap0);
  // The threshold and stop_kmh have no default to fall back on, unlike min_lap_s above, which
  // became 5.0.
  EXPECT_TRUE(std::isnan(v->trigger->threshold));
  EXPECT_TRUE(std::isnan(v->lap0->stop_kmh));
  EXPECT_EQ(v->lap0->go_kmh, 3.0);
}

TEST(LapConfigJson, RoundTripsInBothForms) {
  LapConfig v = sample_with_gate();
  // The channel name holds quotes and a newline, so this round trip also depends on string
  // escaping and unescaping agreeing.
  v.trigger = TriggerConfig{"lap \"beacon\"\n", -1e-7, TriggerEdge::Both};
  v.lap0 = Lap0Config{0.1, 1e16};
  // This is the double next to 0.3 and needs all 17 significant digits; a writer that rounded more
  // would read back as 0.3 and fail the comparison.
  v.manual.push_back(0.30000000000000004);
  for (const auto form : {json::Form::Compact, json::Form::Pretty}) {
    auto back = lap_config_read(lap_config_write(v, form));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, v);
  }
}

TEST(LapConfigJson, AbsentMembersTakeTheirDefaults) {
  // A null trigger counts as unset, just like a missing one, and the unknown member is skipped
  // along with its nested value.
  for (const char* doc : {"{}", "[]", R"({"trigger":null,"unknown":{"x":[1,2]}})"}) {
    auto v = lap_config_read(doc);
    ASSERT_TRUE(v.ok()) << doc << ": " << v.error();
    EXPECT_EQ(*v, LapConfig{}) << doc;
    EXPECT_EQ(v->min_lap_s, 5.0);
  }
  auto trig = lap_config_read(R"({"trigger":{"threshold":2,"channel":"rpm"}})");
  ASSERT_TRUE(trig.ok()) << trig.error();
  // Members may come in any order, and a trigger without an edge fires on Rising.
  EXPECT_EQ(trig->trigger, (TriggerConfig{"rpm", 2.0, TriggerEdge::Rising}));
  // Array forms of the nested records.
  auto arrays = lap_config_read(R"([[10], ["rpm", 1.5], [[1,2],[3,4]], 30, [1, 2]])");
  ASSERT_TRUE(arrays.ok()) << arrays.error();
  EXPECT_EQ(arrays->manual, std::vector<double>{10.0});
  // The array gives two of the trigger's three elements, which is enough because the edge comes
  // last and has a default.
  EXPECT_EQ(arrays->trigger, (TriggerConfig{"rpm", 1.5, TriggerEdge::Rising}));
  EXPECT_EQ(arrays->gate, (GateConfig{{1, 2}, {3, 4}}));
  EXPECT_EQ(arrays->lap0, (Lap0Config{1, 2}));
  // An edge may also be written as an object with its name as the key and null as the value.
  auto edge = lap_config_read(R"({"trigger":{"channel":"a","threshold":0,"edge":{"Both":null}}})");
  ASSERT_TRUE(edge.ok()) << edge.error();
  EXPECT_EQ(edge->trigger->edge, TriggerEdge::Both);
}

// Optional elements do not excuse required ones: ["ch"] stops at length 1 because the threshold is
// missing, while a fourth trigger element is trailing characters at 26. A null edge is refused,
// though a null trigger is accepted. Repeated members are refused at every level tried here, at
// the colon after the second key, such as character 27 for min_lap_s, so a later value never
// replaces an earlier one.
TEST(LapConfigJson, Refusals) {
  json::expect_read_errors(
      read_lap_config,
      {
          {R"({"trigger":"x"})",
           "invalid type: string \"x\", expected struct TriggerConfig at line 1 column 14"},
          {R"({"trigger":["ch"]})",
           "invalid length 1, expected struct TriggerConfig with 3 elements at line 1 column 17"},
          {R"({"trigger":{"threshold":1}})", "missing field `channel` at line 1 column 26"},
          {R"({"trigger":{"channel":"a","threshold":1,"edge":"rising"}})",
           "unknown variant `rising`, expected one of `Rising`, `Falling`, `Both` at line 1 column "
           "55"},
          {R"({"trigger":{"channel":"a","threshold":1,"edge":null}})",
           "expected value at line 1 column 48"},
          {R"({"gate":{"a":[1,2]}})", "missing field `b` at line 1 column 19"},
          {R"({"gate":{"a":[1],"b":[1,2]}})",
           "invalid length 1, expected an array of length 2 at line 1 column 16"},
          {R"({"gate":{"a":[1,2,3],"b":[1,2]}})", "trailing characters at line 1 column 19"},
          {R"({"lap0":{"stop_kmh":1}})", "missing field `go_kmh` at line 1 column 22"},
          {R"({"lap0":7})",
           "invalid type: integer `7`, expected struct Lap0Config at line 1 column 9"},
          {R"({"manual":[1,"2"]})", "invalid type: string \"2\", expected f64 at line 1 column 16"},
          {R"({"manual":[1,2,]})", "trailing comma at line 1 column 16"},
          {R"({"min_lap_s":1,"min_lap_s":1})", "duplicate field `min_lap_s` at line 1 column 27"},
          {R"({"gate":{"a":[1,2],"a":[1,2],"b":[3,4]}})",
           "duplicate field `a` at line 1 column 23"},
          {R"({"lap0":{"stop_kmh":1,"go_kmh":2,"go_kmh":3}})",
           "duplicate field `go_kmh` at line 1 column 42"},
          {R"({"lap0":[1]})",
           "invalid length 1, expected struct Lap0Config with 2 elements at line 1 column 11"},
          {R"({"gate":[[1,2]]})",
           "invalid length 1, expected struct GateConfig with 2 elements at line 1 column 15"},
          {R"({"trigger":["x",1,"Both",4]})", "trailing characters at line 1 column 26"},
          {R"(5)", "invalid type: integer `5`, expected struct LapConfig at line 1 column 1"},
      });
}

}  // namespace
}  // namespace vexo
