// Stored form of the engine-sound analyser's settings: its exact text, the defaults of an
// empty record, and the integer and enumeration members' refusals.

#include "data/engine_speed_config_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/error_cases.h"
#include "json/json_record.h"

namespace vexo {
namespace {

Result<AnalyseurConfig> analyseur_json_read(std::string_view doc) {
  return json::read_document(doc, read_analyseur_config);
}

TEST(AnalyseurConfigJson, BothFormsInMemberOrderRoundTripToTheSameBytes) {
  // The values are given by position, so reordering the members of AnalyseurConfig changes what
  // they mean here as well as the order of the stored text.
  const AnalyseurConfig v{true, AnalyseurMode::Rainfall, 4096, 12.5, 0.55f, 25.0, 250.0, 15.5, true,
                          6};
  const std::string compact = json::write_document(v, json::Form::Compact, write_analyseur_config);
  // Whole floating-point values keep their ".0", as in 25.0, while integers such as 4096 have
  // none. The float 0.55f must come out as 0.55; widened to double first, it would show digits
  // such as 0.550000011920929.
  EXPECT_EQ(compact,
            R"({"open":true,"mode":"Rainfall","nfft":4096,"duree_s":12.5,"plage_db":0.55,)"
            R"("pics_min":25.0,"pics_max":250.0,"saut_max_pct":15.5,"estimer_regime":true,)"
            R"("cylindres":6})");
  const std::string pretty = json::write_document(v, json::Form::Pretty, write_analyseur_config);
  EXPECT_EQ(pretty, R"({
  "open": true,
  "mode": "Rainfall",
  "nfft": 4096,
  "duree_s": 12.5,
  "plage_db": 0.55,
  "pics_min": 25.0,
  "pics_max": 250.0,
  "saut_max_pct": 15.5,
  "estimer_regime": true,
  "cylindres": 6
})");
  for (const std::string& text : {compact, pretty}) {
    auto back = analyseur_json_read(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, v);
    // Writing the value read back must give the compact text again, whichever form it was read
    // from.
    EXPECT_EQ(json::write_document(*back, json::Form::Compact, write_analyseur_config), compact);
  }
}

TEST(AnalyseurConfigJson, EmptyAndPartialRecordsTakeTheDefaults) {
  // The defaults are spelled out so that changing one in the struct fails here, since stored
  // records that lack the member would then read differently.
  const AnalyseurConfig defaults{
      false, AnalyseurMode::Instantane, 2048, 10.0, 80.0f, 30.0, 300.0, 20.0, false, 4};
  EXPECT_EQ(AnalyseurConfig{}, defaults);
  // Each edit lists only what the document changes from the defaults. A record may also be an
  // array, filled by position: [true,{"Rainfall":null},512] sets open, mode and nfft and leaves
  // the rest. An enumeration value may be a plain string or an object with the variant as key and
  // null as value.
  const struct {
    const char* doc;
    void (*edit)(AnalyseurConfig&);
  } cases[] = {
      {"{}", [](AnalyseurConfig&) {}},
      {"[]", [](AnalyseurConfig&) {}},
      {R"({"mode":"Instantane"})", [](AnalyseurConfig&) {}},
      {R"({"mode":"Rainfall","cylindres":6})",
       [](AnalyseurConfig& v) {
         v.mode = AnalyseurMode::Rainfall;
         v.cylindres = 6;
       }},
      {R"([true,{"Rainfall":null},512])",
       [](AnalyseurConfig& v) {
         v.open = true;
         v.mode = AnalyseurMode::Rainfall;
         v.nfft = 512;
       }},
      // A null number keeps its default rather than voiding the layout.
      {R"({"duree_s":null,"plage_db":null,"pics_min":null,"pics_max":null,"saut_max_pct":null})",
       [](AnalyseurConfig&) {}},
      // Stored values are kept as they are; the layout's application corrects them.
      {R"({"saut_max_pct":15,"plage_db":1e3})",
       [](AnalyseurConfig& v) {
         // An integer literal is accepted for a floating-point member; the reverse, 4.0 for an
         // integer, is refused below.
         v.saut_max_pct = 15.0;
         v.plage_db = 1000.0f;
       }},
  };
  for (const auto& c : cases) {
    AnalyseurConfig want = defaults;
    c.edit(want);
    auto got = analyseur_json_read(c.doc);
    ASSERT_TRUE(got.ok()) << c.doc << ": " << got.error();
    EXPECT_EQ(*got, want) << c.doc;
  }
  // A non-finite number written as null reads back as the member's default.
  AnalyseurConfig odd;
  odd.duree_s = NAN;
  auto back =
      analyseur_json_read(json::write_document(odd, json::Form::Compact, write_analyseur_config));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->duree_s, 10.0);
}

// Unlike the floating-point members, integers and booleans refuse null. 4294967296 is 2^32, one
// more than a u32 holds. The column is where reading stopped: in {"cylindres":-1} the number ends
// at column 15. In the array, ten values fill the ten members, and the eleventh, at column 39, is
// refused as trailing.
TEST(AnalyseurConfigJson, IntegerAndEnumerationMembersRefuseOtherForms) {
  json::expect_read_errors(
      read_analyseur_config,
      {
          {R"({"cylindres":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 15"},
          {R"({"cylindres":4.0})",
           "invalid type: floating point `4.0`, expected u32 at line 1 column 16"},
          {R"({"cylindres":4294967296})",
           "invalid value: integer `4294967296`, expected u32 at line 1 column 23"},
          {R"({"nfft":null})", "invalid type: null, expected u64 at line 1 column 12"},
          {R"({"mode":"instantane"})",
           "unknown variant `instantane`, expected `Instantane` or `Rainfall` at line 1 column 20"},
          {R"({"estimer_regime":null})",
           "invalid type: null, expected a boolean at line 1 column 22"},
          {R"({"open":true,"open":false})", "duplicate field `open` at line 1 column 20"},
          {"[false,\"Rainfall\",1,2,3,4,5,6,false,4,0]", "trailing characters at line 1 column 39"},
      });
}

}  // namespace
}  // namespace vexo
