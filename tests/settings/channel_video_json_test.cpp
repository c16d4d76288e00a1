// Stored forms of the channel settings, the video and the miniature that travel with a
// layout: the exact bytes of both forms and their round trips, the defaults of absent keys
// in both accepted shapes, which nulls read and which refuse, the refusals' texts, and the
// glossary export file.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/error_cases.h"
#include "json/json_record.h"
#include "settings/channel_settings_json.h"
#include "settings/video_config_json.h"

namespace vexo {
namespace {

// Writes the value in both forms, compares each with the expected bytes, then reads each text back
// and writes it again in both forms. That shows the reader does not depend on the layout of the
// text and that nothing drifts on a second save. The value is compared with ==, so it must hold no
// NaN, which never equals itself. A failed ASSERT leaves only this helper, not the calling test.
template <class T, class W>
void chvid_expect_round_trip(const T& value, W write, auto read, std::string_view compact,
                             std::string_view pretty) {
  const std::string c = json::write_document(value, json::Form::Compact, write);
  const std::string p = json::write_document(value, json::Form::Pretty, write);
  EXPECT_EQ(c, compact);
  EXPECT_EQ(p, pretty);
  for (const std::string& text : {c, p}) {
    auto back = json::read_document(text, read);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, value);
    EXPECT_EQ(json::write_document(*back, json::Form::Compact, write), c);
    EXPECT_EQ(json::write_document(*back, json::Form::Pretty, write), p);
  }
}

// Gives each member a value other than its default, so a member that is forgotten by the writer or
// the reader shows up as a difference. The quotes in the path force escaping, and 0.55f has no
// exact binary form, so it shows whether a float is written with its own short digits and not with
// those of the widened double.
VideoConfig chvid_full_video() {
  VideoConfig v;
  v.path = "/videos/run \"1\".mp4";
  v.spherical = true;
  v.offset_s = -2.5;
  v.epoch_utc = 1700000000.25;
  v.open = true;
  v.views = {VideoViewConfig{-30.5f, 12.0f, 90.0f}, VideoViewConfig{0.55f, 0.0f, 100.0f}};
  v.duration_s = 612.0;
  v.settings.linked = false;
  v.settings.quality = DecodeQuality::Balanced;
  v.settings.level = false;
  v.settings.mount_deg = 7.5f;
  v.settings.lane_detail = LaneDetail::Light;
  v.settings.angle_locked = true;
  return v;
}

TEST(ChannelSettingsJson, EachRecordWritesItsMembersInOrderAndReadsBackToTheSameBytes) {
  chvid_expect_round_trip(ChannelCalConfig{"oil_p", 0.001, -1.5, "bar"}, write_channel_cal_config,
                          read_channel_cal_config,
                          R"({"channel":"oil_p","scale":0.001,"offset":-1.5,"unit":"bar"})",
                          "{\n  \"channel\": \"oil_p\",\n  \"scale\": 0.001,\n"
                          "  \"offset\": -1.5,\n  \"unit\": \"bar\"\n}");
  // A filter with a parameter is written as an object whose single key is the variant's name,
  // while FilterNone in the next case is just a string. The cutoff keeps its ".0" although it is a
  // whole number.
  chvid_expect_round_trip(ChannelFilterConfig{"rpm", FilterLowPass{5.0}},
                          write_channel_filter_config, read_channel_filter_config,
                          R"({"channel":"rpm","filter":{"LowPass":{"cutoff_hz":5.0}}})",
                          "{\n  \"channel\": \"rpm\",\n  \"filter\": {\n    \"LowPass\": {\n"
                          "      \"cutoff_hz\": 5.0\n    }\n  }\n}");
  chvid_expect_round_trip(ChannelFilterConfig{"speed", FilterNone{}}, write_channel_filter_config,
                          read_channel_filter_config, R"({"channel":"speed","filter":"None"})",
                          "{\n  \"channel\": \"speed\",\n  \"filter\": \"None\"\n}");
  // The formula holds a real tab character, which has to come out as a backslash and a t. Spaces
  // and brackets pass through untouched.
  chvid_expect_round_trip(VirtualChannelConfig{"slip", "[a b] - 1\t/ 2"},
                          write_virtual_channel_config, read_virtual_channel_config,
                          R"({"channel":"slip","formula":"[a b] - 1\t/ 2"})",
                          "{\n  \"channel\": \"slip\",\n  \"formula\": \"[a b] - 1\\t/ 2\"\n}");
  chvid_expect_round_trip(GlossaryEntry{"rpm", "  régime moteur "}, write_glossary_entry,
                          read_glossary_entry,
                          R"({"channel":"rpm","description":"  régime moteur "})",
                          "{\n  \"channel\": \"rpm\",\n  \"description\": \"  régime moteur \"\n}");
}

// The members of v.settings are written on the same level as the path, not in an object of their
// own: "linked" to "lane_detail" and "angle_locked" follow "duration_s" directly. The order is
// part of the stored form, since the array shape is read by position.
TEST(VideoConfigJson, EveryMemberWrittenInOrderAndReadBackToTheSameBytes) {
  chvid_expect_round_trip(
      chvid_full_video(), write_video_config, read_video_config,
      R"({"path":"/videos/run \"1\".mp4","spherical":true,"offset_s":-2.5,)"
      R"("epoch_utc":1700000000.25,"open":true,"views":[{"yaw":-30.5,"pitch":12.0,"fov":90.0},)"
      R"({"yaw":0.55,"pitch":0.0,"fov":100.0}],"duration_s":612.0,"linked":false,)"
      R"("quality":"Balanced","level":false,"mount_deg":7.5,"lane_detail":"Light",)"
      R"("angle_locked":true})",
      R"({
  "path": "/videos/run \"1\".mp4",
  "spherical": true,
  "offset_s": -2.5,
  "epoch_utc": 1700000000.25,
  "open": true,
  "views": [
    {
      "yaw": -30.5,
      "pitch": 12.0,
      "fov": 90.0
    },
    {
      "yaw": 0.55,
      "pitch": 0.0,
      "fov": 100.0
    }
  ],
  "duration_s": 612.0,
  "linked": false,
  "quality": "Balanced",
  "level": false,
  "mount_deg": 7.5,
  "lane_detail": "Light",
  "angle_locked": true
})");
  // With only a path set, every key is still written. Optional members without a value appear as
  // null and the views as an empty array, while "linked" shows its default of true.
  VideoConfig bare;
  bare.path = "v.mp4";
  chvid_expect_round_trip(
      bare, write_video_config, read_video_config,
      R"({"path":"v.mp4","spherical":false,"offset_s":0.0,"epoch_utc":null,"open":false,)"
      R"("views":[],"duration_s":null,"linked":true,"quality":null,"level":null,)"
      R"("mount_deg":null,"lane_detail":null,"angle_locked":false})",
      "{\n  \"path\": \"v.mp4\",\n  \"spherical\": false,\n  \"offset_s\": 0.0,\n"
      "  \"epoch_utc\": null,\n  \"open\": false,\n  \"views\": [],\n  \"duration_s\": null,\n"
      "  \"linked\": true,\n  \"quality\": null,\n  \"level\": null,\n  \"mount_deg\": null,\n"
      "  \"lane_detail\": null,\n  \"angle_locked\": false\n}");
}

TEST(VideoConfigJson, EveryVariantOfTheEnumerationsRoundTrips) {
  const DecodeQuality qualities[] = {DecodeQuality::Auto, DecodeQuality::Max,
                                     DecodeQuality::Balanced, DecodeQuality::Smooth};
  // The names are listed in the same order as the values above, because the loop pairs them by
  // index. They are the stored spelling, so changing one makes saved layouts unreadable.
  const char* quality_names[] = {"Auto", "Max", "Balanced", "Smooth"};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string text =
        json::write_document(qualities[i], json::Form::Compact, write_decode_quality);
    EXPECT_EQ(text, std::string("\"") + quality_names[i] + "\"");
    auto back = json::read_document(text, read_decode_quality);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, qualities[i]);
  }
  const LaneDetail lanes[] = {LaneDetail::Auto, LaneDetail::Full, LaneDetail::Light};
  const char* lane_names[] = {"Auto", "Full", "Light"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string text = json::write_document(lanes[i], json::Form::Compact, write_lane_detail);
    EXPECT_EQ(text, std::string("\"") + lane_names[i] + "\"");
    auto back = json::read_document(text, read_lane_detail);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, lanes[i]);
  }
  // The object form of a variant without data.
  auto max = json::read_document(R"({"Max":null})", read_decode_quality);
  ASSERT_TRUE(max.ok()) << max.error();
  EXPECT_EQ(*max, DecodeQuality::Max);
}

TEST(MinimapConfigJson, RoundTripsWithAndWithoutItsRectangle) {
  chvid_expect_round_trip(MinimapConfig{}, write_minimap_config, read_minimap_config,
                          R"({"open":false,"transparent":false,"rect":null})",
                          "{\n  \"open\": false,\n  \"transparent\": false,\n  \"rect\": null\n}");
  // The rectangle is a plain array of four numbers. 0.55f again checks that a float is written
  // with its short digits.
  chvid_expect_round_trip(
      MinimapConfig{true, true, std::array<float, 4>{12.5f, 40.0f, 0.55f, 180.0f}},
      write_minimap_config, read_minimap_config,
      R"({"open":true,"transparent":true,"rect":[12.5,40.0,0.55,180.0]})",
      "{\n  \"open\": true,\n  \"transparent\": true,\n  \"rect\": [\n    12.5,\n    40.0,\n"
      "    0.55,\n    180.0\n  ]\n}");
}

// A record is accepted as an object or as an array whose elements follow the writing order. Only
// the unit may be left out, and then reads as empty. In the object, keys may come in any order,
// and an unknown key is skipped together with its nested value, as "typo" shows. Whole numbers
// such as 2 are read as doubles.
TEST(ChannelSettingsJson, AbsentKeysTakeTheirDefaultsInBothShapes) {
  const struct {
    const char* doc;
    ChannelCalConfig want;
  } cals[] = {
      {R"({"channel":"a","scale":2,"offset":-1})", {"a", 2.0, -1.0, ""}},
      {R"(["a",2,-1])", {"a", 2.0, -1.0, ""}},
      {R"(["a",2,-1,"V"])", {"a", 2.0, -1.0, "V"}},
      {R"({"unit":"V","offset":0.5,"typo":[{"x":[1,2]}],"scale":1e-3,"channel":"b"})",
       {"b", 0.001, 0.5, "V"}},
  };
  for (const auto& c : cals) {
    auto got = json::read_document(c.doc, read_channel_cal_config);
    ASSERT_TRUE(got.ok()) << c.doc << ": " << got.error();
    EXPECT_EQ(*got, c.want) << c.doc;
  }
  auto filter = json::read_document(R"(["c",{"MovingAverage":{"window_ms":50}}])",
                                    read_channel_filter_config);
  ASSERT_TRUE(filter.ok()) << filter.error();
  EXPECT_EQ(*filter, (ChannelFilterConfig{"c", FilterMovingAverage{50.0}}));
  auto formula = json::read_document(R"(["v","a+b"])", read_virtual_channel_config);
  ASSERT_TRUE(formula.ok()) << formula.error();
  EXPECT_EQ(*formula, (VirtualChannelConfig{"v", "a+b"}));
}

TEST(VideoConfigJson, AbsentKeysTakeTheirDefaultsInBothShapes) {
  VideoConfig only_path;
  only_path.path = "p.mp4";
  // Guards the last case below. "Linked" with a capital is an unknown key and is ignored, which
  // could not be told from reading it if the default were already false.
  ASSERT_TRUE(only_path.settings.linked);
  const struct {
    const char* doc;
    VideoConfig want;
  } cases[] = {
      {R"({"path":"p.mp4"})", only_path},
      {R"(["p.mp4"])", only_path},
      {R"({"path":"p.mp4","views":[],"quality":null,"level":null,"mount_deg":null,)"
       R"("lane_detail":null,"epoch_utc":null,"duration_s":null,"Linked":false})",
       only_path},
  };
  for (const auto& c : cases) {
    auto got = json::read_document(c.doc, read_video_config);
    ASSERT_TRUE(got.ok()) << c.doc << ": " << got.error();
    EXPECT_EQ(*got, c.want) << c.doc;
  }
  // An explicit false has to stay apart from an absent level: the optional holds false here,
  // whereas null or a missing key leaves it empty.
  auto level_false = json::read_document(R"({"path":"p","level":false})", read_video_config);
  ASSERT_TRUE(level_false.ok()) << level_false.error();
  EXPECT_EQ(level_false->settings.level, std::optional<bool>(false));
  // The optional reader accepts a bare null as no video at all, without an error.
  auto absent = json::read_document("null", read_optional_video_config);
  ASSERT_TRUE(absent.ok()) << absent.error();
  EXPECT_FALSE(absent->has_value());

  // The field of view defaults to 100, not to zero as the two angles do. The last document shows
  // that a null gives the same result as leaving the key out.
  for (const char* doc : {"{}", "[]", "[0,0,100]", R"({"fov":null,"yaw":null})"}) {
    auto view = json::read_document(doc, read_video_view_config);
    ASSERT_TRUE(view.ok()) << doc << ": " << view.error();
    EXPECT_EQ(*view, (VideoViewConfig{0.0f, 0.0f, 100.0f})) << doc;
  }
  // Both empty shapes are accepted because no member of the miniature is required.
  for (const char* doc : {"{}", "[]"}) {
    auto minimap = json::read_document(doc, read_minimap_config);
    ASSERT_TRUE(minimap.ok()) << doc << ": " << minimap.error();
    EXPECT_EQ(*minimap, MinimapConfig{}) << doc;
  }
}

// A non-finite number is written as null. Where the member has a default, the null reads as
// the default; where it is required, as NaN; either way the rest of the layout survives.
TEST(ChannelSettingsJson, NonFiniteNumbersWrittenAsNullReadBackWithoutVoidingTheRecord) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The scale and the offset are required, so they have no default to fall back on. The infinity
  // is also written as null and therefore returns as NaN: its kind and its sign are lost.
  const std::string cal_text = json::write_document(ChannelCalConfig{"a", nan, INFINITY, "u"},
                                                    json::Form::Compact, write_channel_cal_config);
  EXPECT_EQ(cal_text, R"({"channel":"a","scale":null,"offset":null,"unit":"u"})");
  auto cal = json::read_document(cal_text, read_channel_cal_config);
  ASSERT_TRUE(cal.ok()) << cal.error();
  EXPECT_TRUE(std::isnan(cal->scale));
  EXPECT_TRUE(std::isnan(cal->offset));
  // The records cannot be compared with ==, since NaN differs from itself, so the rewritten text
  // is compared instead.
  EXPECT_EQ(json::write_document(*cal, json::Form::Compact, write_channel_cal_config), cal_text);

  // Three outcomes meet in one record: offset_s falls back to its default of 0.0, the optional
  // epoch_utc and mount_deg become empty, and the view takes its own defaults of 0, 0 and 100.
  VideoConfig v;
  v.path = "p";
  v.offset_s = nan;
  v.epoch_utc = nan;
  v.views = {VideoViewConfig{NAN, -INFINITY, NAN}};
  v.settings.mount_deg = nan;
  const std::string video_text = json::write_document(v, json::Form::Compact, write_video_config);
  auto video = json::read_document(video_text, read_video_config);
  ASSERT_TRUE(video.ok()) << video.error();
  EXPECT_EQ(video->offset_s, 0.0);
  EXPECT_FALSE(video->epoch_utc);
  EXPECT_FALSE(video->settings.mount_deg);
  ASSERT_EQ(video->views.size(), 1u);
  EXPECT_EQ(video->views[0], (VideoViewConfig{0.0f, 0.0f, 100.0f}));

  // A rectangle with a non-finite side is dropped rather than placing the window nowhere.
  const std::string rect_text =
      json::write_document(MinimapConfig{true, false, std::array<float, 4>{1.0f, NAN, 3.0f, 4.0f}},
                           json::Form::Compact, write_minimap_config);
  // The writer still puts the null between the other three sides. It is the reader that gives up
  // the whole rectangle for one bad side, while the open flag beside it is kept.
  EXPECT_EQ(rect_text, R"({"open":true,"transparent":false,"rect":[1.0,null,3.0,4.0]})");
  auto minimap = json::read_document(rect_text, read_minimap_config);
  ASSERT_TRUE(minimap.ok()) << minimap.error();
  EXPECT_EQ(*minimap, (MinimapConfig{true, false, std::nullopt}));
}

// The column tells where reading stopped. A missing field is noticed only at the closing brace,
// column 25 in the first case. A repeated key is reported at the colon after it, and an array with
// too many elements at the first extra one, column 14 for the fifth element. A null unit is
// refused although an absent one is fine.
TEST(ChannelSettingsJson, MalformedRecordsAreRefusedWithTheReadersText) {
  json::expect_read_errors(
      read_channel_cal_config,
      {
          {R"({"channel":"a","scale":1})", "missing field `offset` at line 1 column 25"},
          {R"({"scale":1,"offset":0})", "missing field `channel` at line 1 column 22"},
          {R"({"channel":"a","scale":1,"offset":0,"unit":null})",
           "invalid type: null, expected a string at line 1 column 47"},
          {R"(["a",2])",
           "invalid length 2, expected struct ChannelCalConfig with 4 elements at line 1 column 7"},
          {R"(["a",2,0,"u",5])", "trailing characters at line 1 column 14"},
          {R"({"channel":"a","channel":"a","scale":1,"offset":0})",
           "duplicate field `channel` at line 1 column 25"},
          {R"({"channel":"a","scale":"2","offset":0})",
           "invalid type: string \"2\", expected f64 at line 1 column 26"},
          {R"("a")",
           "invalid type: string \"a\", expected struct ChannelCalConfig at line 1 column 3"},
      });
  // The filter has no default, so leaving it out is an error and so is null, which is neither a
  // name nor an object. "LowPass" as a bare string is refused because that variant needs its
  // cutoff; only a variant without data may be written that way.
  json::expect_read_errors(
      read_channel_filter_config,
      {
          {R"({"channel":"a"})", "missing field `filter` at line 1 column 15"},
          {R"({"channel":"a","filter":null})", "expected value at line 1 column 25"},
          {R"({"channel":"a","filter":"LowPass"})",
           "invalid type: unit variant, expected struct variant at line 1 column 33"},
          {R"(["a"])",
           "invalid length 1, expected struct ChannelFilterConfig with 2 elements at line 1 "
           "column 5"},
      });
  json::expect_read_errors(
      read_virtual_channel_config,
      {
          {R"({"channel":"a"})", "missing field `formula` at line 1 column 15"},
          {R"({"channel":"a","formula":3})",
           "invalid type: integer `3`, expected a string at line 1 column 26"},
      });
  // One bad entry refuses the whole list, and the column counts from the start of the list: 53 is
  // the closing brace of the second entry. A null is not taken as an empty list.
  json::expect_read_errors(
      read_channel_cal_config_list,
      {
          {R"([{"channel":"a","scale":1,"offset":0},{"channel":"b"}])",
           "missing field `scale` at line 1 column 53"},
          {R"([{"channel":"a","scale":1,"offset":0},])", "trailing comma at line 1 column 39"},
          {"null", "invalid type: null, expected a sequence at line 1 column 4"},
      });
}

// The path is the only required member. A null is accepted only for some of the others: "linked"
// and "views" refuse it, though both may be absent. Variant names are matched with their case, so
// "max" is unknown. A view given as an array takes at most three numbers, and the fourth, at
// column 32, is refused.
TEST(VideoConfigJson, MalformedRecordsAreRefusedWithTheReadersText) {
  json::expect_read_errors(
      read_video_config,
      {
          {R"({"spherical":true,"open":true})", "missing field `path` at line 1 column 30"},
          {"[]",
           "invalid length 0, expected struct VideoConfig with 13 elements at line 1 column 2"},
          {R"({"path":"p","linked":null})",
           "invalid type: null, expected a boolean at line 1 column 25"},
          {R"({"path":"p","views":null})",
           "invalid type: null, expected a sequence at line 1 column 24"},
          {R"({"path":"p","views":[{},[1,2,3,4]]})", "trailing characters at line 1 column 32"},
          {R"({"path":"p","quality":"max"})",
           "unknown variant `max`, expected one of `Auto`, `Max`, `Balanced`, `Smooth` at line "
           "1 column 27"},
          {R"({"path":"p","lane_detail":"Proxy"})",
           "unknown variant `Proxy`, expected one of `Auto`, `Full`, `Light` at line 1 column 33"},
          {R"({"path":"p","path":"p"})", "duplicate field `path` at line 1 column 19"},
          {R"({"path":"p","spherical":1})",
           "invalid type: integer `1`, expected a boolean at line 1 column 25"},
          {R"({"path":"p","mount_deg":"7"})",
           "invalid type: string \"7\", expected f32 at line 1 column 27"},
      });
  // A rectangle of the wrong length refuses the whole record, unlike one that has four sides with
  // a null among them, which is only dropped.
  json::expect_read_errors(
      read_minimap_config,
      {
          {R"({"rect":[1,2,3]})",
           "invalid length 3, expected an array of length 4 at line 1 column 15"},
          {R"({"open":null})", "invalid type: null, expected a boolean at line 1 column 12"},
          {R"({"open":true,"open":true})", "duplicate field `open` at line 1 column 20"},
      });
}

// The export is the array itself, with no object around it, and an empty glossary is "[]" without
// a line break. Quotes in a description are escaped, while the accented letter and the degree sign
// stay as they are.
TEST(GlossaryFile, ExportIsABarePrettyArrayAndImportReadsOnlyThat) {
  EXPECT_EQ(write_glossary_list_pretty({}), "[]");
  const std::vector<GlossaryEntry> two = {{"rpm", "Régime moteur"}, {"oil_t", "Huile \"°C\""}};
  const std::string text = write_glossary_list_pretty(two);
  EXPECT_EQ(text, R"([
  {
    "channel": "rpm",
    "description": "Régime moteur"
  },
  {
    "channel": "oil_t",
    "description": "Huile \"°C\""
  }
])");
  // Blank space and line ends after the array are accepted, including a carriage return, so a file
  // that gained a trailing newline in an editor still imports.
  auto back = read_glossary_document(text + "\n  \r\n\t");
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, two);
  auto empty = read_glossary_document(" [ ] ");
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_TRUE(empty->empty());

  // Anything else after the array is refused, here a second array at column 4. So is a list
  // wrapped in an object under a "glossary" key. An empty file is an error and does not count as
  // an empty glossary.
  const struct {
    std::string doc;
    std::string error;
  } refused[] = {
      {"[] []", "trailing characters at line 1 column 4"},
      {R"({"glossary":[]})", "invalid type: map, expected a sequence at line 1 column 0"},
      {R"([{"channel":"a"}])", "missing field `description` at line 1 column 16"},
      {R"([{"channel":"a","description":"x","description":"y"}])",
       "duplicate field `description` at line 1 column 48"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : refused) {
    auto got = read_glossary_document(c.doc);
    ASSERT_FALSE(got.ok()) << c.doc;
    EXPECT_EQ(got.error(), c.error) << c.doc;
  }
}

}  // namespace
}  // namespace vexo
