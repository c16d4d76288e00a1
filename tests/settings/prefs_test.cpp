// The preferences file: where it lives, the legacy theme migration, the silent fallback to
// the layout's theme and language, and the exact members of every save.

#include "settings/prefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "base/platform.h"
#include "settings/settings_file_limit.h"
#include "settings/settings_json.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Each test gets its own profile folder as HOME, with USERPROFILE unset; the previous
// values come back afterwards.
class PrefsFile : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so both values are read before either is
  // changed; TearDown can only put back what was captured here.
  void SetUp() override {
    saved_home_ = get("HOME");
    saved_profile_ = get("USERPROFILE");
    setenv("HOME", dir_.path().c_str(), 1);
    // USERPROFILE comes before HOME in the path lookup, so a value inherited from the machine
    // would send every test to that folder instead of the temporary one.
    unsetenv("USERPROFILE");
  }
  void TearDown() override {
    restore("HOME", saved_home_);
    restore("USERPROFILE", saved_profile_);
  }

  // Copies the text at once, because the pointer from getenv may stop being valid after a later
  // setenv or unsetenv. An empty optional means the variable was unset, which differs from one set
  // to an empty string; restore depends on that difference.
  static std::optional<std::string> get(const char* name) {
    const char* v = getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& v) {
    if (v) {
      setenv(name, v->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  // Built from the temporary folder rather than by calling prefs_file_path, so a wrong path in the
  // code under test shows up as a failed expectation instead of being followed.
  fs::path file() const { return dir_ / ".vexo3d_viewer_prefs.json"; }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next load. Opening truncates the file, and binary mode keeps the bytes exact.
  void write(std::string_view text) const { std::ofstream(file(), std::ios::binary) << text; }
  // A file that is missing or cannot be opened gives an empty string, not an error.
  std::string saved_text() const {
    std::ifstream in(file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // GoogleTest builds a new fixture object for each test, so a preferences file never carries over
  // from one test to the next.
  TempDir dir_{"vexo_prefs"};
  std::optional<std::string> saved_home_;
  std::optional<std::string> saved_profile_;
};

// Stands for having no layout to borrow from. With this callback an unusable file ends in the
// built-in values, theme Night and language Fr, which is how tests recognise the fallback.
const auto no_layout = []() -> std::optional<LayoutPrefs> { return std::nullopt; };

TEST_F(PrefsFile, PathPrefersUserProfileThenHomeThenThePasswordDatabase) {
  EXPECT_EQ(prefs_file_path(), dir_ / ".vexo3d_viewer_prefs.json");
  setenv("USERPROFILE", "/profiles/ana", 1);
  EXPECT_EQ(prefs_file_path(), fs::path("/profiles/ana") / ".vexo3d_viewer_prefs.json");
  unsetenv("USERPROFILE");
  unsetenv("HOME");
  // Never the working folder: the user's home as the system knows it.
  const auto passwd_home = platform::password_home_dir();
  // Must be an ASSERT: the next line dereferences the optional.
  ASSERT_TRUE(passwd_home);
  EXPECT_EQ(prefs_file_path(), *passwd_home / ".vexo3d_viewer_prefs.json");
}

TEST_F(PrefsFile, AFileBeyondTheLimitIsTreatedAsAbsent) {
  Prefs chosen;
  // Both values differ from the fallback (Fr and 0.0), so a load shows whether the file was really
  // read.
  chosen.user.lang = Lang::En;
  chosen.user.vbo_utc_offset_h = 2.0;
  save_prefs(chosen);
  const std::string text = saved_text();
  // Trailing white space keeps the document valid whatever its length.
  {
    // The inner block closes the stream, which flushes the padding before the load below.
    std::ofstream out(file(), std::ios::binary);
    // Brings the file to exactly the limit: n bytes of text plus limit - n spaces. The text must
    // be shorter than the limit, since the subtraction is unsigned and would wrap.
    out << text << std::string(kSettingsFileLimitBytes - text.size(), ' ');
  }
  EXPECT_EQ(load_prefs(no_layout).user.lang, Lang::En);
  // One more byte makes limit + 1, the smallest size that is refused, so the limit itself is still
  // allowed.
  std::ofstream(file(), std::ios::binary | std::ios::app) << ' ';
  const Prefs loaded = load_prefs(no_layout);
  EXPECT_EQ(loaded.user.lang, Lang::Fr);
  EXPECT_EQ(loaded.user.vbo_utc_offset_h, 0.0);
}

TEST(ThemeFromName, LegacyNamesAreMatchedExactly) {
  // Light and Dark are the two aliases, for Paper and Night. A name that matches nothing becomes
  // Night, and neither letter case nor white space is normalised: "light" and "Paper " both end
  // there.
  const std::pair<std::string_view, fw::Theme> cases[] = {
      {"System", fw::Theme::System}, {"Paper", fw::Theme::Paper},
      {"Light", fw::Theme::Paper},   {"Night", fw::Theme::Night},
      {"Dark", fw::Theme::Night},    {"Oscilloscope", fw::Theme::Oscilloscope},
      {"Lab", fw::Theme::Lab},       {"Draft", fw::Theme::Draft},
      {"light", fw::Theme::Night},   {"Paper ", fw::Theme::Night},
      {"", fw::Theme::Night},
  };
  for (const auto& [name, theme] : cases) EXPECT_EQ(theme_from_name(name), theme) << name;
}

TEST_F(PrefsFile, LegacyThemeMigratesOnlyIntoAnUntouchedAppearance) {
  struct Case {
    std::string_view doc;
    fw::Theme want;
    float font_size;
  };
  // Untouched means Night at size 13.0 with the other members at their defaults. In the row with
  // Night and 14.0 the size alone marks the appearance as chosen, so Lab is ignored and Night
  // stays.
  const Case cases[] = {
      {R"({"theme":"Dark"})", fw::Theme::Night, 13.0f},
      {R"({"theme":"Light"})", fw::Theme::Paper, 13.0f},
      {R"({"theme":"light"})", fw::Theme::Night, 13.0f},
      {R"({"theme":"Lab"})", fw::Theme::Lab, 13.0f},
      {R"({"theme":"Lab","appearance":{"theme":"Night","font_size":14.0}})", fw::Theme::Night,
       14.0f},
      // An explicit appearance equal to the untouched one still takes the legacy name.
      {R"({"theme":"Draft","appearance":{"theme":"Night"}})", fw::Theme::Draft, 13.0f},
      // Without a theme key the appearance's own default is Paper, which is a choice.
      {R"({"theme":"Lab","appearance":{}})", fw::Theme::Paper, 13.0f},
      {R"({"theme":null})", fw::Theme::Night, 13.0f},
  };
  for (const auto& c : cases) {
    write(c.doc);
    const Prefs p = load_prefs(no_layout);
    EXPECT_EQ(p.user.appearance.theme, c.want) << c.doc;
    EXPECT_EQ(p.user.appearance.font_size, c.font_size) << c.doc;
    // The legacy name is cleared on load whether or not it was used, so a later save cannot bring
    // it back.
    EXPECT_FALSE(p.theme) << c.doc;
    EXPECT_EQ(p.user.lang, Lang::Fr) << c.doc;
    EXPECT_FALSE(p.user.last_file) << c.doc;
  }
}

TEST_F(PrefsFile, UnusableFileFallsBackToTheLayoutsThemeAndLanguage) {
  struct Case {
    std::optional<std::string_view> file;  // absent: no preferences file
    std::optional<LayoutPrefs> layout;
    fw::Theme theme;
    Lang lang;
  };
  // A file is unusable when it is missing, empty, not valid text, followed by stray characters, or
  // repeats a key. Nothing is salvaged from it: the repeated "En" still gives the layout's Fr. The
  // layout's theme goes through the same name matching, so "Light" gives Paper and the unknown
  // "Sepia" gives Night.
  const Case cases[] = {
      {std::nullopt, LayoutPrefs{Lang::En, "Oscilloscope"}, fw::Theme::Oscilloscope, Lang::En},
      {std::nullopt, std::nullopt, fw::Theme::Night, Lang::Fr},
      {std::nullopt, LayoutPrefs{Lang::En, std::nullopt}, fw::Theme::Night, Lang::En},
      {std::nullopt, LayoutPrefs{Lang::Fr, "Light"}, fw::Theme::Paper, Lang::Fr},
      {std::nullopt, LayoutPrefs{Lang::En, "Sepia"}, fw::Theme::Night, Lang::En},
      {R"({"lang":"En","lang":"En"})", LayoutPrefs{Lang::Fr, "Lab"}, fw::Theme::Lab, Lang::Fr},
      {R"({"lang":"En"} x)", std::nullopt, fw::Theme::Night, Lang::Fr},
      {"", LayoutPrefs{Lang::En, "Draft"}, fw::Theme::Draft, Lang::En},
      {"\xff\xfe{", std::nullopt, fw::Theme::Night, Lang::Fr},
  };
  for (const auto& c : cases) {
    // Removes what the previous case wrote, or a case without a file would read it. Removing a
    // file that does not exist is not an error.
    fs::remove(file());
    if (c.file) write(*c.file);
    int reads = 0;
    const Prefs p = load_prefs([&]() -> std::optional<LayoutPrefs> {
      ++reads;
      return c.layout;
    });
    const std::string label(c.file.value_or("<no file>"));
    // The layout is asked for exactly once for each fallback, even when it has nothing to give.
    EXPECT_EQ(reads, 1) << label;
    EXPECT_EQ(p.user.appearance.theme, c.theme) << label;
    EXPECT_EQ(p.user.lang, c.lang) << label;
    EXPECT_EQ(p.user.appearance.font_size, 13.0f) << label;
    EXPECT_EQ(p.user.appearance.buttons, fw::ButtonStyle::Filled) << label;
    EXPECT_EQ(p.user.appearance.scale, 1.0f) << label;
    EXPECT_FALSE(p.theme) << label;
    EXPECT_FALSE(p.user.last_file) << label;
    EXPECT_EQ(p.user.vbo_utc_offset_h, 0.0) << label;
    EXPECT_FALSE(p.user.hide_about_on_startup) << label;
    EXPECT_FALSE(p.lap0) << label;
  }
}

TEST_F(PrefsFile, ReadableFileNeverReadsTheLayout) {
  write(R"({"lang":"En"})");
  int reads = 0;
  const Prefs p = load_prefs([&]() -> std::optional<LayoutPrefs> {
    ++reads;
    // Differs from the file in language and from the default in theme, so a borrowed value would
    // show as well as the call count.
    return LayoutPrefs{Lang::Fr, "Lab"};
  });
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(p.user.lang, Lang::En);
  // The file names no theme, yet Lab is not borrowed: the fallback replaces a whole file, never a
  // single absent member.
  EXPECT_EQ(p.user.appearance.theme, fw::Theme::Night);
}

TEST_F(PrefsFile, SaveWritesSixMembersAndClosingClearsTheLastFile) {
  // Starts from a legacy file, so the save below also shows that a migrated theme is stored under
  // appearance and no longer at the top level.
  write(R"({"theme":"Light","last_file":"/old.vbo"})");
  Prefs p = load_prefs(no_layout);
  ASSERT_EQ(p.user.appearance.theme, fw::Theme::Paper);
  p.user.lang = Lang::En;
  p.user.vbo_utc_offset_h = -2.5;
  p.user.hide_about_on_startup = true;
  p.lap0 = Lap0Config{2.0, 6.0};
  save_prefs(p);
  // Comparing the whole text fixes the member order, the two-space indent, the ".0" on whole
  // numbers and the lack of a final newline.
  EXPECT_EQ(saved_text(),
            "{\n"
            "  \"appearance\": {\n"
            "    \"theme\": \"Paper\",\n"
            "    \"font_size\": 13.0,\n"
            "    \"buttons\": \"Filled\",\n"
            "    \"scale\": 1.0\n"
            "  },\n"
            "  \"lang\": \"En\",\n"
            "  \"last_file\": \"/old.vbo\",\n"
            "  \"vbo_utc_offset_h\": -2.5,\n"
            "  \"hide_about_on_startup\": true,\n"
            "  \"lap0\": {\n"
            "    \"stop_kmh\": 2.0,\n"
            "    \"go_kmh\": 6.0\n"
            "  }\n"
            "}");

  p.user.last_file.reset();  // the session was closed
  p.lap0.reset();
  save_prefs(p);
  const std::string text = saved_text();
  // An empty optional is written as null, not left out, so the old path cannot survive the save.
  EXPECT_NE(text.find("\"last_file\": null,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"lap0\": null\n}"), std::string::npos) << text;
  EXPECT_EQ(text.find("\"theme\": \"Light\""), std::string::npos) << text;

  const Prefs back = load_prefs(no_layout);
  EXPECT_EQ(back.user.appearance.theme, fw::Theme::Paper);
  EXPECT_EQ(back.user.lang, Lang::En);
  EXPECT_FALSE(back.user.last_file);
  EXPECT_EQ(back.user.vbo_utc_offset_h, -2.5);
  EXPECT_TRUE(back.user.hide_about_on_startup);
}

TEST_F(PrefsFile, NonFiniteNumbersAreSavedAsDefaultsSoTheFileStaysReadable) {
  Prefs p;
  p.user.lang = Lang::En;
  // The bad values sit in three kinds of member: a double with a default, a 32-bit float with a
  // default, and one half of an optional pair.
  p.user.vbo_utc_offset_h = std::nan("");
  p.user.appearance.scale = INFINITY;
  p.lap0 = Lap0Config{std::nan(""), 5.0};
  save_prefs(p);
  // The callback runs only when the file is refused, so failing inside it catches a save that
  // wrote text the reader rejects.
  const Prefs back = load_prefs([]() -> std::optional<LayoutPrefs> {
    ADD_FAILURE() << "the saved file did not read back";
    return std::nullopt;
  });
  EXPECT_EQ(back.user.lang, Lang::En);
  EXPECT_EQ(back.user.vbo_utc_offset_h, 0.0);
  EXPECT_EQ(back.user.appearance.scale, 1.0f);
  // One bad bound drops the whole pair; the valid 5.0 is not kept alone.
  EXPECT_FALSE(back.lap0);
}

TEST_F(PrefsFile, WriteFailureIsDroppedSilently) {
  // The parent folder does not exist, so the file cannot be opened. The save must return normally
  // and must not create the folder.
  setenv("HOME", (dir_ / "missing" / "folder").c_str(), 1);
  save_prefs(Prefs{});
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

}  // namespace
}  // namespace vexo
