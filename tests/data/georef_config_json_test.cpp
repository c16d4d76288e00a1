// Stored forms of the sidecar records: the georeference of a 3D model and the saved views of
// a 360-degree video. Their pretty files byte for byte, round trips, defaults, the axis
// convention a georeference places its model with, and the refusals.

#include "data/georef_config_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/error_cases.h"

namespace vexo {
namespace {

// Checks the pretty JSON documents of a model's georeference and of a list of saved views. Each
// sample is written, compared with its full text, read back and written again, so value and bytes
// must both survive. Tables of short documents then cover left-out members, array forms and
// refusals, and for the georeference also the axis convention that model_axes derives from the two
// stored members. The sample sets both optional members away from their defaults, so losing either
// would show.
const GeoRef kGeorefSample{50.437, 5.971, 102.5, -12.25, 0.5, -0.125, 0.01, true, 3};

TEST(GeoRefJson, TheSidecarIsPrettyInMemberOrderAndReadsBackToTheSameBytes) {
  const std::string text = georef_document(kGeorefSample);
  EXPECT_EQ(text, R"({
  "lat": 50.437,
  "lon": 5.971,
  "alt": 102.5,
  "yaw_deg": -12.25,
  "pitch_deg": 0.5,
  "roll_deg": -0.125,
  "scale": 0.01,
  "z_up": true,
  "axes": 3
})");
  // The document is written without a final newline, but one added afterwards must not count as
  // trailing characters.
  auto back = read_georef_document(text + "\n");
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, kGeorefSample);
  EXPECT_EQ(georef_document(*back), text);
}

// `axes` wins over `z_up` when it holds 1, 2 or 3: code 1 with z_up true still gives YDown, and
// code 2 with z_up false gives ZUp. With 0 or 255 the flag decides, true for ZUp and false for
// YDown.
TEST(GeoRefJson, DefaultsAndTheAxisConventionItPlacesTheModelWith) {
  const char* required =
      R"("lat":1,"lon":2,"alt":3,"yaw_deg":4,"pitch_deg":5,"roll_deg":6,"scale":7)";
  const struct {
    std::string doc;
    bool z_up;
    std::uint8_t axes;
    ModelAxes placed;
  } cases[] = {
      {std::string("{") + required + "}", false, 0, ModelAxes::YDown},
      {std::string("{") + required + R"(,"z_up":true})", true, 0, ModelAxes::ZUp},
      {std::string("{") + required + R"(,"axes":1,"z_up":true})", true, 1, ModelAxes::YDown},
      {std::string("{") + required + R"(,"axes":2,"z_up":false})", false, 2, ModelAxes::ZUp},
      {std::string("{") + required + R"(,"axes":3})", false, 3, ModelAxes::YUp},
      // A code this version does not know leaves the choice to the flag, as "not chosen" does.
      {std::string("{") + required + R"(,"axes":255,"z_up":true})", true, 255, ModelAxes::ZUp},
      {"[1,2,3,4,5,6,7]", false, 0, ModelAxes::YDown},
      {"[1,2,3,4,5,6,7,true,2]", true, 2, ModelAxes::ZUp},
  };
  for (const auto& c : cases) {
    auto got = read_georef_document(c.doc);
    ASSERT_TRUE(got.ok()) << c.doc << ": " << got.error();
    // The stored members must come back as given, even an unused flag or the code 255; the choice
    // between them is made in model_axes, not while reading.
    EXPECT_EQ(*got, (GeoRef{1, 2, 3, 4, 5, 6, 7, c.z_up, c.axes})) << c.doc;
    EXPECT_EQ(model_axes(*got), c.placed) << c.doc;
  }
}

TEST(GeoRefJson, ANonFiniteNumberRoundTripsAsNaN) {
  GeoRef v = kGeorefSample;
  v.alt = NAN;
  const std::string text = georef_document(v);
  EXPECT_NE(text.find("\"alt\": null,"), std::string::npos);
  auto back = read_georef_document(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_TRUE(std::isnan(back->alt));
  EXPECT_EQ(back->lat, v.lat);
  // Equal text stands in for comparing the records, which NaN would make unequal: null became NaN
  // and is written as null again.
  EXPECT_EQ(georef_document(*back), text);
}

TEST(GeoRefJson, MalformedSidecarsAreRefused) {
  // This text is 63 characters long and `full` is 73, which the expected columns build on:
  // ,"axes": adds 8, so the last digit of 256 is character 84. The range of `axes` is checked, not
  // wrapped, and 2.0 is refused although it is whole.
  const char* six = R"({"lat":1,"lon":2,"alt":3,"yaw_deg":4,"pitch_deg":5,"roll_deg":6)";
  const std::string full = std::string(six) + R"(,"scale":7)";
  const struct {
    std::string doc;
    std::string error;
  } cases[] = {
      {std::string(six) + "}", "missing field `scale` at line 1 column 64"},
      {full + R"(,"axes":256})", "invalid value: integer `256`, expected u8 at line 1 column 84"},
      {full + R"(,"axes":-1})", "invalid value: integer `-1`, expected u8 at line 1 column 83"},
      {full + R"(,"axes":2.0})",
       "invalid type: floating point `2.0`, expected u8 at line 1 column 84"},
      {full + R"(,"z_up":null})", "invalid type: null, expected a boolean at line 1 column 85"},
      {full + R"(,"lat":1})", "duplicate field `lat` at line 1 column 80"},
      {full + "} {}", "trailing characters at line 1 column 76"},
      {"[1,2,3,4,5,6]",
       "invalid length 6, expected struct GeoRef with 9 elements at line 1 column 13"},
      {"[]", "invalid length 0, expected struct GeoRef with 9 elements at line 1 column 2"},
      {"\"x\"", "invalid type: string \"x\", expected struct GeoRef at line 1 column 3"},
  };
  for (const auto& c : cases) {
    auto got = read_georef_document(c.doc);
    ASSERT_FALSE(got.ok()) << c.doc;
    EXPECT_EQ(got.error(), c.error) << c.doc;
  }
}

TEST(AnglesJson, TheViewSidecarIsPrettyAndReadsBackToTheSameBytes) {
  // The views hold floats, and 0.55f must be written as 0.55, not with the longer digits it would
  // show once widened to double.
  const Angles v{{Regard{-30.5f, 12.0f, 90.0f}, Regard{0.55f, -0.1f, 120.0f}}, 7.5f};
  const std::string text = angles_document(v);
  EXPECT_EQ(text, R"({
  "vues": [
    {
      "lacet": -30.5,
      "tangage": 12.0,
      "champ": 90.0
    },
    {
      "lacet": 0.55,
      "tangage": -0.1,
      "champ": 120.0
    }
  ],
  "montage_deg": 7.5
})");
  auto back = read_angles_document(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, v);
  EXPECT_EQ(angles_document(*back), text);
  EXPECT_EQ(angles_document(Angles{}), "{\n  \"vues\": [],\n  \"montage_deg\": 0.0\n}");
}

TEST(AnglesJson, DefaultsNullsAndRefusals) {
  // Neither member is required. A null montage_deg takes its default of 0, and [[]] is the array
  // form with an empty list of views and nothing after it.
  for (const char* doc : {"{}", "[]", R"({"montage_deg":null})", "[[]]"}) {
    auto got = read_angles_document(doc);
    ASSERT_TRUE(got.ok()) << doc << ": " << got.error();
    EXPECT_EQ(*got, Angles{}) << doc;
  }
  auto positional = read_angles_document(R"([[[1,2,3]],-4])");
  ASSERT_TRUE(positional.ok()) << positional.error();
  EXPECT_EQ(*positional, (Angles{{Regard{1, 2, 3}}, -4.0f}));
  // A view direction that was not finite when written reads back as NaN, the file whole.
  auto nan_view = read_angles_document(R"({"vues":[{"lacet":null,"tangage":0,"champ":90}]})");
  ASSERT_TRUE(nan_view.ok()) << nan_view.error();
  // Must stop the test on a wrong size, since the next line indexes the first view.
  ASSERT_EQ(nan_view->vues.size(), 1u);
  EXPECT_TRUE(std::isnan(nan_view->vues[0].lacet));

  // Null is refused for the list of views, though the numbers inside a view accept it. A view
  // needs its three members in either form, so [1,2] fails at its closing bracket, character 14.
  json::expect_read_errors(
      read_angles,
      {
          {R"({"vues":[{"lacet":1,"tangage":2}]})", "missing field `champ` at line 1 column 32"},
          {R"({"vues":[[1,2]]})",
           "invalid length 2, expected struct Regard with 3 elements at line 1 column 14"},
          {R"({"vues":null})", "invalid type: null, expected a sequence at line 1 column 12"},
          {R"({"vues":[],"vues":[]})", "duplicate field `vues` at line 1 column 18"},
          {R"({"vues":[{"lacet":1,"tangage":2,"champ":"90"}]})",
           "invalid type: string \"90\", expected f32 at line 1 column 44"},
      });
}

}  // namespace
}  // namespace vexo
