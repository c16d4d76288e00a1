// The channel-alias window in headless frames, hosted by its frame step: entries and
// candidates edited through the window, the resolution it shows and makes in the session,
// the curves of every tab after an edit (dropped with their channel, held while a target is
// retyped and put back once the name is whole again), and the Channels menu rows that open
// the alias and glossary windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/widgets/paint.h"
#include "app/dialogs/alias_glossary_windows.h"
#include "app/frame_lookup_support.h"
#include "app/menus/menu_bodies.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "session/channel_panel/channel_changes.h"
#include "session/loading/session_preparation.h"
#include "session/view/tabs.h"
#include "testing/headless_frame.h"
#include "testing/headless_item_lookup.h"
#include "testing/headless_typing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

// Fixture for the alias tests: a session of three raw channels and two tabs, with the alias window
// already open. Every frame runs step(), so an edit made by a click or a key reaches the session
// and the curves through the same queue of channel changes. The active tab's plot windows are in
// state.view.windows, the other tab's in state.view.tabs[1].windows, which is why the tests look
// in both places.
class AliasWindowHost : public ::testing::Test, public testing::HeadlessFrame {
 protected:
  AliasWindowHost() : HeadlessFrame(std::nullopt) {
    state.loaded.session = testing::small_session(20, {"lat_raw", "speed", "gps_lng"});
    state.view.tabs.push_back(new_panel_tab("Panneau 1"));
    state.view.tabs.push_back(new_panel_tab("Panneau 2"));
    state.dialogs.aliases_open = true;
  }
  void view() override { step(); }
  // The window, then the frame's channel step that makes what it asked for.
  void step() {
    // The window only returns the changes it wants; they join whatever is already queued and are
    // applied below, once the window has been drawn.
    state.loaded.channel_changes.append(
        alias_window_step(state.dialogs, state.loaded, state.analysis.aliases));
    // The exchange leaves an empty queue behind, so a change applied in this frame is not applied
    // again in the next.
    apply_channel_changes(channel_change_targets(state),
                          std::exchange(state.loaded.channel_changes, {}));
  }
  void click(ImVec2 at) { click_at(at); }
  void click_text(std::string_view text) { click(testing::text_centre(ui, text)); }
  bool drawn(std::string_view text) const { return !testing::text_rects(ui, text).empty(); }
  const Dataset& session() const { return *state.loaded.session; }
  bool has_channel(std::string_view name) const {
    return find_channel_exact(session(), name).has_value();
  }
  // Items of the window found by their ids (the help text holds a "×" too, so the first one
  // drawn is no button).
  ImGuiID aw_item_id(const std::vector<testing::IdPart>& path) const {
    // The window is looked up by its French title, so it must have been drawn in French at least
    // once before an id is asked for.
    return testing::window_item_id(ImGui::FindWindowByName("Alias de canaux"), path);
  }
  // Offers the centre of every "×" drawn and keeps the one that lies on the item with the wanted
  // id. When none does, the test is marked as failed and a point off the display is returned, so
  // the click that follows presses nothing.
  ImVec2 aw_cross(const std::vector<testing::IdPart>& path) {
    std::vector<ImVec2> centres;
    for (const ImRect& r : testing::text_rects(ui, "×")) centres.push_back(r.GetCenter());
    const auto at = testing::point_on_item(ui, body, aw_item_id(path), centres);
    EXPECT_TRUE(at) << "no such remove button";
    return at.value_or(ImVec2{-100, -100});
  }
  // The "×" of entry `entry`, and of its candidate `candidate`.
  ImVec2 entry_cross(int entry) { return aw_cross({entry, "vexo_icon_button×"}); }
  // Candidate buttons sit under one more id level than entry buttons: the "alias_cands" scope,
  // then the entry's index, then the candidate's.
  ImVec2 candidate_cross(int entry, int candidate) {
    return aw_cross({"alias_cands", entry, candidate, "vexo_icon_button×"});
  }
  // The target field of the first entry, right of its "×".
  ImVec2 target_field() {
    // Starts from the entry's remove button and searches up to 400 pixels to its right, on the
    // same row, for the point that belongs to the field's id.
    const ImVec2 cross = entry_cross(0);
    const auto at = testing::point_on_item_rightwards(ui, body, aw_item_id({0, "##alias_target"}),
                                                      cross, cross.x + 400.0f);
    EXPECT_TRUE(at) << "no target field";
    return at.value_or(ImVec2{-100, -100});
  }
  // Focuses the target field, selects its text and types `text` one character a frame.
  void retype_target(std::string_view text) {
    ui.frames(30, body);
    click(target_field());
    // With the old text selected, the first character typed replaces all of it. Each further
    // character gets its own frame, so the alias step sees every partial name: "g", "gp", "gps"
    // and so on.
    ui.press(fw::Key::A, fw::kCtrl);
    ui.frame(body);
    for (const char c : text) {
      ui.type(std::string(1, c));
      ui.frame(body);
    }
  }
  PlotCurve curve(std::string_view name) const {
    // An unknown name fails the test but falls back to channel 0, so the caller still gets a
    // usable curve.
    const auto index = find_channel_exact(session(), name);
    EXPECT_TRUE(index) << name;
    return new_plot_curve(index.value_or(0), CurveColor{}, session());
  }
  PlotWindow window(std::vector<PlotCurve> curves) {
    // Ids come from the shared counter, so windows put in different tabs never get the same one.
    return new_plot_window(state.view.next_window_id++, "w", std::move(curves),
                           YLayoutSharedAuto{});
  }
  std::vector<std::string> names_of(const std::vector<PlotCurve>& curves) const {
    std::vector<std::string> out;
    // Names are read through each curve's channel index in the current table. A curve whose index
    // was not updated after a channel came or went would show up here under a wrong name.
    for (const PlotCurve& c : curves) out.push_back(session().channels[c.channel].name);
    return out;
  }
  // An alias gps_lat from lat_raw, resolved, shown in the active tab and in the other one.
  void alias_shown_in_both_tabs() {
    // The candidate reads lat_raw × 2 + 1. The 20 samples of lat_raw peak at 19, so the alias
    // peaks at 19 × 2 + 1 = 39. The aliases are applied at once because curve("gps_lat") below
    // needs the channel to exist.
    state.analysis.aliases = {AliasConfig{"gps_lat", {AliasCandidate{"lat_raw", 2.0, 1.0}}}};
    apply_channel_aliases(state.loaded, state.analysis.aliases);
    // Colour, shift and hidden flag all differ from a new curve's, so a curve that is put back can
    // be told from one made afresh. It stands between two others so that its position can be
    // checked as well.
    PlotCurve styled = curve("gps_lat");
    styled.color = CurveColor{7, 8, 9, 255};
    styled.shift_x = 1.5;
    styled.hidden = true;
    state.view.windows.push_back(window({curve("speed"), std::move(styled), curve("gps_lng")}));
    // Here the alias serves only as an X curve, which is kept in a separate list from the ordinary
    // curves; both lists have to follow the channel.
    PlotWindow xy = window({curve("speed")});
    xy.kind = PlotKind::Xy;
    xy.xy_x_curves = {curve("gps_lat")};
    state.view.tabs[1].windows.push_back(std::move(xy));
  }

  AppState state;
};

TEST_F(AliasWindowHost, AnEntryTypedAndPickedMakesItsChannelAndShowsResolved) {
  ui.frames(2, body);
  // Without a default height the window fits its first contents only; room for the rows
  // added below.
  ui.frame([this] {
    step();
    ImGui::SetWindowSize("Alias de canaux", {560, 400});
  });
  EXPECT_TRUE(drawn("Si le canal cible n'existe pas"));
  click_text("+ Ajouter une entrée");
  ASSERT_EQ(state.analysis.aliases.size(), 1u);
  EXPECT_EQ(state.analysis.aliases[0], AliasConfig{});
  EXPECT_EQ(session().channels.size(), 3u);

  // The spaces stay in the stored target and are trimmed only for the channel's name. Nothing can
  // resolve yet, as the entry has no candidate.
  testing::type_into_field(ui, body, target_field(), 1, "  gps_lat ");
  EXPECT_EQ(state.analysis.aliases[0].target, "  gps_lat ");
  EXPECT_TRUE(drawn("— non résolu"));
  EXPECT_FALSE(has_channel("gps_lat"));

  click_text("+ canal équivalent");
  ASSERT_EQ(state.analysis.aliases[0].candidates.size(), 1u);
  EXPECT_EQ(state.analysis.aliases[0].candidates[0], (AliasCandidate{"", 1.0, 0.0}));
  EXPECT_EQ(session().channels.size(), 3u);  // adding changes nothing until a field is edited
  // The placeholder text stands for the channel picker; the frames after the click let its list be
  // drawn before a name in it is clicked.
  click_text("(choisir un canal…)");
  ui.frames(2, body);
  click_text("lat_raw");
  ui.frames(2, body);

  EXPECT_EQ(state.analysis.aliases[0].candidates[0].channel, "lat_raw");
  ASSERT_TRUE(has_channel("gps_lat"));  // under the trimmed target
  const Channel& made = session().channels[*find_channel_exact(session(), "gps_lat")];
  // A new candidate has slope 1 and offset 0, so the alias carries exactly the values of lat_raw,
  // channel 0.
  EXPECT_EQ(made.values, session().channels[0].values);
  EXPECT_EQ(state.loaded.alias_channels, std::vector<std::string>{"gps_lat"});
  // "résolu" is also part of "non résolu", so finding it proves nothing until the next check rules
  // out the longer text.
  ASSERT_TRUE(drawn("résolu"));
  EXPECT_FALSE(drawn("non résolu"));
  // In palette colour 42, the cursor and highlight colour.
  const ImRect mark = testing::text_rects(ui, "résolu").front();
  EXPECT_GT(ui.count_vertices(fw::widget_color(fw::current_palette().cursor), mark), 0u);
}

TEST_F(AliasWindowHost, WithoutASessionOnlyTheHintIsShown) {
  state.loaded.session.reset();
  state.analysis.aliases = {AliasConfig{"gps_lat", {}}};
  ui.frames(2, body);
  EXPECT_TRUE(drawn("Ouvrez d'abord un fichier."));
  EXPECT_FALSE(drawn("+ Ajouter une entrée"));
  // No "×" at all: neither the entry's remove button nor the help text that contains the sign is
  // drawn.
  EXPECT_FALSE(drawn("×"));
}

TEST_F(AliasWindowHost, RemovingAnEntryRemovesItsChannelAndItsCurvesInEveryTab) {
  alias_shown_in_both_tabs();
  ui.frames(2, body);
  click(entry_cross(0));
  EXPECT_TRUE(state.analysis.aliases.empty());
  EXPECT_FALSE(has_channel("gps_lat"));
  // Only the alias's curve goes; its neighbours keep their order and still point at their own
  // channels.
  EXPECT_EQ(names_of(state.view.windows[0].curves), (std::vector<std::string>{"speed", "gps_lng"}));
  // The XY window loses its X curve but stays in its tab with its ordinary curve.
  EXPECT_TRUE(state.view.tabs[1].windows[0].xy_x_curves.empty());
  EXPECT_EQ(names_of(state.view.tabs[1].windows[0].curves), std::vector<std::string>{"speed"});
}

TEST_F(AliasWindowHost, RemovingACandidateLeavesTheEntryUnresolved) {
  alias_shown_in_both_tabs();
  ui.frames(2, body);
  click(candidate_cross(0, 0));
  ASSERT_EQ(state.analysis.aliases.size(), 1u);
  // The entry keeps its place in the list, but with no candidate left its channel and the curves
  // drawn from it go.
  EXPECT_TRUE(state.analysis.aliases[0].candidates.empty());
  EXPECT_FALSE(has_channel("gps_lat"));
  EXPECT_TRUE(drawn("— non résolu"));
  EXPECT_EQ(state.view.windows[0].curves.size(), 2u);
}

TEST_F(AliasWindowHost, RetypingATargetLetterByLetterBringsItsCurvesBackWithTheirSettings) {
  alias_shown_in_both_tabs();
  ui.frames(2, body);
  // One letter short of the old name: the curves have left both tabs and are held by the dialog's
  // state.
  retype_target("gps_la");
  EXPECT_FALSE(has_channel("gps_lat"));
  EXPECT_EQ(names_of(state.view.windows[0].curves), (std::vector<std::string>{"speed", "gps_lng"}));
  EXPECT_TRUE(state.view.tabs[1].windows[0].xy_x_curves.empty());

  ui.type("t");
  ui.frame(body);
  ASSERT_TRUE(has_channel("gps_lat"));
  const std::vector<PlotCurve>& curves = state.view.windows[0].curves;
  // The curve returns between speed and gps_lng, where it was, not at the end of the list.
  ASSERT_EQ(names_of(curves), (std::vector<std::string>{"speed", "gps_lat", "gps_lng"}));
  EXPECT_EQ(curves[1].color, (CurveColor{7, 8, 9, 255}));
  EXPECT_EQ(curves[1].shift_x, 1.5);
  EXPECT_TRUE(curves[1].hidden);
  // Its values are those of the channel now in the table: lat_raw × 2 + 1.
  EXPECT_DOUBLE_EQ(curves[1].full_max, 39.0);
  EXPECT_EQ(names_of(state.view.tabs[1].windows[0].xy_x_curves),
            std::vector<std::string>{"gps_lat"});
  // Once put back, the curves are no longer held, so a later edit cannot insert them a second
  // time.
  EXPECT_TRUE(state.dialogs.alias_glossary.held_curves.empty());
}

TEST_F(AliasWindowHost, ClosingTheWindowDropsTheHeldCurves) {
  alias_shown_in_both_tabs();
  ui.frames(2, body);
  // Leaves the target at "g", so the curves of gps_lat are being held when the window closes.
  retype_target("g");
  EXPECT_FALSE(state.dialogs.alias_glossary.held_curves.empty());
  click(testing::close_button_centre(ui, "Alias de canaux"));
  EXPECT_FALSE(state.dialogs.aliases_open);
  EXPECT_TRUE(state.dialogs.alias_glossary.held_curves.empty());

  state.dialogs.aliases_open = true;
  ui.frames(2, body);
  // The full name makes the channel again, but its curves were dropped on closing, so the plot
  // keeps its two others only.
  retype_target("gps_lat");
  EXPECT_TRUE(has_channel("gps_lat"));
  EXPECT_EQ(names_of(state.view.windows[0].curves), (std::vector<std::string>{"speed", "gps_lng"}));
}

TEST_F(AliasWindowHost, ASlopeChangeKeepsTheCurvesAndRefreshesTheirValues) {
  alias_shown_in_both_tabs();
  ui.frames(2, body);
  // The slope field is found by its displayed text, 2 with four decimals and the French decimal
  // comma.
  testing::drag_field(ui, body, testing::text_centre(ui, "2,0000"), 1000.0f);
  EXPECT_GT(state.analysis.aliases[0].candidates[0].scale, 2.0);
  const std::vector<PlotCurve>& curves = state.view.windows[0].curves;
  ASSERT_EQ(names_of(curves), (std::vector<std::string>{"speed", "gps_lat", "gps_lng"}));
  // With lat_raw peaking at 19, any slope above 2 lifts the maximum above 39, which shows that the
  // curve's cached range was computed again.
  EXPECT_GT(curves[1].full_max, 39.0);
  EXPECT_EQ(curves[1].color, (CurveColor{7, 8, 9, 255}));
}

// Clicks one row of the Channels menu per case, with a fresh interface and state. Without a
// session the "link" row does nothing, while the "book-a" row opens the glossary either way.
TEST(AliasGlossaryMenuRows, AliasesNeedASessionAndTheGlossaryOpensAlways) {
  struct Case {
    bool session;
    const char* icon;
    bool aliases_open;
    bool glossary_open;
  };
  const Case cases[] = {
      {true, "link", true, false},
      {false, "link", false, false},
      {true, "book-a", false, true},
      {false, "book-a", false, true},
  };
  ScopedLang lang(Lang::Fr);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.icon << " session " << c.session);
    HeadlessUi ui;
    AppState s;
    if (c.session) s.loaded.session = testing::small_session(5, {"rpm"});
    testing::MenuHost host([&] { testing::run_channels_menu(s, c.session, false); });
    ui.frames(2, host.frame());
    ui.click(testing::icon_centre(ui, c.icon), host.frame());
    ui.frames(2, host.frame());
    EXPECT_EQ(s.dialogs.aliases_open, c.aliases_open);
    EXPECT_EQ(s.dialogs.glossary_open, c.glossary_open);
    // A row that acts also closes the menu; the click on the inert alias row leaves it open.
    EXPECT_EQ(host.open(), !c.aliases_open && !c.glossary_open);
  }
}

}  // namespace
}  // namespace vexo
