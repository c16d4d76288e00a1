// The channel glossary window in headless frames, hosted by its frame step: the rows (the
// session's channels and the glossary's own names, in byte order), the search over names,
// descriptions edited in place (blank removes the entry), the JSON export and import
// through scripted file dialogs, and each name on the line of its field in a narrow window.
#include "app/dialogs/glossary_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/dialogs/alias_glossary_windows.h"
#include "app/frame_lookup_support.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "testing/headless_frame.h"
#include "testing/headless_item_lookup.h"
#include "testing/headless_typing.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

using fw::testing::DialogAsk;
using fw::testing::DialogKind;
using fw::testing::HeadlessUi;
using fw::testing::ScriptedFileDialogs;

// Binary mode keeps line ends as written, so the export can be compared byte for byte. A file that
// cannot be opened reads as an empty string.
std::string gw_read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces any earlier content. The stream is closed on return, so the text is on disk before an
// import reads it.
void gw_write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Fixture with the glossary window open over a session holding two names that differ only in case.
// File dialogs are replaced by scripted ones, so a test queues the answer before clicking a button
// that asks for a file.
class GlossaryWindowHost : public ::testing::Test, public testing::HeadlessFrame {
 protected:
  GlossaryWindowHost() : HeadlessFrame(std::nullopt) {
    state.loaded.session = testing::small_session(10, {"speed", "gps_lat", "GPS_Lat"});
    state.dialogs.glossary_open = true;
    // The state owns the scripted dialogs; the raw pointer is taken before the move and stays
    // valid only while the state keeps that object.
    auto d = std::make_unique<ScriptedFileDialogs>();
    dialogs = d.get();
    state.ui->file_dialogs = std::move(d);
  }
  void view() override {
    glossary_window_step(state.dialogs, state.loaded, state.channel_list, state.status,
                         state.ui->file_dialogs.get());
  }
  void click_text(std::string_view text) { click_at(testing::text_centre(ui, text)); }
  bool drawn(std::string_view text) const { return !testing::text_rects(ui, text).empty(); }
  // The names listed, top to bottom, among those given.
  std::vector<std::string> listed(const std::vector<std::string>& candidates) const {
    // Every drawing of every given name is collected, so a name listed twice appears twice in the
    // result. Sorting the pairs orders them by height first, then by name at equal height.
    std::vector<std::pair<float, std::string>> at;
    for (const std::string& name : candidates) {
      for (const ImRect& r : testing::text_rects(ui, name)) at.emplace_back(r.Min.y, name);
    }
    std::sort(at.begin(), at.end());
    std::vector<std::string> out;
    for (auto& [y, name] : at) out.push_back(name);
    return out;
  }
  // The description field of a row, found by its id right of a drawing of the row's name
  // (the name may be drawn elsewhere too, inside a longer text).
  ImVec2 description_field(std::string_view name) {
    // The rows are in a child window, found by a part of its name, and each field's id is built
    // from its row's name, so the row must have been drawn already.
    const ImGuiID id = testing::window_item_id(testing::find_window_by_part("/glossary_rows"),
                                               {name, "##description"});
    // Tries each drawing of the name in turn, up to 600 pixels rightwards, and stops at the first
    // one that reaches the field.
    for (const ImRect& r : testing::text_rects(ui, name)) {
      const ImVec2 from = r.GetCenter();
      if (const auto at = testing::point_on_item_rightwards(ui, body, id, from, from.x + 600.0f))
        return *at;
    }
    ADD_FAILURE() << "no description field for " << name;
    return {-100, -100};
  }

  AppState state;
  ScriptedFileDialogs* dialogs = nullptr;
  TempDir dir{"vexo_glossary"};
};

TEST_F(GlossaryWindowHost, RowsJoinSessionAndGlossaryNamesOnceInByteOrder) {
  state.channel_list.glossary = {{"speed", "vitesse"}, {"Brake", "frein"}, {"zz", "fin"}};
  ui.frames(2, body);
  EXPECT_TRUE(drawn("La description s'affiche en infobulle au survol d'un canal."));
  // In byte order capitals come before small letters, so "GPS_Lat" precedes "gps_lat" and "Brake"
  // comes first of all.
  EXPECT_EQ(listed({"Brake", "GPS_Lat", "gps_lat", "speed", "zz"}),
            (std::vector<std::string>{"Brake", "GPS_Lat", "gps_lat", "speed", "zz"}));
  // "speed" is both a session channel and a glossary entry, yet it has a single row.
  EXPECT_EQ(testing::text_rects(ui, "speed").size(), 1u);
  EXPECT_TRUE(drawn("vitesse"));

  // Without a session the glossary's own names are listed.
  state.loaded.session.reset();
  ui.frames(2, body);
  EXPECT_EQ(listed({"Brake", "GPS_Lat", "gps_lat", "speed", "zz"}),
            (std::vector<std::string>{"Brake", "speed", "zz"}));
}

// Each name reads on the line of its description, and a window made narrow keeps the
// toolbar's buttons and the descriptions' fields inside it, in both languages.
TEST_F(GlossaryWindowHost, NamesStandOnTheLineOfTheirFieldsAndANarrowWindowKeepsItsButtons) {
  state.channel_list.glossary = {{"speed", "vitesse"}};
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    ScopedLang scoped(lang);
    for (const float width : {560.0f, 300.0f}) {
      // The title is the window's name, so each language has a window of its own, which must be
      // drawn once before it can be found and resized.
      ui.frame(body);
      ImGuiWindow* window =
          ImGui::FindWindowByName(lang == Lang::Fr ? "Glossaire des canaux" : "Channel glossary");
      ASSERT_TRUE(window);
      ImGui::SetWindowSize(window, {width, 460.0f});
      ui.frames(2, body);
      const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
      const std::vector<ImRect> name = testing::text_rects(ui, "speed");
      const std::vector<ImRect> description = testing::text_rects(ui, "vitesse");
      ASSERT_EQ(name.size(), 1u);
      ASSERT_EQ(description.size(), 1u);
      // Takes the baselines of the glyphs in the text colour, over a strip from the start of the
      // name to the end of the description, with 4 pixels to spare above and below.
      const std::vector<float> row = fw::testing::glyph_baselines(
          ui, text, {name[0].Min.x, name[0].Min.y - 4, description[0].Max.x, name[0].Max.y + 4});
      ASSERT_FALSE(row.empty());
      // Name and description share a line when the first and last baselines are at most one pixel
      // apart.
      EXPECT_LE(row.back() - row.front(), 1.0f) << width;  // whole pixels
      for (const char* button : {lang == Lang::Fr ? "Exporter JSON…" : "Export JSON…",
                                 lang == Lang::Fr ? "Importer JSON…" : "Import JSON…"}) {
        const std::vector<ImRect> at = testing::text_rects(ui, button);
        ASSERT_EQ(at.size(), 1u) << button;
        // At 300 pixels the button's text must still end inside the window's visible area, not be
        // cut off at its right edge.
        EXPECT_LE(at[0].Max.x, window->InnerClipRect.Max.x) << button << " " << width;
      }
      EXPECT_LE(description[0].Max.x, window->InnerClipRect.Max.x) << width;
    }
  }
}

// The description of speed begins with "lat", yet searching "lat" lists only the two channels with
// it in their names. A search of spaces alone trims to nothing and lists every row.
TEST_F(GlossaryWindowHost, SearchIgnoresCaseAndSurroundingSpacesButNotDescriptions) {
  state.channel_list.glossary = {{"speed", "latitude du pilote"}};
  const std::vector<std::string> all = {"GPS_Lat", "gps_lat", "speed"};
  const struct {
    const char* search;
    std::vector<std::string> shown;
  } cases[] = {
      {"lat", {"GPS_Lat", "gps_lat"}},
      {"  LAT ", {"GPS_Lat", "gps_lat"}},
      {"Speed", {"speed"}},
      {"pilote", {}},
      {"   ", {"GPS_Lat", "gps_lat", "speed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    state.dialogs.alias_glossary.glossary_search = c.search;
    ui.frames(2, body);
    EXPECT_EQ(listed(all), c.shown);
  }
  // Case is ignored for accented letters too, but accents count: "été" finds "Été" and not "ete".
  EXPECT_EQ(matching_glossary_names({"Été", "ete"}, "été"), std::vector<std::string>{"Été"});
}

TEST_F(GlossaryWindowHost, ATypedDescriptionIsStoredAsTypedAndABlankOneRemovesTheEntry) {
  state.channel_list.glossary = {{"speed", "vitesse"}, {"boost", "ancien"}};
  ui.frames(2, body);
  // Unlike the search, a description keeps its surrounding spaces.
  testing::type_into_field(ui, body, description_field("gps_lat"), 1, " latitude ");
  EXPECT_EQ(state.channel_list.glossary.at("gps_lat"), " latitude ");

  // Blank: a session channel keeps its row, a name of the glossary alone leaves the list.
  testing::type_into_field(ui, body, description_field("speed"), 1, "   ");
  EXPECT_FALSE(state.channel_list.glossary.contains("speed"));
  // Emptied: its text selected and deleted, then Enter.
  ui.frames(30, body);
  testing::type_over_field(ui, body, description_field("boost"), 1, "");
  ui.press(fw::Key::Backspace);
  ui.frame(body);
  ui.press(fw::Key::Enter);
  ui.frames(3, body);
  EXPECT_FALSE(state.channel_list.glossary.contains("boost"));
  ui.frames(30, body);
  // speed keeps its row as a session channel; boost was known only to the glossary, so its row
  // went with its entry.
  EXPECT_TRUE(drawn("speed"));
  EXPECT_FALSE(drawn("boost"));
  // The one entry left is the description typed for gps_lat.
  EXPECT_EQ(state.channel_list.glossary.size(), 1u);
}

TEST_F(GlossaryWindowHost, ExportWritesThePrettySortedArrayAndAnEmptyGlossaryAsBrackets) {
  const std::filesystem::path path = dir / "out.json";
  // The answer is queued before the click, because the dialog is asked for while the clicked frame
  // runs.
  dialogs->answer(path);
  ui.frames(2, body);
  click_text("Exporter JSON…");
  EXPECT_EQ(gw_read_text(path), "[]");
  ASSERT_EQ(dialogs->asked().size(), 1u);
  EXPECT_EQ(
      dialogs->asked()[0],
      (DialogAsk{DialogKind::Save, {fw::FileFilter{"JSON", {"json"}}}, "json", "glossaire.json"}));

  state.channel_list.glossary = {{"speed", "vitesse"}, {"Brake", " frein "}};
  dialogs->answer(path);
  click_text("Exporter JSON…");
  // Entries are written in byte order of their names, with descriptions untrimmed and no line end
  // after the closing bracket.
  EXPECT_EQ(gw_read_text(path),
            "[\n"
            "  {\n"
            "    \"channel\": \"Brake\",\n"
            "    \"description\": \" frein \"\n"
            "  },\n"
            "  {\n"
            "    \"channel\": \"speed\",\n"
            "    \"description\": \"vitesse\"\n"
            "  }\n"
            "]");
  EXPECT_FALSE(state.status.error_text);

  // Cancelled: nothing written.
  std::filesystem::remove(path);
  dialogs->cancel();
  click_text("Exporter JSON…");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(GlossaryWindowHost, ImportReplacesTheNamedEntriesAndKeepsTheOthers) {
  state.channel_list.glossary = {{"speed", "vitesse"}, {"rpm", "régime"}};
  const std::filesystem::path path = dir / "in.json";
  // Mixes what the import accepts: blanks around the array, keys in either order, an unknown key
  // that is ignored, an entry given as a name and description pair, and a name that occurs twice.
  gw_write_text(path,
                " [{\"description\": \"new\", \"channel\": \"speed\", \"x\": 1},"
                " [\"brake\", \"  \"], {\"channel\": \"speed\", \"description\": \"later\"}]\n\t ");
  dialogs->answer(path);
  ui.frames(2, body);
  click_text("Importer JSON…");
  // The later of the two speed entries wins, and rpm, absent from the file, is kept. The blank
  // description of brake is stored, whereas a blank typed in the window would remove the entry.
  EXPECT_EQ(state.channel_list.glossary,
            (Glossary{{"speed", "later"}, {"rpm", "régime"}, {"brake", "  "}}));
  ASSERT_EQ(dialogs->asked().size(), 1u);
  EXPECT_EQ(dialogs->asked()[0],
            (DialogAsk{DialogKind::Open, {fw::FileFilter{"JSON", {"json"}}}, "", ""}));
  EXPECT_FALSE(state.status.error_text);

  // An exported empty glossary imports as nothing.
  gw_write_text(path, "[]");
  dialogs->answer(path);
  click_text("Importer JSON…");
  // An empty array removes nothing: the three entries from the first import remain.
  EXPECT_EQ(state.channel_list.glossary.size(), 3u);
}

TEST_F(GlossaryWindowHost, ABadFileImportsNothingAndSaysWhy) {
  const Glossary before{{"speed", "vitesse"}};
  const std::filesystem::path path = dir / "bad.json";
  // In order: a second entry without a description, a repeated key, a description that is a
  // number, text after the array, and an object where the array should be. The first file also
  // holds a valid entry for "a", which must not be imported on its own.
  const char* files[] = {
      "[{\"channel\": \"a\", \"description\": \"A\"}, {\"channel\": \"b\"}]",
      "[{\"channel\": \"a\", \"channel\": \"b\", \"description\": \"A\"}]",
      "[{\"channel\": \"a\", \"description\": 3}]",
      "[{\"channel\": \"a\", \"description\": \"A\"}] x",
      "{\"channel\": \"a\", \"description\": \"A\"}",
  };
  ui.frames(2, body);
  for (const char* text : files) {
    SCOPED_TRACE(text);
    // Glossary and error are reset for each file, so every message checked comes from that file
    // alone.
    state.channel_list.glossary = before;
    state.status.error_text.reset();
    gw_write_text(path, text);
    dialogs->answer(path);
    click_text("Importer JSON…");
    EXPECT_EQ(state.channel_list.glossary, before);
    ASSERT_TRUE(state.status.error_text);
    EXPECT_TRUE(state.status.error_text->starts_with("Glossaire non importé : "))
        << *state.status.error_text;
  }
  // A file that cannot be read.
  state.status.error_text.reset();
  dialogs->answer(dir / "missing.json");
  click_text("Importer JSON…");
  EXPECT_EQ(state.channel_list.glossary, before);
  EXPECT_TRUE(state.status.error_text);
  // Cancelled: nothing said.
  state.status.error_text.reset();
  dialogs->cancel();
  click_text("Importer JSON…");
  EXPECT_FALSE(state.status.error_text);
}

}  // namespace
}  // namespace vexo
