// The status bar: its summary's nouns agree with their counts, the version and zoom group
// stays whole at the right edge whatever the zoom and the left group hold, a left group too
// long for the bar is cut before that group, and split mode turns the whole bar into its
// toolbar.
#include "app/shell/status_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "VexoFramework/theme.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "i18n/i18n.h"
#include "settings/prefs.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

// A state as the program starts it, the About window closed, with a session of 20 samples.
AppState state_with_session(std::string source) {
  AppState s = new_app_state(std::nullopt, std::make_unique<fw::testing::ScriptedFileDialogs>());
  s.dialogs.about.open = false;
  s.loaded.session = testing::small_session(20, {"rpm"}, std::move(source));
  return s;
}

TEST(StatusBar, SummaryNounsAgreeWithTheirCounts) {
  const struct {
    Lang lang;
    std::size_t samples, channels;
    const char* expected;
  } cases[] = {
      {Lang::Fr, 200, 3, "· 200 échantillons · 3 canaux"},
      {Lang::Fr, 1, 1, "· 1 échantillon · 1 canal"},
      {Lang::Fr, 0, 0, "· 0 échantillon · 0 canal"},
      {Lang::En, 200, 3, "· 200 samples · 3 channels"},
      {Lang::En, 1, 1, "· 1 sample · 1 channel"},
      {Lang::En, 0, 0, "· 0 samples · 0 channels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedLang lang(c.lang);
    EXPECT_EQ(session_summary_text(c.samples, c.channels), c.expected);
  }
}

TEST(StatusBar, RightGroupStaysAtTheRightEdgeWhenZoomed) {
  const struct {
    float scale;
    float display_width;
  } cases[] = {{1.0f, 1280.0f}, {1.5f, 1200.0f}, {1.5f, 720.0f}, {2.0f, 900.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale << " " << c.display_width);
    testing::TempHome home;
    ScopedLang lang(Lang::En);
    HeadlessUi ui(fw::Settings{}, {c.display_width, 800.0f});
    AppState s = state_with_session(
        "/data/runs/a_rather_long_folder/the_session_of_the_afternoon_run_3.v3d");
    s.prefs.user.appearance.scale = c.scale;
    s.status.error_text = "Could not read the layout file next to the session";
    ui.frames(3, [&] { app_update(s); });
    const ImRect bar = ui.window_rect("vexo_status_bar");
    const std::vector<ImRect> zoom_in = testing::icon_rects(ui, "zoom-in", 13);
    ASSERT_EQ(zoom_in.size(), 1u);
    EXPECT_LE(zoom_in[0].Max.x, bar.Max.x);
    EXPECT_GT(zoom_in[0].Min.x, bar.Max.x - fw::pt(40));
  }
}

// Where the glyphs of `colour` are seen in the last frame, once each draw's clip rectangle has
// cut them: the leftmost and rightmost visible x (none seen: an empty range).
struct SeenGlyphs {
  float left = FLT_MAX;
  float right = -FLT_MAX;
};
SeenGlyphs seen_glyphs(HeadlessUi& ui, ImU32 colour) {
  ui.fw().make_current();
  const ImTextureID font = ImGui::GetIO().Fonts->TexID;
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  SeenGlyphs seen;
  for (const fw::testing::DrawnCommand& d : ui.draws()) {
    if (d.texture != font) continue;
    for (std::size_t i = 0; i + 2 < d.vertices.size(); i += 3) {
      const ImDrawVert* v = &d.vertices[i];
      if (v[0].col != colour || (v[0].uv.x == white.x && v[0].uv.y == white.y)) continue;
      const float lo = std::max(std::min({v[0].pos.x, v[1].pos.x, v[2].pos.x}), d.clip.x);
      const float hi = std::min(std::max({v[0].pos.x, v[1].pos.x, v[2].pos.x}), d.clip.z);
      if (hi <= lo) continue;
      seen.left = std::min(seen.left, lo);
      seen.right = std::max(seen.right, hi);
    }
  }
  return seen;
}

// A merge's notes make a warning far wider than a narrow window: what the window cannot hold
// is cut before the version label, whose place is kept.
TEST(StatusBar, LongWarningEndsBeforeTheVersionLabel) {
  const struct {
    float scale;
    float display_width;
  } cases[] = {{1.0f, 900.0f}, {1.0f, 640.0f}, {1.5f, 720.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale << " " << c.display_width);
    testing::TempHome home;
    ScopedLang lang(Lang::En);
    HeadlessUi ui(fw::Settings{}, {c.display_width, 800.0f});
    AppState s = state_with_session("/runs/a.v3d");
    s.prefs.user.appearance.scale = c.scale;
    std::string warning;
    for (int i = 0; i < 6; ++i) {
      if (!warning.empty()) warning += " · ";
      warning += "cam:ch" + std::to_string(i) + " has samples before the session starts";
    }
    s.status.status_note = StatusNote{warning, true};
    ui.frames(3, [&] { app_update(s); });
    const std::vector<ImRect> version = testing::text_rects(ui, "VexoViewer · v");
    ASSERT_EQ(version.size(), 1u);
    const SeenGlyphs seen = seen_glyphs(ui, fw::to_im_u32(fw::current_palette().warning));
    ASSERT_LT(seen.left, seen.right) << "the warning is not shown at all";
    EXPECT_LE(seen.right, version[0].Min.x);
  }
}

// A note that tells of a remembered VBOX offset offers to forget it: the click clears the
// offset, stores the preferences and says so; the offer goes with it.
TEST(StatusBar, ARememberedVboxOffsetIsForgottenFromTheNote) {
  testing::TempHome home;
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui(fw::Settings{}, {1600.0f, 800.0f});
  AppState s = state_with_session("/runs/Lumbrer.VBO");
  s.prefs.user.vbo_utc_offset_h = 38445.0;
  s.status.status_note =
      StatusNote{"Horloge VBOX décalée de +38445 h (décalage retenu).", false, 38445.0};
  const auto frame = [&] { app_update(s); };
  ui.frames(3, frame);
  ui.click(testing::text_centre(ui, "Oublier ce décalage"), frame);
  ui.frames(2, frame);
  EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, 0.0);
  EXPECT_EQ(load_prefs().user.vbo_utc_offset_h, 0.0);
  ASSERT_TRUE(s.status.status_note);
  EXPECT_TRUE(s.status.status_note->text.ends_with(
      "Décalage VBOX retenu effacé : les prochains journaux VBOX gardent leur propre horloge."))
      << s.status.status_note->text;
  EXPECT_TRUE(testing::text_rects(ui, "Oublier ce décalage").empty());
  // A note without the offer shows no button.
  s.status.status_note = StatusNote{"Séance fermée.", false};
  ui.frames(2, frame);
  EXPECT_TRUE(testing::text_rects(ui, "Oublier ce décalage").empty());
}

// At the program's default window size a notice kept from before a failed open follows the
// error: what the row cannot hold ends with "…" clear of the version label, never cut
// mid-glyph against it.
TEST(StatusBar, TextsCutBeforeTheVersionLabelEndWithAnEllipsis) {
  const std::string source =
      "/runs/afternoon_practice_session_of_the_team_at_the_magny_cours_circuit_run_three.v3d";
  const struct {
    Lang lang;
    const char* error;
    const char* note;
    bool note_cut;  // else the error is the text cut
  } cases[] = {
      {Lang::En, "afternoon_practice_run_two.v3d: the file is cut short.",
       "Layout: Video + graphs.", true},
      {Lang::Fr, "afternoon_run_two.v3d : le fichier est coupé avant sa fin.",
       "Disposition : Vidéo + graphiques.", true},
      {Lang::En,
       "afternoon_run_two.v3d: the file is cut short, its channel table ends before the last "
       "channel and nothing of it can be read.",
       "Layout: Video + graphs.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note_cut ? c.note : c.error);
    testing::TempHome home;
    ScopedLang lang(c.lang);
    HeadlessUi ui(fw::Settings{}, {1200.0f, 800.0f});
    AppState s = state_with_session(source);
    s.status.error_text = c.error;
    s.status.status_note = StatusNote{c.note, false};
    ui.frames(3, [&] { app_update(s); });
    const ImRect bar = ui.window_rect("vexo_status_bar");
    const std::vector<ImRect> version = testing::text_rects(ui, "VexoViewer · v");
    ASSERT_EQ(version.size(), 1u);
    const fw::Palette& p = fw::current_palette();
    const SeenGlyphs cut = seen_glyphs(ui, fw::to_im_u32(c.note_cut ? p.accent : p.danger));
    ASSERT_LT(cut.left, cut.right) << "the cut text is not shown at all";
    EXPECT_LE(cut.right, version[0].Min.x - fw::pt(8));
    std::size_t ellipses = 0;
    for (const ImRect& r : testing::text_rects(ui, "…")) ellipses += bar.Contains(r) ? 1 : 0;
    EXPECT_EQ(ellipses, 1u);
    if (!c.note_cut) EXPECT_TRUE(testing::text_rects(ui, "Layout").empty());
  }
}

TEST(StatusBar, SplitModeToolbarIsAllTheBarShowsUntilTheModeEnds) {
  testing::TempHome home;
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  AppState s = state_with_session("/runs/a.v3d");
  s.status.error_text = "Lecture impossible";
  s.status.status_note = StatusNote{"Mise en page chargée", false};
  s.loaded.split_mode = SplitMode{true, false, {2.0, 4.0}};
  const auto icons_in_bar = [&](std::string_view icon, float size) {
    const ImRect bar = ui.window_rect("vexo_status_bar");
    std::size_t n = 0;
    for (const ImRect& r : testing::icon_rects(ui, icon, size)) n += bar.Contains(r) ? 1 : 0;
    return n;
  };
  const auto drawn = [&](std::string_view text) { return !testing::text_rects(ui, text).empty(); };

  ui.frames(3, [&] { app_update(s); });
  EXPECT_EQ(icons_in_bar("scissors", 14), 1u);
  EXPECT_TRUE(drawn("Mode découpe"));
  EXPECT_TRUE(drawn("2 en attente"));
  EXPECT_FALSE(drawn("Lecture impossible"));
  EXPECT_FALSE(drawn("Mise en page chargée"));
  EXPECT_FALSE(drawn("VexoViewer · v"));
  EXPECT_EQ(icons_in_bar("zoom-in", 13), 0u);

  s.loaded.split_mode = SplitMode{};
  ui.frames(2, [&] { app_update(s); });
  EXPECT_EQ(icons_in_bar("scissors", 14), 0u);
  EXPECT_TRUE(drawn("Lecture impossible"));
  EXPECT_TRUE(drawn("Mise en page chargée"));
  EXPECT_TRUE(drawn("VexoViewer · v0283"));
  EXPECT_EQ(icons_in_bar("zoom-in", 13), 1u);
}

}  // namespace
}  // namespace vexo
