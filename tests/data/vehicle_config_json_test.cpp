// Stored form of the vehicle profile: both output forms, both accepted shapes, and the
// refusals of an incomplete or repeated record.

#include "data/vehicle_config_json.h"

#include <gtest/gtest.h>

#include <string>

#include "json/error_cases.h"
#include "json/json_record.h"

namespace vexo {
namespace {

// For documents that hold a record. A stored null goes through read_optional instead, as the
// second test shows.
Result<VehicleConfig> vehicle_json_read(std::string_view doc) {
  return json::read_document(doc, deserialize_vehicle_config);
}

// Pins the exact text of both forms, then reads each back. Numbers must return as the same
// doubles, because == on the record has no tolerance.
TEST(VehicleConfigJson, WrittenInFieldOrderAndReadBack) {
  EXPECT_EQ(json::write_document(VehicleConfig{}, json::Form::Compact, write_vehicle_config),
            R"({"name":"","mass_kg":1300.0,"wheelbase_m":2.6,"track_m":1.55,)"
            R"("cg_height_m":0.5,"front_mass_pct":52.0,"grip_g":1.2})");
  // The values are in declaration order, which is also the order of the written keys. The quotes
  // in the name make sure that it is escaped.
  const VehicleConfig v{"Clio \"R3\"", 1080.5, 2.45, 1.5, 0.42, 60.0, 1.35};
  EXPECT_EQ(json::write_document(v, json::Form::Pretty, write_vehicle_config), R"({
  "name": "Clio \"R3\"",
  "mass_kg": 1080.5,
  "wheelbase_m": 2.45,
  "track_m": 1.5,
  "cg_height_m": 0.42,
  "front_mass_pct": 60.0,
  "grip_g": 1.35
})");
  for (json::Form form : {json::Form::Compact, json::Form::Pretty}) {
    auto back = vehicle_json_read(json::write_document(v, form, write_vehicle_config));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, v);
  }
}

TEST(VehicleConfigJson, ReadsObjectsInAnyOrderArraysOfSevenAndNull) {
  const VehicleConfig want{"Kart", 180, 1.05, 1.2, 0.25, 42, 2.0};
  // In turn: keys in reverse order with whole numbers, an unknown key whose nested value has to be
  // skipped, and a bare array in field order.
  const char* docs[] = {
      R"({"grip_g":2,"front_mass_pct":42,"cg_height_m":0.25,"track_m":1.2,)"
      R"("wheelbase_m":1.05,"mass_kg":180,"name":"Kart"})",
      R"({"name":"Kart","comment":{"why":[1,2]},"mass_kg":180,"wheelbase_m":1.05,)"
      R"("track_m":1.2,"cg_height_m":0.25,"front_mass_pct":42,"grip_g":2})",
      R"(["Kart", 180, 1.05, 1.2, 0.25, 42, 2.0])",
  };
  for (const char* doc : docs) {
    auto got = vehicle_json_read(doc);
    ASSERT_TRUE(got.ok()) << doc << ": " << got.error();
    EXPECT_EQ(*got, want) << doc;
  }
  auto absent = json::read_document("null", json::read_optional<deserialize_vehicle_config>);
  // Two levels: reading null succeeds, and the optional it yields is empty.
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->has_value());
}

TEST(VehicleConfigJson, IncompleteOrRepeatedRecordsAreRefused) {
  // Columns count from 1 and show where the reader gave up. A missing field is known only at the
  // closing brace, column 90. A repeated key is refused at the colon after it, column 19. Six
  // elements fail at the closing bracket, column 20, and an eighth is refused where it starts,
  // column 25. Nothing is filled in from the defaults, although VehicleConfig{} has a grip_g.
  json::expect_read_errors(
      deserialize_vehicle_config,
      {
          {R"({"name":"a","mass_kg":1,"wheelbase_m":2,"track_m":1,"cg_height_m":0.5,)"
           R"("front_mass_pct":50})",
           "missing field `grip_g` at line 1 column 90"},
          {R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 19"},
          {R"(["a", 1, 2, 3, 4, 5])",
           "invalid length 6, expected struct VehicleConfig with 7 elements at line 1 column 20"},
          {R"(["a", 1, 2, 3, 4, 5, 6, 7])", "trailing characters at line 1 column 25"},
          {R"([1, 1, 2, 3, 4, 5, 6])",
           "invalid type: integer `1`, expected a string at line 1 column 2"},
      });
}

}  // namespace
}  // namespace vexo
