// Stored form of the fusion settings: the exact bytes of both forms and their round trips,
// the defaults of a record that gives only its required members, the smoother's constants in
// their plain number form, nulls, and the refusals that void the layout.

#include "data/fusion_config_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/error_cases.h"
#include "json/json_record.h"

namespace vexo {
namespace {

// Checks how the fusion settings are written to JSON and read back. A text holding just the
// required members and a matching expected value are built side by side; tests splice optional
// members into the text, apply the same change to the value and compare the two. Others fix the
// exact written text, follow non-finite numbers through a write and a read, and match refusals by
// message and column. The nested input and smoother records are also read alone, through their own
// readers.
std::string fusion_json_write(const FusionConfig& v, json::Form form) {
  return json::write_document(v, form, write_fusion_config);
}

Result<FusionConfig> fusion_json_read(std::string_view doc) {
  return json::read_document(doc, read_fusion_config);
}

// Every required member and nothing else; `extra` is spliced in before the closing brace.
std::string fusion_json_required(std::string_view extra = {}) {
  // The members before the closing brace take 478 characters, and the refusal columns further down
  // count from there. Changing a digit or a channel name here can shift them, and the lever text
  // is searched for literally.
  std::string doc = R"({"ax":{"channel":"bno_ax","mult":9.80665},"ay":{"mult":1},"az":{"mult":1},)"
                    R"("wx":{"mult":1},"wy":{"mult":1},"wz":{"mult":1},"gps_lat":{"mult":1},)"
                    R"("gps_lon":{"mult":1},"gps_alt":{"mult":1},"gps_speed":{"mult":1},)"
                    R"("gps_course":{"channel":null,"mult":-1},"lever":[1,2,-3],)"
                    R"("gyro_noise":0.01,"accel_noise":0.1,"gyro_bias_std":0.001,)"
                    R"("gyro_bias_tau":100,"accel_bias_std":0.01,"accel_bias_tau":200,)"
                    R"("scale_std":0.002,"scale_tau":300,"gnss_horiz_std":2,"gnss_vert_std":4,)"
                    R"("init_speed_gate":1.5)";
  // `extra` must start with its own comma, since the text so far ends in a value; an empty one
  // leaves a valid document.
  doc += extra;
  doc += "}";
  return doc;
}

// Must stay in step with the text above. The inputs not set here rely on a default InputRef having
// no channel and a multiplier of 1.0, which is what {"mult":1} reads as.
FusionConfig fusion_json_expected_required() {
  FusionConfig v;
  v.ax = InputRef{"bno_ax", 9.80665};
  v.gps_course = InputRef{std::nullopt, -1.0};
  v.lever = {1.0, 2.0, -3.0};  // integers read as metres
  // These numbers differ from the struct's own defaults (gyro_noise is 0.02 there, the time
  // constants 3600.0), so a member the reader dropped would show up as a difference.
  v.gyro_noise = 0.01;
  v.accel_noise = 0.1;
  v.gyro_bias_std = 0.001;
  v.gyro_bias_tau = 100.0;
  v.accel_bias_std = 0.01;
  v.accel_bias_tau = 200.0;
  v.scale_std = 0.002;
  v.scale_tau = 300.0;
  v.gnss_horiz_std = 2.0;
  v.gnss_vert_std = 4.0;
  v.init_speed_gate = 1.5;
  return v;
}

TEST(FusionConfigJson, RequiredMembersAloneReadWithTheStoredDefaults) {
  auto got = fusion_json_read(fusion_json_required());
  ASSERT_TRUE(got.ok()) << got.error();
  const FusionConfig want = fusion_json_expected_required();
  EXPECT_EQ(*got, want);
  // The whole-record comparison above takes its defaults from the same struct, so it would still
  // pass if a default changed. These literals pin the values that older or shorter records depend
  // on.
  EXPECT_EQ(got->mode, FusionMode::Navigation);
  EXPECT_TRUE(got->gps_exact);
  EXPECT_EQ(got->gnss_vel_std, 0.3);
  EXPECT_TRUE(got->comp_kinematic);
  EXPECT_EQ(got->accel_gate, 0.1);
  EXPECT_EQ(got->accel_filter, Filter{FilterNone{}});
  EXPECT_EQ(got->gyro_filter, Filter{FilterNone{}});
  EXPECT_EQ(got->mono, MonoConfig{});
  EXPECT_FALSE(got->ay.channel);
  EXPECT_EQ(got->ay.mult, 1.0);
}

// Each case pairs spliced text with the edit it should cause. An edit that leaves a member alone
// states that its default holds: accel_gate given as null stays 0.1, while gnss_vel_std given as 0
// really becomes 0.0.
TEST(FusionConfigJson, OptionalMembersOverrideTheirDefaults) {
  const struct {
    const char* extra;
    void (*edit)(FusionConfig&);
  } cases[] = {
      {R"(,"mode":"MonoAntenna")", [](FusionConfig& v) { v.mode = FusionMode::MonoAntenna; }},
      {R"(,"mode":{"Orientation":null})",
       [](FusionConfig& v) { v.mode = FusionMode::Orientation; }},
      {R"(,"gps_exact":false,"comp_kinematic":false)",
       [](FusionConfig& v) { v.gps_exact = v.comp_kinematic = false; }},
      {R"(,"gnss_vel_std":0,"accel_gate":null)", [](FusionConfig& v) { v.gnss_vel_std = 0.0; }},
      {R"(,"accel_filter":{"LowPass":{"cutoff_hz":20}},"gyro_filter":{"MovingAverage":{"window_ms":8}})",
       [](FusionConfig& v) {
         v.accel_filter = FilterLowPass{20.0};
         v.gyro_filter = FilterMovingAverage{8.0};
       }},
      {R"(,"mono":{})", [](FusionConfig&) {}},
      {R"(,"mono":{"gate_chi2":9,"straight_recal":false,"sigma_zupt":null})",
       [](FusionConfig& v) {
         // sigma_zupt is null in this text and is not edited here, so it must come out as its
         // default, as must the smoother members the text leaves out.
         v.mono.gate_chi2 = 9.0;
         v.mono.straight_recal = false;
       }},
  };
  for (const auto& c : cases) {
    // Built afresh for each case, so one edit cannot leak into the next expectation.
    FusionConfig want = fusion_json_expected_required();
    c.edit(want);
    auto got = fusion_json_read(fusion_json_required(c.extra));
    ASSERT_TRUE(got.ok()) << c.extra << ": " << got.error();
    EXPECT_EQ(*got, want) << c.extra;
  }
}

// The value is compared first and the text second: equal bytes after a second write show that
// number formatting is stable, which equal values alone would not. The record holds no NaN,
// because that would make the equality fail.
TEST(FusionConfigJson, BothFormsRoundTripToTheSameBytes) {
  FusionConfig v = fusion_json_expected_required();
  v.mode = FusionMode::MonoAntenna;
  v.gyro_filter = FilterLowPass{12.5};
  // This and the next number are chosen to come out in exponent form, with a plus sign in 1e+16
  // and no padding in 2.5e-6. The default 10000.0 and the small sigma_gyro_bias stay in plain
  // digits.
  v.mono.nhc_lat_inflate = 1e16;
  v.mono.sigma_zupt = 0.0000025;
  for (json::Form form : {json::Form::Compact, json::Form::Pretty}) {
    const std::string text = fusion_json_write(v, form);
    auto back = fusion_json_read(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, v);
    EXPECT_EQ(fusion_json_write(*back, form), text);
  }
  const std::string compact = fusion_json_write(v, json::Form::Compact);
  EXPECT_NE(compact.find(R"("nhc_lat_inflate":1e+16,)"), std::string::npos) << compact;
  EXPECT_NE(compact.find(R"("sigma_zupt":2.5e-6,)"), std::string::npos) << compact;
}

TEST(FusionConfigJson, CompactTextHoldsTheThirtyOneMembersInOrder) {
  FusionConfig v;
  // One input has a channel so that both shapes appear in the text, a string and an explicit null;
  // absent channels are written, not left out.
  v.ax = InputRef{"acc_x", 1.0};
  EXPECT_EQ(
      fusion_json_write(v, json::Form::Compact),
      R"({"mode":"Navigation","ax":{"channel":"acc_x","mult":1.0},"ay":{"channel":null,"mult":1.0},)"
      R"("az":{"channel":null,"mult":1.0},"wx":{"channel":null,"mult":1.0},)"
      R"("wy":{"channel":null,"mult":1.0},"wz":{"channel":null,"mult":1.0},)"
      R"("gps_lat":{"channel":null,"mult":1.0},"gps_lon":{"channel":null,"mult":1.0},)"
      R"("gps_alt":{"channel":null,"mult":1.0},"gps_speed":{"channel":null,"mult":1.0},)"
      R"("gps_course":{"channel":null,"mult":1.0},"lever":[0.0,0.0,0.0],"gyro_noise":0.02,)"
      R"("accel_noise":0.2,"gyro_bias_std":0.0005,"gyro_bias_tau":3600.0,"accel_bias_std":0.02,)"
      R"("accel_bias_tau":3600.0,"scale_std":0.001,"scale_tau":3600.0,"gnss_horiz_std":3.0,)"
      R"("gnss_vert_std":5.0,"gps_exact":true,"gnss_vel_std":0.3,"init_speed_gate":1.0,)"
      R"("comp_kinematic":true,"accel_gate":0.1,"accel_filter":"None","gyro_filter":"None",)"
      R"("mono":{"sigma_acc":0.08,"sigma_gyro":0.005235987755982988,"sigma_acc_bias":0.0005,)"
      R"("sigma_gyro_bias":0.00017453292519943296,"sigma_pos_h":3.0,"sigma_pos_v":5.0,)"
      R"("sigma_vel_h":0.3,"sigma_vel_v":0.5,"sigma_nhc_lat":0.1,"sigma_nhc_vert":0.1,)"
      R"("sigma_zupt":0.02,"nhc_lat_accel_gate":3.0,"nhc_lat_inflate":10000.0,"gate_chi2":25.0,)"
      R"("zupt_speed":0.3,"straight_recal":true,"straight_lat_gate":1.0,"straight_speed":3.0,)"
      R"("straight_relax_s":1.0,"sigma_straight_yaw_deg":2.0,"sigma_straight_roll_deg":2.0,)"
      R"("roll_gyro_only":true}})");
}

TEST(FusionConfigJson, PrettyTextNestsTheInputsTheLeverAndTheSmoother) {
  const std::string pretty = fusion_json_write(FusionConfig{}, json::Form::Pretty);
  EXPECT_TRUE(
      pretty.starts_with("{\n  \"mode\": \"Navigation\",\n  \"ax\": {\n"
                         "    \"channel\": null,\n    \"mult\": 1.0\n  },\n"))
      << pretty;
  // Indentation is two spaces per level, and array elements get a line each. These parts are
  // searched for anywhere in the text, so they do not fix their order.
  for (const char* part : {"  \"lever\": [\n    0.0,\n    0.0,\n    0.0\n  ],\n",
                           "  \"mono\": {\n    \"sigma_acc\": 0.08,\n    \"sigma_gyro\": "
                           "0.005235987755982988,\n",
                           "    \"sigma_gyro_bias\": 0.00017453292519943296,\n",
                           "    \"roll_gyro_only\": true\n  }\n}"}) {
    EXPECT_NE(pretty.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(pretty.back(), '}');
}

// Null carries no sign or kind, so both infinities come back as NaN. What null turns into depends
// on the member: a required one becomes NaN, one with a default takes it, so gnss_vel_std ends as
// 0.3 and mono.sigma_acc as 0.08.
TEST(FusionConfigJson, NonFiniteNumbersReadBackWithoutVoidingTheRecord) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  FusionConfig v = fusion_json_expected_required();
  v.ax.mult = nan;
  v.lever[1] = INFINITY;
  v.gyro_noise = nan;
  v.init_speed_gate = -INFINITY;
  v.gnss_vel_std = nan;    // has a default
  v.mono.sigma_acc = nan;  // idem
  const std::string text = fusion_json_write(v, json::Form::Compact);
  EXPECT_NE(text.find(R"("lever":[1.0,null,-3.0])"), std::string::npos) << text;
  auto back = fusion_json_read(text);
  ASSERT_TRUE(back.ok()) << back.error();
  // Members are checked one by one because a record holding NaN is not equal even to itself.
  EXPECT_TRUE(std::isnan(back->ax.mult));
  EXPECT_TRUE(std::isnan(back->lever[1]));
  EXPECT_EQ(back->lever[0], 1.0);
  EXPECT_TRUE(std::isnan(back->gyro_noise));
  EXPECT_TRUE(std::isnan(back->init_speed_gate));
  EXPECT_EQ(back->gnss_vel_std, 0.3);
  EXPECT_EQ(back->mono.sigma_acc, 0.08);
  // Written back, the required members keep their null; the defaulted ones now hold values.
  const std::string again = fusion_json_write(*back, json::Form::Compact);
  EXPECT_NE(again.find(R"("gyro_noise":null,)"), std::string::npos);
  EXPECT_NE(again.find(R"("gnss_vel_std":0.3,)"), std::string::npos);
}

TEST(FusionConfigJson, MissingOrMalformedMembersVoidTheRecord) {
  std::string no_lever = fusion_json_required();
  // The trailing comma is part of the removed text, otherwise two commas would meet and the error
  // would be about syntax. If the text were not found, replace would throw std::out_of_range.
  const std::string_view lever_member = R"("lever":[1,2,-3],)";
  no_lever.replace(no_lever.find(lever_member), lever_member.size(), "");
  auto missing_lever = fusion_json_read(no_lever);
  ASSERT_FALSE(missing_lever.ok());
  // Just the start of the message is compared, so this check does not depend on the length of the
  // document.
  EXPECT_TRUE(missing_lever.error().starts_with("missing field `lever` at line 1 column "))
      << missing_lever.error();

  // Null is accepted for numbers but refused for the smoother record, booleans and filters. The
  // columns are 478 plus the spliced part: ,"mono":null adds 12 characters and ends at 490. For
  // the repeated `ax` the position is 484, the colon after the second key.
  const struct {
    std::string doc;
    std::string error;
  } cases[] = {
      {fusion_json_required(R"(,"mono":null)"),
       "invalid type: null, expected struct MonoConfig at line 1 column 490"},
      {fusion_json_required(R"(,"mode":"navigation")"),
       "unknown variant `navigation`, expected one of `Orientation`, `Navigation`, "
       "`MonoAntenna` at line 1 column 498"},
      {fusion_json_required(R"(,"gps_exact":null)"),
       "invalid type: null, expected a boolean at line 1 column 495"},
      {fusion_json_required(R"(,"accel_filter":null)"), "expected value at line 1 column 495"},
      {fusion_json_required(R"(,"ax":{"mult":1})"), "duplicate field `ax` at line 1 column 484"},
      {fusion_json_required(R"(,"mono":{"straight_recal":1})"),
       "invalid type: integer `1`, expected a boolean at line 1 column 505"},
  };
  for (const auto& c : cases) {
    auto got = fusion_json_read(c.doc);
    ASSERT_FALSE(got.ok()) << c.doc;
    EXPECT_EQ(got.error(), c.error) << c.doc;
  }
  // With several members missing, the first in member order is named: `ay` once `ax` is given. In
  // the array form the length reported is the number of elements read before the gap.
  json::expect_read_errors(
      read_fusion_config,
      {
          {R"({"ax":{"mult":1}})", "missing field `ay` at line 1 column 17"},
          {R"({"mode":"Navigation"})", "missing field `ax` at line 1 column 21"},
          {R"(["Navigation",{"mult":1}])",
           "invalid length 2, expected struct FusionConfig with 31 elements at line 1 column 25"},
      });
  // An empty array reports length 1, not 0: the channel at index 0 may be absent, so the first
  // element really missed is `mult` at index 1.
  json::expect_read_errors(
      read_input_ref,
      {
          {R"({"channel":"a"})", "missing field `mult` at line 1 column 15"},
          {R"({"channel":5,"mult":1})",
           "invalid type: integer `5`, expected a string at line 1 column 12"},
          {R"([])",
           "invalid length 1, expected struct InputRef with 2 elements at line 1 column 2"},
      });
  // Too few elements is a length error at the closing bracket, while a surplus one is reported as
  // trailing characters at its own position: the 4 in [1,2,3,4] is character 8.
  json::expect_read_errors(
      [](json::Reader& r) {
        return json::read_array<json::read_null_as_nan<json::read_f64>, 3>(r);
      },
      {
          {"[1,2]", "invalid length 2, expected an array of length 3 at line 1 column 5"},
          {"[1,2,3,4]", "trailing characters at line 1 column 8"},
      });
  std::string two_lever = fusion_json_required();
  // The 8 is the length of [1,2,-3]; the two must change together.
  two_lever.replace(two_lever.find("[1,2,-3]"), 8, "[1,2]");
  auto short_lever = fusion_json_read(two_lever);
  ASSERT_FALSE(short_lever.ok());
  EXPECT_TRUE(short_lever.error().starts_with("invalid length 2, expected an array of length 3 "))
      << short_lever.error();
}

TEST(FusionConfigJson, InputsReadAsObjectsOrArrays) {
  const struct {
    const char* doc;
    InputRef want;
  } cases[] = {
      {R"({"mult":-9.80665})", {std::nullopt, -9.80665}},
      {R"({"channel":"qmi_gz","mult":2})", {"qmi_gz", 2.0}},
      {R"([null,1])", {std::nullopt, 1.0}},
      {R"(["x",0.5])", {"x", 0.5}},
      {R"({"mult":null})", {std::nullopt, std::numeric_limits<double>::quiet_NaN()}},
  };
  for (const auto& c : cases) {
    auto got = json::read_document(c.doc, read_input_ref);
    ASSERT_TRUE(got.ok()) << c.doc << ": " << got.error();
    EXPECT_EQ(got->channel, c.want.channel) << c.doc;
    // EXPECT_EQ can never pass for NaN, so the null multiplier needs its own check.
    if (std::isnan(c.want.mult)) {
      EXPECT_TRUE(std::isnan(got->mult)) << c.doc;
    } else {
      EXPECT_EQ(got->mult, c.want.mult) << c.doc;
    }
  }
}

// The smoother has no required member, so an empty object or array is a full record. A short array
// fills members from the front: [0.1,0.2] sets the first two, and the third keeps 0.0005.
TEST(MonoConfigJson, EmptyFormsGiveTheTableAndItsConstantsKeepTheirDigits) {
  for (const char* doc : {"{}", "[]", R"({"unknown":[[{}]]})"}) {
    auto got = json::read_document(doc, read_mono_config);
    ASSERT_TRUE(got.ok()) << doc << ": " << got.error();
    EXPECT_EQ(*got, MonoConfig{}) << doc;
  }
  const MonoConfig d;
  // Exact equality is meant: the defaults are 0.3 and 0.01 degrees turned into radians, and must
  // be the same doubles as this order of operations gives.
  EXPECT_EQ(d.sigma_gyro, 0.3 * 3.141592653589793 / 180.0);
  EXPECT_EQ(d.sigma_gyro_bias, 0.01 * 3.141592653589793 / 180.0);
  const std::string text = json::write_document(d, json::Form::Compact, write_mono_config);
  EXPECT_NE(text.find(R"("sigma_gyro":0.005235987755982988,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("sigma_gyro_bias":0.00017453292519943296,)"), std::string::npos) << text;
  auto positional = json::read_document("[0.1,0.2]", read_mono_config);
  ASSERT_TRUE(positional.ok()) << positional.error();
  EXPECT_EQ(positional->sigma_acc, 0.1);
  EXPECT_EQ(positional->sigma_gyro, 0.2);
  EXPECT_EQ(positional->sigma_acc_bias, 0.0005);
}

}  // namespace
}  // namespace vexo
