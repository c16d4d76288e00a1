// The circuits window in headless frames: its list, the save, apply and delete buttons and
// what they leave in the library and in "circuits.json", the split buttons and when they are
// enabled, the "Circuits…" command that opens it, recognition at install, and a window made
// narrow.
#include "app/circuits/circuits_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "app/commands/command_run.h"
#include "app/frame_lookup_support.h"
#include "app/menus/menu_bodies.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "data/circuit_library.h"
#include "session/circuits/circuits_actions.h"
#include "session/install/session_install.h"
#include "session/view/tabs.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

// A session of 20 fixes running north from (lat, lng) by `step` degrees a sample.
Dataset gps_session(double lat, double lng, bool with_pos_x = false, double step = 1e-5) {
  // The channel indices below rely on this order. "pos_x" is appended last, so latitude, longitude
  // and speed stay at 0, 1 and 2 with or without it.
  std::vector<std::string> names = {"gps_lat", "gps_lng", "gps_speed_kmh"};
  if (with_pos_x) names.push_back("pos_x");
  Dataset ds = testing::small_session(20, names);
  // The last fix lies 19 steps north of the first: from 45.0 with the default step the track ends
  // at 45.00019 and its mean latitude is 45.000095. A step of 0 puts all 20 fixes on one point.
  for (std::size_t i = 0; i < 20; ++i) {
    ds.channels[0].values[i] = lat + step * static_cast<double>(i);
    ds.channels[1].values[i] = lng;
    ds.channels[2].values[i] = 36.0;
  }
  return ds;
}

// The zone's bounds go in as south, north, west, east, while the line ends are (lat, lng) pairs.
// The finish is the diagonal from the south-west to the north-east corner, and the two splits are
// the southern and northern edges. For (44, 46, 2, 4) the finish runs from {44, 2} to {46, 4},
// which is the gate the apply test expects.
Circuit box_circuit(std::string name, double s, double n, double w, double e) {
  Circuit c;
  c.name = std::move(name);
  c.bbox = {s, n, w, e};
  c.finish = Seg{{s, w}, {n, e}};
  c.splits = {Seg{{s, w}, {s, e}}, Seg{{n, w}, {n, e}}};
  return c;
}

// Drives the window over one AppState, with a temporary home so that the library file is written
// there. Tests change `s` directly, call show() so the change is drawn, then click: positions are
// looked up in the last frame drawn, so a click without an earlier show() finds nothing.
class CircuitsWindow : public ::testing::Test {
 protected:
  CircuitsWindow() { s.dialogs.circuits_window_open = true; }
  // The window only returns what was asked for; the changes to the session and library happen
  // here, after it is drawn and within the same frame. Applying a circuit has its own request and
  // call, and the remaining requests go through perform_circuits_requests. A frame without
  // requests changes nothing here.
  std::function<void()> body() {
    return [this] {
      const auto requests = show_circuits_window(s.dialogs, s.analysis.circuits, s.loaded, s.view);
      if (!requests) return;
      if (requests->apply_request) {
        apply_circuit(s.loaded, s.compare, s.view, s.status, s.analysis, *requests->apply_request);
      }
      perform_circuits_requests(s.loaded, s.dialogs.circuit_name, s.analysis, s.view, s.status,
                                *requests);
    };
  }
  void show() { ui.frames(2, body()); }
  // The extra frame after the click redraws the window with the state the click left, so that
  // drawn() and the next position lookup see the result.
  void click(ImVec2 at) {
    ui.click(at, body());
    ui.frame(body());
  }
  // `nth` counts from 0 among the places where the text is drawn. A failed ASSERT returns from
  // this helper only, so the calling test goes on without the click.
  void click_text(std::string_view text, std::size_t nth = 0) {
    const auto rects = testing::text_rects(ui, text);
    ASSERT_GT(rects.size(), nth) << text;
    click(rects[nth].GetCenter());
  }
  bool drawn(std::string_view text) { return !testing::text_rects(ui, text).empty(); }
  std::filesystem::path library_file() const { return home.path() / ".vexoviewer/circuits.json"; }
  // Reads the file back through the library's own reader, so tests compare whole libraries instead
  // of text. A value-returning function cannot use ASSERT, hence the EXPECT and the empty library
  // handed back when the read fails.
  Library library_on_disk() const {
    auto read = read_circuit_library_file(library_file());
    EXPECT_TRUE(read.ok()) << read.error();
    return read ? *read : Library{};
  }

  // Members are built in this order and destroyed in reverse, so the language and the temporary
  // home are in place before the UI and the state exist, and outlast them.
  ScopedLang lang{Lang::Fr};
  testing::TempHome home;
  HeadlessUi ui;
  AppState s;
};

// "Other" is stored beforehand so that adding and replacing can be told apart: the first save must
// append at index 1, and the second must leave two circuits with the new one still at index 1.
TEST_F(CircuitsWindow, SaveStoresTheSessionsLinesUnderTheTrimmedNameAndReplacesBySameName) {
  s.loaded.session = gps_session(45.0, 3.0);
  s.analysis.circuits.circuits = {box_circuit("Other", 0, 1, 0, 1)};
  s.analysis.lap_config.gate = GateConfig{{45.0, 3.0}, {45.0001, 3.0001}};
  s.loaded.sector_lines = {Seg{{1, 2}, {3, 4}}};
  s.status.error_text = "older trouble";
  s.dialogs.circuit_name = "  Magny  ";
  show();
  click(testing::icon_centre(ui, "save"));
  ASSERT_EQ(s.analysis.circuits.circuits.size(), 2u);
  const Circuit& saved = s.analysis.circuits.circuits[1];
  EXPECT_EQ(saved.name, "Magny");
  EXPECT_EQ(saved.finish, (Seg{{45.0, 3.0}, {45.0001, 3.0001}}));
  EXPECT_EQ(saved.splits, s.loaded.sector_lines);
  EXPECT_FALSE(saved.georef);  // no pos_x channel
  // The zone is the extent of the fixes widened on both sides by a tenth of the span plus 0.0001°.
  // Latitude spans 0.00019°, so the margin is 0.000119° and the zone runs from 44.999881 to
  // 45.000309. Longitude does not vary, so only the fixed 0.0001° remains there.
  const double margin_lat = 19e-5 * 0.1 + 0.0001;
  EXPECT_NEAR(saved.bbox[0], 45.0 - margin_lat, 1e-12);
  EXPECT_NEAR(saved.bbox[1], 45.00019 + margin_lat, 1e-12);
  EXPECT_NEAR(saved.bbox[2], 3.0 - 0.0001, 1e-12);
  EXPECT_NEAR(saved.bbox[3], 3.0 + 0.0001, 1e-12);
  // A successful save also clears the error left from before, while the name field keeps its text
  // untrimmed.
  EXPECT_FALSE(s.status.error_text);
  EXPECT_EQ(s.dialogs.circuit_name, "  Magny  ");
  EXPECT_EQ(library_on_disk(), s.analysis.circuits);
  EXPECT_TRUE(drawn("Magny  (1 split(s) · arrivée)"));

  // The same name in other letters replaces it in place, now with the georeference.
  s.loaded.session = gps_session(45.0, 3.0, true);
  // The gate and the split lines are removed before the second save, so a replacement that merged
  // with the stored circuit would show up as a leftover finish or split.
  s.analysis.track_georef = GeoTransform{45.0, 3.0, 10.0, 0.5};
  s.analysis.lap_config.gate.reset();
  s.loaded.sector_lines.clear();
  s.dialogs.circuit_name = "MAGNY";
  click(testing::icon_centre(ui, "save"));
  ASSERT_EQ(s.analysis.circuits.circuits.size(), 2u);
  EXPECT_EQ(s.analysis.circuits.circuits[1].name, "MAGNY");
  EXPECT_EQ(s.analysis.circuits.circuits[1].georef, (GeoTransform{45.0, 3.0, 10.0, 0.5}));
  EXPECT_FALSE(s.analysis.circuits.circuits[1].finish);
  EXPECT_EQ(library_on_disk(), s.analysis.circuits);
  EXPECT_TRUE(drawn("MAGNY  (0 split(s) · recalage)"));
}

// A blank name is ignored silently, even with usable fixes. With a name, the three ways of having
// no track give the same message: all fixes at exactly (0, 0), no latitude and longitude channels,
// and no session at all.
TEST_F(CircuitsWindow, SaveWithoutNameDoesNothingAndWithoutFixesSaysSo) {
  const struct {
    const char* what;
    std::optional<Dataset> session;
    const char* name;
    bool error;
  } cases[] = {
      {"blank name", gps_session(45.0, 3.0), "   ", false},
      {"fixes at zero only", gps_session(0.0, 0.0, false, 0.0), "Zero", true},
      {"no position pair", testing::small_session(20, {"rpm"}), "Rpm", true},
      {"no session", std::nullopt, "None", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s.loaded.session = c.session;
    s.dialogs.circuit_name = c.name;
    // The cases share one state, so the error is cleared to make sure that the one checked comes
    // from this case's click.
    s.status.error_text.reset();
    show();
    click(testing::icon_centre(ui, "save"));
    // The library and the home are shared by the cases too, so a circuit or file left by one of
    // them would also fail those after it.
    EXPECT_TRUE(s.analysis.circuits.circuits.empty());
    EXPECT_FALSE(std::filesystem::exists(library_file()));
    if (c.error) {
      EXPECT_EQ(s.status.error_text,
                "Pas de trace GPS : recalez d'abord la position sur la carte.");
    } else {
      EXPECT_FALSE(s.status.error_text);
    }
  }
}

TEST_F(CircuitsWindow, AFailedWriteIsReportedAndTheLibraryStaysAsEdited) {
  // A plain file takes the name of the library's folder, so "circuits.json" cannot be created
  // below it. The temporary stream closes at the end of the statement, before the window is drawn.
  std::ofstream(home.path() / ".vexoviewer") << "a file where the folder should be";
  s.loaded.session = gps_session(45.0, 3.0);
  s.dialogs.circuit_name = "Magny";
  show();
  click(testing::icon_centre(ui, "save"));
  // The circuit stays in memory although the write failed. Only the start of the message is
  // compared below, since what follows is the detail of the failure.
  EXPECT_EQ(s.analysis.circuits.circuits.size(), 1u);
  ASSERT_TRUE(s.status.error_text);
  EXPECT_TRUE(s.status.error_text->starts_with("Bibliothèque de circuits non enregistrée : "))
      << *s.status.error_text;
}

TEST_F(CircuitsWindow, ApplyAndDeleteRowsThenTheEmptyListLine) {
  s.loaded.session = gps_session(45.0, 3.0);
  Circuit bare = box_circuit("Bare", 10, 11, 10, 11);
  bare.finish.reset();
  bare.splits.clear();
  s.analysis.circuits.circuits = {bare, box_circuit("Lines", 44, 46, 2, 4)};
  show();
  EXPECT_TRUE(drawn("Bare  (0 split(s))"));
  EXPECT_TRUE(drawn("Lines  (2 split(s) · arrivée)"));
  // Rows follow the library's order, so index 1 is "Lines". Its splits become the session's split
  // lines and the two ends of its finish become the gate.
  click_text("Appliquer", 1);
  EXPECT_EQ(s.loaded.sector_lines, s.analysis.circuits.circuits[1].splits);
  EXPECT_EQ(s.analysis.lap_config.gate, (GateConfig{{44, 2}, {46, 4}}));
  // A circuit without lines keeps the gate and empties the split lines.
  click_text("Appliquer", 0);
  // Splits are replaced even by an empty list, whereas a missing finish leaves the gate set by the
  // previous apply.
  EXPECT_TRUE(s.loaded.sector_lines.empty());
  EXPECT_EQ(s.analysis.lap_config.gate, (GateConfig{{44, 2}, {46, 4}}));

  ASSERT_EQ(testing::icon_rects(ui, "trash-2", 13).size(), 2u);
  click(testing::icon_rects(ui, "trash-2", 13)[0].GetCenter());
  // Deleting the first row must remove "Bare" and not its neighbour. The remaining bin is looked
  // up again for the next click, because the rows have changed.
  ASSERT_EQ(s.analysis.circuits.circuits.size(), 1u);
  EXPECT_EQ(s.analysis.circuits.circuits[0].name, "Lines");
  EXPECT_EQ(library_on_disk(), s.analysis.circuits);
  click(testing::icon_centre(ui, "trash-2", 13));
  EXPECT_TRUE(s.analysis.circuits.circuits.empty());
  EXPECT_TRUE(drawn("(aucun circuit enregistré)"));
  // Opened in binary so that no line ending is translated and the comparison is byte for byte.
  // Deleting the last circuit leaves a file with an empty list instead of removing it.
  std::ifstream in(library_file(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "{\n  \"circuits\": []\n}");
}

TEST_F(CircuitsWindow, SplitButtonsAreEnabledByAMapAndBySplitLines) {
  s.loaded.session = gps_session(45.0, 3.0);
  show();
  EXPECT_TRUE(drawn("Lignes de split actives : 0"));
  // Whether a button is enabled is read from the colours of its label's glyphs, compared with
  // those drawn while it was disabled. at(0) throws if the label is not drawn, which fails the
  // test.
  const auto colours_of = [&](std::string_view text) {
    return fw::testing::glyph_colors(ui, testing::text_rects(ui, text).at(0));
  };
  // Reference colours, taken while there is neither a map nor a split line, so both buttons are
  // disabled.
  const auto dimmed_add = colours_of("Ajouter un split (2 clics carte)");
  const auto dimmed_clear = colours_of("Effacer les splits");
  // Without a map the add button arms nothing; nothing to clear either.
  click_text("Ajouter un split (2 clics carte)");
  EXPECT_FALSE(s.view.map_state);

  s.view.map_state = new_gps_map_state_auto(*s.loaded.session, 1);
  s.loaded.sector_lines = {Seg{{1, 2}, {3, 4}}, Seg{{5, 6}, {7, 8}}};
  show();
  EXPECT_TRUE(drawn("Lignes de split actives : 2"));
  EXPECT_NE(colours_of("Ajouter un split (2 clics carte)"), dimmed_add);
  EXPECT_NE(colours_of("Effacer les splits"), dimmed_clear);
  click_text("Ajouter un split (2 clics carte)");
  // The click only arms the placing of a split on the map; no line is added yet.
  EXPECT_TRUE(s.view.map_state->placing_split);
  click_text("Effacer les splits");
  EXPECT_TRUE(s.loaded.sector_lines.empty());
  EXPECT_TRUE(drawn("Lignes de split actives : 0"));
  EXPECT_EQ(colours_of("Effacer les splits"), dimmed_clear);
}

TEST_F(CircuitsWindow, EnglishTextsAndTheCloseButton) {
  // Overrides the fixture's French for the rest of this test.
  ScopedLang english(Lang::En);
  show();
  for (const char* text : {"Library", "(no circuit saved yet)", "Save the current circuit",
                           "Active split lines: 0", "Add a split (2 clicks on map)", "Clear splits",
                           "Draw the finish line via Session → Laps (GPS gate)."}) {
    EXPECT_TRUE(drawn(text)) << text;
  }
  click(testing::close_button_centre(ui, "Circuits###vexo_circuits"));
  EXPECT_FALSE(s.dialogs.circuits_window_open);
  ui.frame(body());
  EXPECT_FALSE(drawn("Library"));
}

// Made narrow by the user, the window keeps every text inside it: the clear button goes
// under the add one, the finish note wraps and a long circuit row ends in an ellipsis.
TEST_F(CircuitsWindow, ANarrowWindowKeepsItsTextsInside) {
  s.loaded.session = gps_session(45.0, 3.0);
  s.loaded.sector_lines = {Seg{{1, 2}, {3, 4}}};
  s.analysis.circuits.circuits = {box_circuit("Circuit de Nevers Magny-Cours", 44, 46, 2, 4)};
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    ScopedLang scoped(lang);
    show();
    // ImGui resizes by name only a window that already exists, so it is shown first, and the new
    // width is laid out by the show() after it. A height of 0 asks for automatic fitting on that
    // axis.
    ImGui::SetWindowSize("Circuits###vexo_circuits", {260.0f, 0.0f});
    show();
    const ImRect window = ui.window_rect("Circuits###vexo_circuits");
    // Makes sure the narrowing took effect; at full width the checks below would prove nothing.
    ASSERT_LT(window.GetWidth(), 270.0f);
    // Goes through the glyph colours found in the whole 1280 × 800 frame and measures, for each
    // one, the extent of its glyphs within the window. Titles, notes and dimmed labels are thus
    // covered without listing their texts.
    for (const ImU32 colour : fw::testing::glyph_colors(ui, {0, 0, 1280, 800})) {
      const ImRect text =
          fw::testing::drawn_extent(ui, colour, fw::testing::Drawn::Glyphs, window).bounds;
      // The limit is the inner edge of the right padding, with half a pixel of tolerance for
      // rounding.
      EXPECT_LE(text.Max.x, window.Max.x - ImGui::GetStyle().WindowPadding.x + 0.5f);
    }
    const char* clear = lang == Lang::Fr ? "Effacer les splits" : "Clear splits";
    ASSERT_TRUE(drawn(clear));
    // Clicking shows that the moved button can still be used, not just seen. It empties the split
    // lines, so they are put back below for the button to be enabled in the next language.
    click_text(clear);
    EXPECT_TRUE(s.loaded.sector_lines.empty());
    s.loaded.sector_lines = {Seg{{1, 2}, {3, 4}}};
  }
}

TEST(CircuitsCommand, OpensTheWindowAndFillsABlankNameWithTheTrack) {
  testing::TempHome home;
  const struct {
    const char* what;
    bool session;
    const char* typed;
    const char* name;
  } cases[] = {
      {"empty field takes the track", true, "", "Spa"},
      {"blank field takes the track", true, "  ", "Spa"},
      {"typed name stays", true, "Mine", "Mine"},
      {"no session: field as it was", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new UI and state for each case, so an open window can only come from this case's click.
    HeadlessUi ui;
    AppState s;
    if (c.session) {
      s.loaded.session = gps_session(45.0, 3.0);
      s.loaded.file_meta.track_name = "Spa";
    }
    s.dialogs.circuit_name = c.typed;
    // The command goes the whole way: the session menu's body returns it when its icon is clicked,
    // and run_command acts on it in the same frame.
    testing::MenuHost host(
        [&] { run_command(s, session_menu(testing::menu_state(s, c.session))); });
    ui.frames(2, host.frame());
    ui.click(testing::icon_centre(ui, "route"), host.frame());
    ui.frame(host.frame());
    // The window opens without a session too; only the filling of the name depends on one.
    EXPECT_TRUE(s.dialogs.circuits_window_open);
    EXPECT_EQ(s.dialogs.circuit_name, c.name);
    EXPECT_FALSE(host.open());
  }
}

TEST(CircuitRecognition, TheEarliestZoneHoldingTheMeanIsAppliedAndNamed) {
  testing::TempHome home;
  ScopedLang lang(Lang::En);
  // The flags tell what is kept, not what is removed: without(false, true) has splits but no
  // finish line. The zone of 45.0 to 45.1 and 2.9 to 3.1 holds the mean of the fixes in the cases
  // that use it.
  const auto without = [](bool finish, bool splits) {
    Circuit c = box_circuit("Plain", 45.0, 45.1, 2.9, 3.1);
    if (!finish) c.finish.reset();
    if (!splits) c.splits.clear();
    return c;
  };
  // A west to east line across the track at its sixth fix, unlike the finish of any circuit below,
  // so the gate found after the install tells which line won.
  const GateConfig file_gate{{45.00005, 2.95}, {45.00005, 3.05}};
  // Recognition compares the mean of the fixes with the zones. With a step of 1e-5 the mean is
  // (45.000095, 3.0); with 0 it is exactly 45.0, which lies on the southern bound of "Edge" and
  // must still count as inside.
  const struct {
    const char* what;
    std::vector<Circuit> circuits;
    double step;     // fixes from 45° north by this much a sample
    bool file_gate;  // the file brings a finish line of its own
    Lang lang;
    // The whole text expected, which depends on the lines applied and on where the finish comes
    // from; none when no zone holds the mean.
    std::optional<std::string> note;
    std::size_t splits;
  } cases[] = {
      {"overlapping zones: the earlier wins",
       {box_circuit("Far", 10, 11, 10, 11), box_circuit("Wide", 44, 46, 2, 4),
        box_circuit("Narrow", 45, 45.1, 2.9, 3.1)},
       1e-5,
       false,
       Lang::En,
       "Circuit recognised: Wide (finish line and splits applied).",
       2},
      {"mean on the southern bound",
       {box_circuit("Edge", 45.0, 46, 2, 4)},
       0.0,
       false,
       Lang::Fr,
       "Circuit reconnu : Edge (ligne d'arrivée et splits appliqués).",
       2},
      {"the file's line wins over the circuit's",
       {box_circuit("Own", 45.0, 46, 2, 4)},
       1e-5,
       true,
       Lang::Fr,
       "Circuit reconnu : Own (splits appliqués, ligne d'arrivée du fichier conservée).",
       2},
      {"the file's line kept",
       {without(false, true)},
       1e-5,
       true,
       Lang::En,
       "Circuit recognised: Plain (splits applied, the file's finish line kept).",
       2},
      {"the file's line kept, in French",
       {without(false, true)},
       1e-5,
       true,
       Lang::Fr,
       "Circuit reconnu : Plain (splits appliqués, ligne d'arrivée du fichier conservée).",
       2},
      {"the file's line kept, no split",
       {without(false, false)},
       1e-5,
       true,
       Lang::Fr,
       "Circuit reconnu : Plain (aucun split, ligne d'arrivée du fichier conservée).",
       0},
      {"finish only",
       {without(true, false)},
       1e-5,
       false,
       Lang::En,
       "Circuit recognised: Plain (finish line applied, no splits).",
       0},
      {"finish only, in French",
       {without(true, false)},
       1e-5,
       false,
       Lang::Fr,
       "Circuit reconnu : Plain (ligne d'arrivée appliquée, aucun split).",
       0},
      {"splits only, no line anywhere",
       {without(false, true)},
       1e-5,
       false,
       Lang::En,
       "Circuit recognised: Plain (splits applied, no finish line).",
       2},
      {"nothing to apply",
       {without(false, false)},
       1e-5,
       false,
       Lang::Fr,
       "Circuit reconnu : Plain (ni ligne d'arrivée ni splits).",
       0},
      {"nothing to apply, in English",
       {without(false, false)},
       1e-5,
       false,
       Lang::En,
       "Circuit recognised: Plain (no finish line and no splits).",
       0},
      {"outside every zone",
       {box_circuit("Far", 10, 11, 10, 11)},
       1e-5,
       false,
       Lang::En,
       std::nullopt,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the install, which is when the note is written.
    lang.set(c.lang);
    AppState s;
    s.view.tabs.push_back(new_panel_tab("x"));
    s.analysis.circuits.circuits = c.circuits;
    // The file's own finish line travels in the header extras. They stay empty in the other cases,
    // as for a file that brings none.
    std::optional<V3dHeaderExtras> extras;
    if (c.file_gate) {
      extras.emplace();
      extras->laps.emplace();
      extras->laps->gate = file_gate;
    }
    // No window and no click here: the install itself looks through the library, which therefore
    // has to be filled beforehand.
    install_session(s, gps_session(45.0, 3.0, false, c.step), extras);
    if (c.note) {
      ASSERT_TRUE(s.status.status_note);
      EXPECT_EQ(s.status.status_note->text, *c.note);
      EXPECT_FALSE(s.status.status_note->warning);
    } else {
      EXPECT_FALSE(s.status.status_note);
    }
    EXPECT_EQ(s.loaded.sector_lines.size(), c.splits);
    // The file's own line stays; without one the circuit's is the gate.
    const Circuit& applied = c.circuits.back();
    // With a line from the file the gate must be that line, whether the circuit has a finish
    // ("Own") or not ("Plain").
    if (c.note && c.file_gate) {
      EXPECT_EQ(s.analysis.lap_config.gate, file_gate);
    } else if (c.note && applied.finish && c.circuits.size() == 1) {
      EXPECT_EQ(s.analysis.lap_config.gate, (GateConfig{applied.finish->a, applied.finish->b}));
    }
  }
}

}  // namespace
}  // namespace vexo
