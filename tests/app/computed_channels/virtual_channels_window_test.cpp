// The virtual-channels window in headless frames: adding, updating and deleting formula
// channels and what the table and the editor hold afterwards, the refusals shown in the
// window, the names inserted into the formula (and parsed back to their channel), and the
// frame's repair of the plot windows after a change: curves bound again by name and the
// automatic ranges. Also the channel list's "Modifier la formule…" row.
#include "app/computed_channels/virtual_channels_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "analysis/formula_parse.h"
#include "app/channel_panel/channel_changes.h"
#include "app/channel_panel/channel_panel.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "session/shell/channel_change_targets.h"
#include "session/view/tabs.h"
#include "testing/headless_frame.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

// Leaves `values` empty, so the channel has no samples until a recompute evaluates its formula;
// tests that need numbers have to go through a change first.
Channel vcw_formula_channel(std::string name, std::string formula,
                            std::optional<ChannelCal> cal = std::nullopt) {
  Channel ch;
  ch.name = std::move(name);
  ch.formula = std::move(formula);
  ch.cal = std::move(cal);
  return ch;
}

// Every sample is the same, so the mean, minimum and maximum are all `value`. With `n` at 0 the
// channel has no samples at all, which is how the empty-curve cases are built.
Channel vcw_flat_channel(std::string name, std::size_t n, double value) {
  Channel ch;
  ch.name = std::move(name);
  ch.values.assign(n, value);
  return ch;
}

// Runs the window alone on a data set, makes what it asked for, and counts the frames that
// changed the table.
class VirtualChannelsWindow : public ::testing::Test, public testing::HeadlessFrame {
 protected:
  // The editor's own `open` flag decides whether the window is drawn, so it is set before the
  // first frame.
  VirtualChannelsWindow() : HeadlessFrame(std::nullopt) { editor.open = true; }
  // The frame's channel step, on the data set alone.
  void view() override {
    bool changed = false;
    // The call stands left of `||` so that it runs for every request; with the operands swapped, a
    // first success would short-circuit and the later requests of the frame would be dropped.
    for (const ChannelRequest& r : show_virtual_channels_window(editor, ds).requests)
      changed = apply_formula_channel_request(editor, ds, r) || changed;
    // A refused request returns false, so it neither recomputes nor counts. This is what lets the
    // refusal cases expect `changes` to stay at 0.
    if (!changed) return;
    // Runs once after all requests of the frame, so formulas are evaluated against the final table
    // and the new values can be read right after the click.
    recompute_virtual_channels(ds);
    ++changes;
  }
  // Two frames, because Dear ImGui may need the first to measure a window that has just appeared;
  // positions are then read from the second.
  void show() { ui.frames(2, body); }
  void click(ImVec2 at) { click_at(at); }
  // The position comes from what was last drawn, so a frame showing the text must have run before
  // this call.
  void click_text(std::string_view text) { click(testing::text_centre(ui, text)); }
  bool drawn(std::string_view text) { return !testing::text_rects(ui, text).empty(); }

  VirtualChannelEditor editor;
  Dataset ds = testing::small_session(20, {"rpm", "speed"});
  // Counts frames, not requests: two requests granted in the same frame add one.
  int changes = 0;
};

// Name and unit are trimmed before they are stored, while the formula keeps its outer spaces. The
// editor fields are set directly instead of being typed, and only the button is really clicked.
TEST_F(VirtualChannelsWindow, AddStoresTheTrimmedNameAndUnitAndTheFormulaAsTyped) {
  show();
  EXPECT_TRUE(drawn("Aucun canal virtuel pour l'instant."));
  editor.name = "  double  ";
  editor.unit = " km/h ";
  editor.formula = " rpm * 2 ";
  click_text("Ajouter");
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(ds.channels.size(), 3u);
  const Channel& added = ds.channels[2];
  EXPECT_EQ(added.name, "double");
  // A unit alone gives a neutral calibration, scale 1 and offset 0, so it labels the values
  // without changing them.
  EXPECT_EQ(added.cal, (ChannelCal{1.0, 0.0, "km/h"}));
  EXPECT_EQ(added.formula, " rpm * 2 ");
  // A formula channel is recognised by its formula, not by this flag; channels that do carry the
  // flag are listed apart as read-only.
  EXPECT_FALSE(added.is_virtual);
  EXPECT_FALSE(added.time);
  EXPECT_EQ(added.filter, Filter{FilterNone{}});
  // Recomputed at once: rpm holds 0, 1, 2…
  ASSERT_EQ(added.values.size(), 20u);
  // Sample 7 of rpm is 7, and 7 * 2 = 14.
  EXPECT_DOUBLE_EQ(added.values[7], 14.0);
  // The editor is ready for the next channel.
  EXPECT_EQ(editor.name, "");
  EXPECT_EQ(editor.unit, "");
  EXPECT_EQ(editor.formula, "");
  EXPECT_FALSE(editor.target_name);
  EXPECT_FALSE(editor.error);
  EXPECT_TRUE(drawn("À formule (éditables)"));
  EXPECT_TRUE(drawn("ƒ double [km/h]"));
  EXPECT_TRUE(drawn("= rpm * 2"));
  EXPECT_FALSE(drawn("Aucun canal virtuel pour l'instant."));

  // Without a unit there is no calibration; names differing in case are different names.
  editor.name = "Rpm";
  // The unit is still empty here because the first add cleared the editor, which is why the
  // channel gets no calibration below.
  editor.formula = "speed";
  click_text("Ajouter");
  EXPECT_EQ(changes, 2);
  ASSERT_EQ(ds.channels.size(), 4u);
  EXPECT_EQ(ds.channels[3].name, "Rpm");
  EXPECT_FALSE(ds.channels[3].cal);
  EXPECT_TRUE(drawn("ƒ Rpm"));
  EXPECT_TRUE(editor.open);
}

TEST_F(VirtualChannelsWindow, PencilLoadsTheChannelAndUpdateChangesItInPlace) {
  // The two recorded channels take indices 0 and 1, so "f" is 2 and "plain" is 3 in all that
  // follows.
  ds.channels.push_back(vcw_formula_channel("f", "rpm + 1", ChannelCal{2.0, 5.0, "V"}));
  ds.channels.push_back(vcw_formula_channel("plain", "speed"));
  editor.channel_filter = "kept";
  // Leftovers of an earlier edit: loading a channel must replace the formula and drop the refusal,
  // but leave the list's filter alone, since that does not belong to the edited channel.
  editor.formula = "typed before";
  editor.error = "older refusal";
  show();
  EXPECT_TRUE(drawn("ƒ f [V]"));
  click(testing::icon_centre(ui, "pencil"));
  EXPECT_EQ(editor.name, "f");
  EXPECT_EQ(editor.unit, "V");
  EXPECT_EQ(editor.formula, "rpm + 1");
  EXPECT_EQ(editor.target_name, "f");
  EXPECT_FALSE(editor.error);
  EXPECT_EQ(editor.channel_filter, "kept");
  EXPECT_TRUE(drawn("Mettre à jour"));
  EXPECT_TRUE(drawn("Nouveau"));

  // The same name padded with spaces and an emptied unit: scale and offset stay.
  editor.name = " f ";
  // " f " trims to the target's own name, which does not count as a duplicate. Clearing the unit
  // turns {2, 5, "V"} into {2, 5, ""}; dropping the whole calibration would also lose the scale
  // and offset.
  editor.unit = "";
  click_text("Mettre à jour");
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(editor.error);
  EXPECT_EQ(ds.channels[2].cal, (ChannelCal{2.0, 5.0, ""}));
  EXPECT_EQ(editor.target_name, "f");
  EXPECT_EQ(editor.name, " f ");  // the texts stay in the editor

  // A rename follows the channel, and a unit on an uncalibrated one makes a calibration.
  editor.name = "g";
  // The target is found by name, so the rename has to move `target_name` from "f" to "g" too;
  // otherwise the next update would look for a channel that no longer exists.
  editor.formula = "rpm - 1";
  click_text("Mettre à jour");
  EXPECT_EQ(ds.channels[2].name, "g");
  EXPECT_EQ(ds.channels[2].formula, "rpm - 1");
  EXPECT_EQ(editor.target_name, "g");
  // Loads "plain" by its index, without going through its pencil. It has no calibration yet, so
  // the unit "bar" creates one with scale 1 and offset 0.
  edit_virtual_channel(editor, ds, 3);
  editor.unit = "bar";
  click_text("Mettre à jour");
  EXPECT_EQ(ds.channels[3].cal, (ChannelCal{1.0, 0.0, "bar"}));
  // Two updates of the first formula channel and one of "plain".
  EXPECT_EQ(changes, 3);

  // Renaming onto any other channel is refused, recorded or formula.
  for (const char* taken : {"speed", "g"}) {
    // Only the name changes between rounds: an update keeps its target and a refusal does too, so
    // both attempts are aimed at "plain".
    editor.name = taken;
    click_text("Mettre à jour");
    EXPECT_EQ(editor.error, fmt::format("Nom déjà utilisé : {}", taken));
    EXPECT_EQ(ds.channels[3].name, "plain");
  }
  EXPECT_EQ(changes, 3);

  // Letting go of the target turns the button back into "Ajouter". Only the editor is emptied; the
  // four channels stay.
  click_text("Nouveau");
  EXPECT_EQ(editor.name, "");
  EXPECT_EQ(editor.unit, "");
  EXPECT_EQ(editor.formula, "");
  EXPECT_FALSE(editor.target_name);
  EXPECT_FALSE(editor.error);
  EXPECT_EQ(ds.channels.size(), 4u);
  EXPECT_TRUE(drawn("Ajouter"));
  EXPECT_EQ(changes, 3);
}

// Each case must leave the data set equal to its copy, count no change and show its message. One
// editor serves all cases, so each also shows that a new refusal replaces the previous one.
TEST_F(VirtualChannelsWindow, RefusalsShowInRedAndStoreNothing) {
  ds.channels.push_back(vcw_formula_channel("f", "rpm"));
  const Dataset before = ds;
  // The expected text is taken from the parser itself: the window has to pass its message on
  // unaltered, and the test does not depend on the wording.
  const auto parse_error = parse_formula(ds, "rpm +");
  ASSERT_FALSE(parse_error.ok());
  // In the last two cases the name equals the target. "speed" is also a name in use, yet the
  // refusal reported is the missing target, not the duplicate name.
  const struct {
    const char* what;
    const char* name;
    const char* formula;
    std::optional<std::string> target;
    std::string error;
  } cases[] = {
      {"blank name", " \t ", "rpm", std::nullopt, "Donnez un nom au canal."},
      {"recorded name", "speed", "rpm", std::nullopt, "Nom déjà utilisé : speed"},
      {"formula name", " f ", "rpm", std::nullopt, "Nom déjà utilisé : f"},
      {"formula that does not parse", "x", "rpm +", std::nullopt, parse_error.error()},
      {"target gone", "gone", "rpm", "gone", "Canal introuvable."},
      // A recorded channel of the target's name is not the target: its values would be lost.
      {"target recorded", "speed", "rpm", "speed", "Canal introuvable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    editor.name = c.name;
    editor.formula = c.formula;
    editor.target_name = c.target;
    // Redraws before the click because the button's label depends on whether a target is set.
    show();
    click_text(c.target ? "Mettre à jour" : "Ajouter");
    EXPECT_EQ(editor.error, c.error);
    EXPECT_EQ(ds, before);
    EXPECT_EQ(changes, 0);
    const auto rects = testing::text_rects(ui, c.error);
    ASSERT_FALSE(rects.empty());
    // A single colour for a text of many glyphs means that no part of the message is drawn in
    // another one.
    const auto colours = fw::testing::glyph_colors(ui, rects[0]);
    EXPECT_EQ(colours, std::vector<ImU32>{IM_COL32(226, 93, 93, 255)});
  }
  // "Nouveau" clears the refusal.
  click_text("Nouveau");
  EXPECT_FALSE(editor.error);
}

// What decides is whether the deleted channel is the editor's target: deleting f2 leaves the edit
// of f1 intact, while deleting f1 itself clears it.
TEST_F(VirtualChannelsWindow, DeleteEmptiesTheEditorOnlyForTheChannelItHolds) {
  ds.channels.push_back(vcw_formula_channel("f1", "rpm"));
  ds.channels.push_back(vcw_formula_channel("f2", "speed"));
  edit_virtual_channel(editor, ds, 2);
  show();
  // One bin for each formula channel and none for the two recorded ones; they follow table order,
  // so position 1 is f2.
  ASSERT_EQ(testing::icon_rects(ui, "trash-2").size(), 2u);
  click(testing::icon_rects(ui, "trash-2")[1].GetCenter());
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(ds.channels.size(), 3u);
  EXPECT_EQ(ds.channels[2].name, "f1");
  EXPECT_EQ(editor.target_name, "f1");
  EXPECT_EQ(editor.formula, "rpm");

  // One bin is left, that of the channel being edited. Keeping the target would make the next
  // update fail with "Canal introuvable."
  click(testing::icon_centre(ui, "trash-2"));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(ds.channels.size(), 2u);
  EXPECT_FALSE(editor.target_name);
  EXPECT_EQ(editor.name, "");
  EXPECT_EQ(editor.formula, "");
  EXPECT_TRUE(drawn("Aucun canal virtuel pour l'instant."));
  EXPECT_TRUE(editor.open);
}

// A channel with the virtual flag and no formula can be inserted but not edited or deleted. It is
// enough to hide the "no virtual channel" text, though the editable section stays absent.
TEST_F(VirtualChannelsWindow, ComputedChannelsAreListedApartAndInsertedOnClick) {
  Channel distance = vcw_flat_channel("distance", 20, 1.0);
  distance.is_virtual = true;
  distance.cal = ChannelCal{1.0, 0.0, "m"};
  ds.channels.push_back(distance);
  // Ends in an opening parenthesis, so the inserted name follows without a space.
  editor.formula = "abs(";
  show();
  EXPECT_FALSE(drawn("Aucun canal virtuel pour l'instant."));
  EXPECT_FALSE(drawn("À formule (éditables)"));
  EXPECT_TRUE(drawn("Calculés (fusion, distance, recalage… — lecture seule)"));
  EXPECT_TRUE(testing::icon_rects(ui, "trash-2").empty());
  // The row shows the mark and the unit, but only the bare name goes into the formula. Inserting
  // is not a change to the table.
  click_text("ƒ distance [m]");
  EXPECT_EQ(editor.formula, "abs(distance");
  EXPECT_EQ(changes, 0);
}

TEST_F(VirtualChannelsWindow, AvailableChannelsAreFilteredAndInsertedOnClick) {
  // Two names that differ in case and one with a space, for the filter and for the brackets.
  ds = testing::small_session(20, {"engine_rpm", "RPM", "Speed FL"});
  show();
  EXPECT_FALSE(drawn("engine_rpm"));  // the section starts closed
  click_text("Canaux disponibles (cliquer pour insérer)");
  EXPECT_TRUE(drawn("Speed FL"));
  // The space in the name forces brackets, giving "[Speed FL]".
  click_text("Speed FL");
  EXPECT_EQ(editor.formula, "[Speed FL]");

  // The filter is trimmed and ignores case: "  RPM " becomes a search that also keeps
  // "engine_rpm".
  editor.channel_filter = "  RPM ";
  show();
  EXPECT_TRUE(drawn("engine_rpm"));
  EXPECT_EQ(testing::text_rects(ui, "Speed FL").size(), 1u);  // in the formula field alone
  const auto rpm_rects = testing::text_rects(ui, "RPM");
  ASSERT_FALSE(rpm_rects.empty());
  // The filter field holds the same text as the row, so the last match is taken for the row. The
  // formula then ends in "]", which calls for a space before the new name.
  click(rpm_rects.back().GetCenter());
  EXPECT_EQ(editor.formula, "[Speed FL] RPM");

  editor.channel_filter = "zzz";
  show();
  EXPECT_TRUE(drawn("Aucun canal."));
}

TEST_F(VirtualChannelsWindow, ReferenceButtonOpensTheReferenceAndTheCloseButtonHides) {
  show();
  click_text("Référence complète des fonctions…");
  EXPECT_TRUE(editor.reference_open);
  // In Dear ImGui the part after "###" alone makes the window's identity, so the visible title
  // could be translated without losing it.
  click(testing::close_button_centre(ui, "Canaux virtuels###vexo_virtual_channels"));
  EXPECT_FALSE(editor.open);
  // The frame of the click may already have drawn the window, so fresh frames are needed before
  // checking that it is gone.
  show();
  EXPECT_TRUE(testing::text_rects(ui, "Canaux virtuels").empty());
}

TEST(VirtualChannelNames, InsertAppendsAtTheEndWithTheSpacingOfThePrecedingCharacter) {
  // No space is added at the start or after "(", "," or a space; a letter or an operator gets one.
  // Names stay bare if made of letters, accented ones included, digits, "_" and ".", unless a
  // digit comes first. Others are bracketed with each "]" doubled: "a]b" becomes "[a]]b]".
  const struct {
    const char* formula;
    const char* name;
    const char* result;
  } cases[] = {
      {"", "rpm", "rpm"},
      {"abs(", "rpm", "abs(rpm"},
      {"min(a,", "rpm", "min(a,rpm"},
      {"a + ", "rpm", "a + rpm"},
      {"a", "rpm", "a rpm"},
      {"a *", "Speed FL", "a * [Speed FL]"},
      {"", "1st_gear", "[1st_gear]"},
      {"", "_x.y2", "_x.y2"},
      {"", "température_é", "température_é"},
      {"", "S1:rpm", "[S1:rpm]"},
      {"", "a]b", "[a]]b]"},
      {"", "a-b", "[a-b]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualChannelEditor editor;
    editor.formula = c.formula;
    insert_channel_name(editor, c.name);
    EXPECT_EQ(editor.formula, c.result);
  }
}

// Round trip between insertion and parser: both must agree on the doubling of "]". The name "]" is
// written "[]]]" and "x]]" is written "[x]]]]]", and each must lead back to exactly one channel.
TEST(VirtualChannelNames, AnInsertedNameParsesBackToItsChannel) {
  const std::vector<std::string> names = {"rpm",      "a]b",    "x]]",      "[odd]",  "]",
                                          "Speed FL", "S1:rpm", "1st_gear", "a]] b:c"};
  const Dataset ds = testing::small_session(5, names);
  // The session creates its channels in the order of the names, so `i` is also the expected
  // channel index.
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    VirtualChannelEditor editor;
    insert_channel_name(editor, names[i]);
    const auto parsed = parse_formula(ds, editor.formula);
    ASSERT_TRUE(parsed.ok()) << editor.formula << ": " << parsed.error();
    EXPECT_EQ(parsed->referenced, std::vector<std::size_t>{i});
  }
}

// The window hosted in the frame's step, with plot windows in the active tab and in another.
class VirtualChannelsHost : public ::testing::Test, public testing::HeadlessFrame {
 protected:
  // The active tab's windows live in `state.view.windows` and those of the second tab in
  // `tabs[1].windows`; the tests fill both to see which repairs reach beyond the active tab.
  VirtualChannelsHost() : HeadlessFrame(std::nullopt) {
    state.view.tabs.push_back(new_panel_tab("Panneau 1"));
    state.view.tabs.push_back(new_panel_tab("Panneau 2"));
    state.dialogs.virtual_channels.open = true;
  }
  void view() override { channel_changes_step(channel_change_targets(state)); }
  void click(ImVec2 at) { click_at(at); }
  // A curve stores an index, resolved now, so removing an earlier channel makes it stale. ASSERT
  // cannot be used in a function returning a value, hence EXPECT with index 0 as the fallback.
  PlotCurve curve(std::string_view name) const {
    const auto index = find_channel_exact(*state.loaded.session, name);
    EXPECT_TRUE(index) << name;
    return new_plot_curve(index.value_or(0), CurveColor{}, *state.loaded.session);
  }
  // The range -7 to -6 lies outside all the test data, so a fit is bound to replace it, and
  // finding it unchanged proves that no fit took place.
  PlotCurve fixed_curve(std::string_view name) const {
    PlotCurve c = curve(name);
    c.y_mode = CurveYModeFixed{-7.0, -6.0};
    return c;
  }
  PlotWindow window(std::vector<PlotCurve> curves, YLayout layout = YLayoutSharedAuto{}) {
    return new_plot_window(state.view.next_window_id++, "w", std::move(curves), layout);
  }
  // Reads the names through the stored indices in the current table, so a curve left on an old
  // index shows up as a wrong name.
  std::vector<std::string> names_of(const std::vector<PlotCurve>& curves) const {
    std::vector<std::string> out;
    for (const PlotCurve& c : curves) out.push_back(state.loaded.session->channels[c.channel].name);
    return out;
  }

  AppState state;
};

// The missing session hides the window without resetting `open`, so loading one brings it up with
// no further action.
TEST_F(VirtualChannelsHost, HiddenWithoutASessionAndShownOnceOneIsLoaded) {
  ui.frames(2, body);
  EXPECT_TRUE(testing::text_rects(ui, "Canaux virtuels").empty());
  EXPECT_TRUE(state.dialogs.virtual_channels.open);
  state.loaded.session = testing::small_session(10, {"rpm"});
  ui.frames(2, body);
  EXPECT_FALSE(testing::text_rects(ui, "Canaux virtuels").empty());
}

// The table is a, b, f1, c. Deleting f1 moves c from index 3 to 2, so curves on c must follow it,
// those on b stay put and those on f1 go.
TEST_F(VirtualChannelsHost, DeletionRebindsLaterCurvesByNameInEveryTabAndDropsTheDeletedOnes) {
  state.loaded.session = testing::small_session(20, {"a", "b"});
  state.loaded.session->channels.push_back(vcw_formula_channel("f1", "a * 2"));
  state.loaded.session->channels.push_back(vcw_flat_channel("c", 20, 4.0));
  state.view.windows.push_back(window({curve("c"), curve("f1"), curve("b")}));
  PlotWindow xy = window({curve("b")});
  xy.kind = PlotKind::Xy;
  // The X curves of an XY window are a separate list, which the repair has to visit as well.
  xy.xy_x_curves = {curve("c")};
  state.view.windows.push_back(std::move(xy));
  state.view.tabs[1].windows.push_back(window({curve("f1"), curve("c")}));
  ui.frames(2, body);
  click(testing::icon_centre(ui, "trash-2"));

  const Dataset& ds = *state.loaded.session;
  ASSERT_EQ(ds.channels.size(), 3u);
  EXPECT_EQ(names_of(state.view.windows[0].curves), (std::vector<std::string>{"c", "b"}));
  // The old index 3 would now be past the end of a three-channel table.
  EXPECT_EQ(state.view.windows[0].curves[0].channel, 2u);
  // Refreshed against the table after the deletion: its mean is the flat channel's.
  EXPECT_DOUBLE_EQ(state.view.windows[0].curves[0].mean, 4.0);
  EXPECT_EQ(names_of(state.view.windows[1].xy_x_curves), (std::vector<std::string>{"c"}));
  EXPECT_EQ(names_of(state.view.tabs[1].windows[0].curves), (std::vector<std::string>{"c"}));
}

// A window is fitted if it is in the active tab and shows a formula channel on either axis. Adding
// "w" at the end shifts no index, so only the scales can change here.
TEST_F(VirtualChannelsHost, AChangeFitsTheFixedScalesOfActiveWindowsShowingAFormulaChannel) {
  state.loaded.session = testing::small_session(20, {"rpm"});
  Dataset& ds = *state.loaded.session;
  ds.channels.push_back(vcw_flat_channel("flat3", 20, 3.0));
  ds.channels.push_back(vcw_flat_channel("flat100", 20, 100.0));
  ds.channels.push_back(vcw_flat_channel("empty", 0, 0.0));
  ds.channels.push_back(vcw_formula_channel("v", "rpm"));
  // 0: own fixed scales beside a formula channel; 1: a shared fixed scale over empty curves,
  // the formula channel on the X axis; 2: the same without a formula channel; 3: a shared
  // fixed scale over two flat curves and a formula channel; 4: in another tab.
  state.view.windows.push_back(window({curve("v"), fixed_curve("flat3"), fixed_curve("flat100")}));
  PlotWindow empty_xy = window({curve("empty")}, YLayoutSharedFixed{7.0, 8.0});
  empty_xy.kind = PlotKind::Xy;
  empty_xy.xy_x_curves = {curve("v")};
  state.view.windows.push_back(std::move(empty_xy));
  state.view.windows.push_back(
      window({fixed_curve("flat3"), curve("flat100")}, YLayoutSharedFixed{7.0, 8.0}));
  state.view.windows.push_back(
      window({curve("flat3"), curve("flat100"), curve("empty")}, YLayoutSharedFixed{7.0, 8.0}));
  // The ranges joined are 3, 100, 0 to 1 and 0 to 19, which gives 0 to 100. Flat curves count with
  // their bare value here; the margin they get on a scale of their own would have led to 105.
  state.view.windows.back().curves.push_back(curve("v"));
  state.view.tabs[1].windows.push_back(window({curve("v"), fixed_curve("flat3")}));
  ui.frames(2, body);
  state.dialogs.virtual_channels.name = "w";
  state.dialogs.virtual_channels.formula = "rpm";
  click(testing::text_centre(ui, "Ajouter"));
  ASSERT_EQ(ds.channels.size(), 6u);

  const auto fixed = [](const PlotCurve& c) { return std::get<CurveYModeFixed>(c.y_mode); };
  const std::vector<PlotWindow>& w = state.view.windows;
  // A flat curve has no height, so its own scale is opened around the value: 3 by 0.5 each way,
  // 100 by 5.
  EXPECT_EQ(fixed(w[0].curves[1]), (CurveYModeFixed{2.5, 3.5}));
  EXPECT_EQ(fixed(w[0].curves[2]), (CurveYModeFixed{95.0, 105.0}));
  // Only fixed scales are rewritten; a curve on an automatic scale keeps its mode.
  EXPECT_EQ(w[0].curves[0].y_mode, CurveYMode{CurveYModeAutoFull{}});
  // The formula channel on the X axis makes the window eligible, but its 0 to 19 stays out of the
  // Y scale; with no samples on Y the range falls back to 0 to 1.
  EXPECT_EQ(w[1].y_layout, (YLayout{YLayoutSharedFixed{0.0, 1.0}}));
  EXPECT_EQ(w[2].y_layout, (YLayout{YLayoutSharedFixed{7.0, 8.0}}));
  EXPECT_EQ(fixed(w[2].curves[0]), (CurveYModeFixed{-7.0, -6.0}));
  // The empty curve's range is (0, 1) and the formula channel's is 0 to 19.
  EXPECT_EQ(w[3].y_layout, (YLayout{YLayoutSharedFixed{0.0, 100.0}}));
  // This window shows the formula channel too, but its tab is not the active one.
  EXPECT_EQ(fixed(state.view.tabs[1].windows[0].curves[1]), (CurveYModeFixed{-7.0, -6.0}));
}

TEST(VirtualChannelContextRow, EditFormulaIsOfferedForFormulaChannelsAndLoadsTheEditor) {
  ScopedLang lang{Lang::Fr};
  HeadlessUi ui;
  AppState state;
  state.loaded.session = testing::small_session(20, {"rpm"});
  state.loaded.session->channels.push_back(vcw_formula_channel("dbl", "rpm * 2"));
  state.view.tabs.push_back(new_panel_tab("Panneau 1"));
  const auto body = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({420, 760});
    ImGui::Begin("list", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
    // Works from the inside out: the list is drawn and returns its actions, these are applied to
    // the view and the editor, and the resulting channel changes are then repaired in the plots.
    apply_channel_changes(
        channel_change_targets(state),
        apply_channel_panel_actions(state.loaded, state.view, state.dialogs.virtual_channels,
                                    state.channel_list,
                                    channel_list_body(state.loaded, state.channel_list)));
    ImGui::End();
  };
  const auto open_menu_on = [&](std::string_view name) {
    ui.frames(2, body);
    // The name stands twice, as its group's header and as its row: the row is the lower.
    const auto rects = testing::text_rects(ui, name);
    ASSERT_FALSE(rects.empty());
    // Button 1 is the right one. Press and release fall in separate frames so that Dear ImGui sees
    // a whole click, and the last two frames let the menu open and settle before its rows are
    // looked up.
    ui.mouse_move(rects.back().GetCenter());
    ui.frame(body);
    ui.mouse_down(1);
    ui.frame(body);
    ui.mouse_up(1);
    ui.frames(2, body);
  };
  open_menu_on("dbl");
  ui.click(testing::text_centre(ui, "Modifier la formule…"), body);
  ui.frame(body);
  const VirtualChannelEditor& editor = state.dialogs.virtual_channels;
  EXPECT_TRUE(editor.open);
  EXPECT_EQ(editor.target_name, "dbl");
  EXPECT_EQ(editor.formula, "rpm * 2");
  // Choosing the row also closed the menu, so the next right-click starts with no popup open.
  EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0);
  // A recorded channel's menu has no such row.
  open_menu_on("rpm");
  // Shows that the menu really opened; without this, the missing row could just mean that the
  // right-click had no effect.
  EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 1);
  EXPECT_TRUE(testing::text_rects(ui, "Modifier la formule…").empty());
  ui.press(fw::Key::Escape);
  ui.frames(2, body);
}

}  // namespace
}  // namespace vexo
