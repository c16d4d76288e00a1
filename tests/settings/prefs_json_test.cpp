// Stored form of the preferences record: defaults of every member, the legacy theme read
// as plain text, the exact pretty text, and the refusals that make the file unusable.

#include "settings/prefs_json.h"

#include <gtest/gtest.h>

#include <string>

#include "json/json_record.h"
#include "settings/settings_json.h"

namespace vexo {
namespace {

// Checks the preferences' JSON reader and writer on small literal documents and on one filled
// record. Every test reads through this helper, which applies read_prefs to a complete document,
// so text left after the record is refused as well. The tests then compare the user's settings,
// the old theme text and the lap0 record, which are held side by side in Prefs.
Result<Prefs> read(std::string_view doc) {
  return json::read_document(doc, read_prefs);
}

// The document goes into every message because the reported line lies in this helper and would not
// tell which text failed. The appearance is compared with same_settings, the other members
// directly.
void expect_defaults(const Prefs& p, std::string_view doc) {
  EXPECT_TRUE(same_settings(p.user.appearance, default_appearance())) << doc;
  EXPECT_FALSE(p.theme) << doc;
  EXPECT_EQ(p.user.lang, Lang::Fr) << doc;
  EXPECT_FALSE(p.user.last_file) << doc;
  EXPECT_EQ(p.user.vbo_utc_offset_h, 0.0) << doc;
  EXPECT_FALSE(p.user.hide_about_on_startup) << doc;
  EXPECT_FALSE(p.lap0) << doc;
}

TEST(PrefsJson, EmptyFormsAndUnknownKeysGiveTheDefaults) {
  const std::string_view docs[] = {
      "{}",
      "[]",
      " \n{ \"future\": {\"nested\": [1, {\"x\": null}]}, \"lap0\": null }\r\n\t",
  };
  for (auto doc : docs) {
    auto v = read(doc);
    ASSERT_TRUE(v.ok()) << doc << ": " << v.error();
    expect_defaults(*v, doc);
  }
}

TEST(PrefsJson, ArrayFormFollowsDeclarationOrderAndLegacyThemeIsKeptVerbatim) {
  // Two different themes meet here: the one inside the appearance must be a known name and becomes
  // an enumeration value, while the second element is the old top-level theme, here null. The
  // places left out keep their defaults.
  auto v = read(R"([{"theme":"Lab"}, null])");
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(v->user.appearance.theme, fw::Theme::Lab);
  EXPECT_FALSE(v->theme);
  EXPECT_EQ(v->user.lang, Lang::Fr);

  auto named = read(R"({"theme":"not a theme at all","lang":"En"})");
  ASSERT_TRUE(named.ok()) << named.error();
  EXPECT_EQ(named->theme, "not a theme at all");
  EXPECT_EQ(named->user.lang, Lang::En);

  // Seven places in order: appearance, old theme, language, last file, offset, the startup flag
  // and lap0. Whole numbers are accepted for floating-point members, so -3 is read as -3.0.
  auto full = read(R"([{}, "Dark", "En", "/data/a.vbo", -3, true, {"stop_kmh":2,"go_kmh":5}])");
  ASSERT_TRUE(full.ok()) << full.error();
  EXPECT_EQ(full->theme, "Dark");
  EXPECT_EQ(full->user.last_file, "/data/a.vbo");
  EXPECT_EQ(full->user.vbo_utc_offset_h, -3.0);
  EXPECT_TRUE(full->user.hide_about_on_startup);
  EXPECT_EQ(full->lap0, (Lap0Config{2.0, 5.0}));
}

// A non-finite offset is written as null; reading it back gives the default instead of
// losing every preference.
TEST(PrefsJson, ANullOffsetReadsAsTheDefault) {
  auto p = read(R"({"vbo_utc_offset_h":null,"hide_about_on_startup":true})");
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->user.vbo_utc_offset_h, 0.0);
  EXPECT_TRUE(p->user.hide_about_on_startup);
}

// One bad member refuses everything, with no partial result. A null is refused for the language
// and the flag, unlike for the offset, and lap0 needs both of its speeds once it is given as an
// object.
TEST(PrefsJson, RefusesTheWholeDocument) {
  const std::string_view docs[] = {
      R"({"appearance":null})",
      R"({"lang":"EN"})",
      R"({"lang":null})",
      R"({"hide_about_on_startup":null})",
      R"({"hide_about_on_startup":1})",
      R"({"appearance":{"theme":"night"}})",
      R"({"theme":"Dark","theme":"Dark"})",
      R"({"lap0":{"stop_kmh":2}})",
      R"({"future":[1,2,]})",
      R"([{}, null, "Fr", null, 0, false, null, 1])",
      R"({} {})",
      R"({"lang":"Fr")",
      R"("Fr")",
  };
  for (auto doc : docs) EXPECT_FALSE(read(doc).ok()) << doc;
  // A repeated key is refused even when both values agree, and the message names the field.
  auto dup = read(R"({"lang":"Fr","lang":"Fr"})");
  ASSERT_FALSE(dup.ok());
  EXPECT_NE(dup.error().find("duplicate field `lang`"), std::string::npos) << dup.error();
}

TEST(PrefsJson, PrettyTextHasSixMembersAndNoLegacyTheme) {
  Prefs p;
  p.theme = "Dark";  // never written
  // Also pins the default values themselves, so changing one changes this text. An unset last_file
  // or lap0 is written as null, whereas a service address that was never set leaves no key.
  EXPECT_EQ(json::write_document(p, json::Form::Pretty, write_prefs),
            "{\n"
            "  \"appearance\": {\n"
            "    \"theme\": \"Night\",\n"
            "    \"font_size\": 13.0,\n"
            "    \"buttons\": \"Filled\",\n"
            "    \"scale\": 1.0\n"
            "  },\n"
            "  \"lang\": \"Fr\",\n"
            "  \"last_file\": null,\n"
            "  \"vbo_utc_offset_h\": 0.0,\n"
            "  \"hide_about_on_startup\": false,\n"
            "  \"lap0\": null\n"
            "}");
}

// Each value set here differs from its default, so a member lost on the way would show. The path
// mixes backslashes, quotes and an accent to exercise escaping, and the fractions (1.25, 5.5, 8.5)
// are exact in binary, so direct equality holds.
TEST(PrefsJson, RoundTripKeepsEveryMember) {
  Prefs p;
  p.user.appearance = {fw::Theme::Draft, 14.0f, fw::ButtonStyle::Hairline, 1.25f};
  p.user.lang = Lang::En;
  p.user.last_file = "C:\\logs\\\"quoted\" é.vbo";
  p.user.vbo_utc_offset_h = 5.5;
  p.user.hide_about_on_startup = true;
  p.lap0 = Lap0Config{3.0, 8.5};
  auto back = read(json::write_document(p, json::Form::Pretty, write_prefs));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_TRUE(same_settings(back->user.appearance, p.user.appearance));
  EXPECT_EQ(back->user.lang, p.user.lang);
  EXPECT_EQ(back->user.last_file, p.user.last_file);
  EXPECT_EQ(back->user.vbo_utc_offset_h, p.user.vbo_utc_offset_h);
  EXPECT_TRUE(back->user.hide_about_on_startup);
  EXPECT_EQ(back->lap0, p.lap0);
  EXPECT_FALSE(back->theme);
}

}  // namespace
}  // namespace vexo
