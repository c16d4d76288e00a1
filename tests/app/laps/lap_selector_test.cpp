// The lap selector: button texts, the application of what a frame reported (chosen laps,
// framing of the time windows, zoom history, markers), and the row and marker menu in
// headless frames of the menu bar.
#include "app/laps/lap_selector.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/widgets/paint.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "session/laps/lap_selector_outcome.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

// Lap numbers start at 1 here, while selections and markers use the index from 0: ToggleLap{2}
// means lap number 3.
Lap lap(std::uint64_t number, double start, double end, bool standing = false) {
  return Lap{number, start, end, standing};
}

// The marks may be fewer than the laps: the standing start case passes none and still gets a text
// for each lap.
std::vector<std::string> button_texts(const std::vector<Lap>& laps,
                                      const std::vector<std::uint8_t>& marks) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < laps.size(); ++i) {
    out.push_back(lap_button_text(laps[i], laps.size(), lap_marker_at(marks, i)));
  }
  return out;
}

TEST(LapButtonText, LabelsAndMarkers) {
  const std::vector<Lap> five = {lap(1, 0, 1), lap(2, 1, 2), lap(3, 2, 3), lap(4, 3, 4),
                                 lap(5, 4, 5)};
  std::vector<Lap> standing = five;
  standing[0].standing = true;
  // The first lap reads OUT, or 0 after a standing start, and the last reads IN; those between
  // show their index. Bytes 0 to 3 stand for IN, OUT, LAP and BEST. A marker equal to the lap's
  // own label is not repeated, so byte 1 on the first lap leaves "OUT", while on the last it gives
  // "IN·OUT". Bytes from 4 up add nothing.
  const struct {
    const char* what;
    std::vector<Lap> laps;
    std::vector<std::uint8_t> marks;
    std::vector<std::string> texts;
  } cases[] = {
      {"single lap", {lap(1, 0, 10)}, {255}, {"OUT"}},
      {"five laps", five, {255, 255, 255, 255, 255}, {"OUT", "1", "2", "3", "IN"}},
      {"standing start", standing, {}, {"0", "1", "2", "3", "IN"}},
      {"markers", five, {1, 0, 2, 3, 0}, {"OUT", "1·IN", "2·LAP", "3·BEST", "IN"}},
      {"last lap out", five, {255, 255, 255, 255, 1}, {"OUT", "1", "2", "3", "IN·OUT"}},
      {"no marker bytes", five, {4, 7, 254, 255}, {"OUT", "1", "2", "3", "IN"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(button_texts(c.laps, c.marks), c.texts);
  }
}

// A session from 5 s to 14.9 s in five laps, two time windows and an X/Y window in the
// active tab, and a time window in a second tab.
struct LapSelectorFixture {
  AppState s;
  // The range each window shows at the start. Tests compare undo entries with it, since framing a
  // window must save what was shown before.
  static constexpr XRange kShown{6.0, 8.0};

  LapSelectorFixture() {
    Dataset ds = testing::small_session(100, {"rpm"});
    // The shift keeps file time apart from joined lap time: the whole file starts at 5, a view of
    // chosen laps at 0, so a mix-up of the two shows in the expected ranges.
    for (double& t : ds.time) t += 5.0;
    s.loaded.session = std::move(ds);
    // The last lap lasts 1.9 s and the others 2 s, so a joined range tells whether the last lap is
    // in it.
    s.loaded.session_laps = {lap(1, 5, 7), lap(2, 7, 9), lap(3, 9, 11), lap(4, 11, 13),
                             lap(5, 13, 14.9)};
    s.loaded.lap_marks.assign(5, kNoLapMarker);
    s.loaded.cursor_time = 8.5;
    s.view.windows.push_back(window(1, PlotKind::Time));
    s.view.windows.push_back(window(2, PlotKind::Xy));
    s.view.windows.push_back(window(3, PlotKind::Time));
    // The active tab's windows are held in view.windows; tabs[1] has its own list, which no lap
    // click may touch.
    s.view.tabs.resize(2);
    s.view.tabs[1].windows.push_back(window(4, PlotKind::Time));
  }

  static PlotWindow window(std::uint64_t id, PlotKind kind) {
    PlotWindow w = new_plot_window(id, "w", {}, YLayoutSharedAuto{});
    w.kind = kind;
    w.view_start = kShown.lo;
    w.view_end = kShown.hi;
    // One redo entry is planted so that a test can tell a window that was framed, whose redo list
    // is emptied, from one left alone.
    w.zoom_redo = {XRange{1, 2}};
    return w;
  }

  // What the frame does with the outcome: applied, then the channel step makes the view.
  void apply(const LapSelectorOutcome& outcome) {
    apply_lap_selector_outcome(s.loaded, outcome);
    // The outcome is applied to the loaded session only, so the windows get their new range in
    // this second step. Without it a click would change the selection and leave the plots as they
    // were.
    testing::apply_channel_step(s);
  }
  void click(LapClick c) { apply({c, std::nullopt}); }
};

// Checks the three traces that framing leaves: a pending range, an undo entry and an emptied redo
// list. The size of 1 is the entry planted by the fixture.
void expect_untouched(const PlotWindow& w) {
  EXPECT_FALSE(w.pending_x_range);
  EXPECT_TRUE(w.zoom_undo.empty());
  EXPECT_EQ(w.zoom_redo.size(), 1u);
}

TEST(LapSelectorOutcome, ClicksChooseLapsAndFrameTheTimeWindowsOfTheActiveTab) {
  // The selection keeps click order, and a second click on a lap removes it. For 4, 2, 4, 4 the
  // third click leaves {2} and the fourth appends, giving {2, 4}. The range is the sum of the
  // durations from 0: laps 4 and 2 give 1.9 + 2 = 3.9. With nothing chosen the whole file comes
  // back, 5 to 14.9, and the cursor goes to its start.
  const struct {
    const char* what;
    std::vector<LapClick> clicks;
    std::vector<std::size_t> selected;
    XRange shown;  // what every time window of the active tab is asked to show
    double cursor;
  } cases[] = {
      {"one lap", {ToggleLap{2}}, {2}, {0, 2}, 0},
      {"the same lap twice", {ToggleLap{2}, ToggleLap{2}}, {}, {5, 14.9}, 5},
      {"4 then 2", {ToggleLap{4}, ToggleLap{2}}, {4, 2}, {0, 3.9}, 0},
      {"4, 2, 4", {ToggleLap{4}, ToggleLap{2}, ToggleLap{4}}, {2}, {0, 2}, 0},
      {"4, 2, 4, 4", {ToggleLap{4}, ToggleLap{2}, ToggleLap{4}, ToggleLap{4}}, {2, 4}, {0, 3.9}, 0},
      {"all", {ToggleLap{0}, ToggleLap{3}, ShowAllLaps{}}, {}, {5, 14.9}, 5},
      {"all with nothing chosen", {ShowAllLaps{}}, {}, {5, 14.9}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LapSelectorFixture f;
    // No frame is drawn between the clicks, so view_start and view_end stay at kShown and each
    // click saves that same range.
    for (const LapClick& click : c.clicks) f.click(click);
    const LoadedSession& loaded = f.s.loaded;
    EXPECT_EQ(loaded.selected_laps, c.selected);
    EXPECT_EQ(loaded.lap_view.has_value(), !c.selected.empty());
    EXPECT_NEAR(loaded.cursor_time, c.cursor, 1e-9);
    // Windows 0 and 2 are the time plots; window 1 is the X/Y plot, checked below as untouched.
    for (std::size_t i : {0u, 2u}) {
      const PlotWindow& w = f.s.view.windows[i];
      ASSERT_TRUE(w.pending_x_range);
      EXPECT_NEAR(w.pending_x_range->lo, c.shown.lo, 1e-9);
      EXPECT_NEAR(w.pending_x_range->hi, c.shown.hi, 1e-9);
      // Every click keeps the range shown before it, so one undo goes back.
      EXPECT_EQ(w.zoom_undo, std::vector<XRange>(c.clicks.size(), LapSelectorFixture::kShown));
      EXPECT_TRUE(w.zoom_redo.empty());
    }
    expect_untouched(f.s.view.windows[1]);
    expect_untouched(f.s.view.tabs[1].windows[0]);
  }
}

TEST(LapSelectorOutcome, ZoomHistoryKeepsTheNewestFifty) {
  LapSelectorFixture f;
  PlotWindow& w = f.s.view.windows[0];
  // The entries run from {0, 1} to {48, 49}. Three clicks bring the count to 52, and the limit of
  // 50 drops {0, 1} and {1, 2}, which leaves {2, 3} in front.
  for (int k = 0; k < 49; ++k) w.zoom_undo.push_back(XRange{double(k), double(k) + 1});
  f.click(ToggleLap{1});
  f.click(ToggleLap{3});
  f.click(ToggleLap{1});
  ASSERT_EQ(w.zoom_undo.size(), 50u);
  EXPECT_EQ(w.zoom_undo.front(), (XRange{2, 3}));  // the two oldest went
  EXPECT_EQ(w.zoom_undo.back(), LapSelectorFixture::kShown);
  for (int k = 0; k < 120; ++k) f.click(ToggleLap{static_cast<std::size_t>(k % 5)});
  EXPECT_EQ(w.zoom_undo.size(), 50u);
  // This window began with no history, so it reaches the limit through clicks alone.
  EXPECT_EQ(f.s.view.windows[2].zoom_undo.size(), 50u);
}

TEST(LapSelectorOutcome, MarkerChangeAloneMovesNothingElse) {
  LapSelectorFixture f;
  // Set directly, without a click, so no lap view exists yet. A marker change that rebuilt the
  // view would make lap_view appear below.
  f.s.loaded.selected_laps = {1};
  f.apply({std::nullopt, LapMarkerChange{3, 3}});
  EXPECT_EQ(f.s.loaded.lap_marks, (std::vector<std::uint8_t>{255, 255, 255, 3, 255}));
  // Index 5 is one past the five laps. The change is dropped and the list does not grow, as the
  // comparison with five marks shows.
  f.apply({std::nullopt, LapMarkerChange{5, 0}});  // beyond the list
  f.apply({std::nullopt, LapMarkerChange{3, kNoLapMarker}});
  EXPECT_EQ(f.s.loaded.lap_marks, std::vector<std::uint8_t>(5, kNoLapMarker));
  EXPECT_EQ(f.s.loaded.selected_laps, std::vector<std::size_t>{1});
  EXPECT_FALSE(f.s.loaded.lap_view);  // not rebuilt
  EXPECT_EQ(f.s.loaded.cursor_time, 8.5);
  for (const PlotWindow& w : f.s.view.windows) expect_untouched(w);

  // With a click in the same frame both apply.
  f.apply({ToggleLap{0}, LapMarkerChange{0, 2}});
  EXPECT_EQ(f.s.loaded.lap_marks[0], 2);
  // The click appends lap 0 to the lap chosen at the start of the test, so the order is {1, 0}.
  EXPECT_EQ(f.s.loaded.selected_laps, (std::vector<std::size_t>{1, 0}));
}

TEST(LapSelectorOutcome, NothingToFrame) {
  // Each case gives a range whose start equals its end. Such a range must not reach the windows or
  // their history, yet the selection still changes.
  const struct {
    const char* what;
    std::vector<double> time;
    std::vector<Lap> laps;
    std::vector<std::size_t> chosen;
    LapClick click;
    double cursor;
  } cases[] = {
      // A single sample has no span: the choice empties, the cursor stays.
      {"single sample, all", {3.0}, {lap(1, 3, 3)}, {0}, ShowAllLaps{}, 8.5},
      {"flat time base, all", {3.0, 3.0}, {lap(1, 3, 3)}, {0}, ShowAllLaps{}, 8.5},
      // Chosen laps without duration: the cursor still goes to the start of the joined view.
      {"empty lap chosen", {0.0, 1.0, 2.0}, {lap(1, 1, 1)}, {}, ToggleLap{0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LapSelectorFixture f;
    f.s.loaded.session->time = to_samples(c.time);
    f.s.loaded.session_laps = c.laps;
    f.s.loaded.selected_laps = c.chosen;
    f.click(c.click);
    // The cases that start with one chosen lap are the two that show all, so they end empty. The
    // last starts with none and toggles lap 0 on, so it ends with one.
    EXPECT_EQ(f.s.loaded.selected_laps.empty(), c.chosen.size() == 1);
    EXPECT_EQ(f.s.loaded.cursor_time, c.cursor);
    for (const PlotWindow& w : f.s.view.windows) expect_untouched(w);
  }
}

TEST(SetTimeWindowsRange, AnEmptyRangeOnlyMovesTheCursor) {
  LapSelectorFixture f;
  // Start and end are equal, so the cursor moves to 9 but no window gets a pending range or an
  // undo entry. The call from 9 to 12 then frames the time window and skips the X/Y one.
  set_time_windows_range(f.s.view, f.s.loaded, 9.0, 9.0);
  EXPECT_EQ(f.s.loaded.cursor_time, 9.0);
  for (const PlotWindow& w : f.s.view.windows) expect_untouched(w);
  set_time_windows_range(f.s.view, f.s.loaded, 9.0, 12.0);
  EXPECT_EQ(f.s.view.windows[0].pending_x_range, (XRange{9.0, 12.0}));
  EXPECT_FALSE(f.s.view.windows[1].pending_x_range);
}

// [SECTION] Headless frames of the menu bar

// The centre of lap button `i`, or of the button after the last lap, from the row's left end.
ImVec2 button_centre(const ImRect& row, const std::vector<std::string>& texts, std::size_t i) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  float x = row.Min.x;
  // Adds up the widths and gaps of the buttons before `i`. With `i` equal to the number of texts,
  // x is where a button after the last lap would begin.
  for (std::size_t k = 0; k < i; ++k) x += lap_button_width(texts[k]) + spacing;
  // Six pixels in from the left edge is enough to hit the button, and needs no width for the one
  // after the last lap, whose text is not in the list.
  return {x + 6, row.GetCenter().y};
}

float row_width(const std::vector<std::string>& texts) {
  float w = 0;
  for (const std::string& t : texts) w += lap_button_width(t) + ImGui::GetStyle().ItemSpacing.x;
  // The loop adds a gap after each button, but the row has none after the last: five buttons have
  // four gaps.
  return w - ImGui::GetStyle().ItemSpacing.x;
}

std::size_t selection_vertices(const HeadlessUi& ui, const ImRect& within) {
  // The fill colour is read from the current visuals at each call. A count of 0 means that nothing
  // inside the rectangle is drawn as selected.
  return ui.count_vertices(fw::widget_color(fw::context().visuals.selection_fill), within);
}

TEST(LapSelectorRow, ShownOnlyForASessionWithLapsInTheRawView) {
  const struct {
    const char* what;
    bool session;
    bool laps;
    bool compare;
    bool shown;
  } cases[] = {
      {"no session", false, true, false, false},
      {"no laps", true, false, false, false},
      {"compare", true, true, true, false},
      {"raw with laps", true, true, false, true},
  };
  ScopedLang lang(Lang::Fr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessUi ui;
    LapSelectorFixture f;
    // Only the session goes and the laps stay, so each case removes a single condition and shows
    // that it hides the row by itself.
    if (!c.session) f.s.loaded.session.reset();
    if (!c.laps) f.s.loaded.session_laps.clear();
    f.s.compare.compare_mode = c.compare;
    ui.frame(testing::menu_bar_frame(f.s));
    EXPECT_EQ(ui.child_rect("lap_selector").GetWidth() > 0, c.shown);
  }
}

TEST(LapSelectorRow, SwitchToRawShowsTheRowInTheSameFrame) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  LapSelectorFixture f;
  f.s.compare.compare_mode = true;
  ui.frames(2, testing::menu_bar_frame(f.s));
  EXPECT_EQ(ui.child_rect("lap_selector").GetWidth(), 0.0f);
  // The highlighted option is "Comparaison"; "Brut" stands left of it.
  const ImU32 highlight = fw::widget_color(fw::current_palette().accent_tint);
  // Starts inside out so that the first vertex added sets all four sides. If no vertex has the
  // highlight colour the width stays negative and the assertion below stops the test before it
  // clicks.
  ImRect compare(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const auto& d : ui.draws()) {
    for (const auto& v : d.vertices) {
      if (v.col == highlight) compare.Add(v.pos);
    }
  }
  ASSERT_GT(compare.GetWidth(), 0.0f);
  ui.click({compare.Min.x - 20, compare.GetCenter().y}, testing::menu_bar_frame(f.s));
  EXPECT_FALSE(f.s.compare.compare_mode);
  EXPECT_GT(ui.child_rect("lap_selector").GetWidth(), 0.0f);
}

TEST(LapSelectorRow, ClickChoosesALapAndAllShowsTheWholeFile) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  LapSelectorFixture f;
  const std::vector<std::string> texts = {"OUT", "1", "2", "3", "IN"};
  ui.frames(2, testing::menu_bar_frame(f.s));
  const ImRect row = ui.child_rect("lap_selector");
  // Without a chosen lap the row holds the laps alone, none drawn selected.
  EXPECT_FLOAT_EQ(row.GetWidth(), row_width(texts));
  EXPECT_EQ(selection_vertices(ui, row), 0u);
  ui.click(button_centre(row, texts, 5), testing::menu_bar_frame(f.s));  // where "Tout" would stand
  EXPECT_TRUE(f.s.loaded.selected_laps.empty());

  // Index 2 is the lap from 9 to 11 s, shown in joined time as 0 to 2 with the cursor at 0.
  ui.click(button_centre(row, texts, 2), testing::menu_bar_frame(f.s));
  EXPECT_EQ(f.s.loaded.selected_laps, std::vector<std::size_t>{2});
  EXPECT_EQ(f.s.view.windows[0].pending_x_range, (XRange{0, 2}));
  EXPECT_EQ(f.s.loaded.cursor_time, 0.0);
  // One more frame draws the row from the new selection before its vertices are counted.
  ui.frame(testing::menu_bar_frame(f.s));
  EXPECT_GT(selection_vertices(ui, ui.child_rect("lap_selector")), 0u);

  // The same point that did nothing above now hits the button that follows the laps, present since
  // a lap is chosen. The old row rectangle still serves because only its left end and its height
  // are used.
  ui.click(button_centre(row, texts, 5), testing::menu_bar_frame(f.s));
  EXPECT_TRUE(f.s.loaded.selected_laps.empty());
  EXPECT_FALSE(f.s.loaded.lap_view);
  EXPECT_EQ(f.s.view.windows[0].pending_x_range, (XRange{5, 14.9}));
  EXPECT_EQ(f.s.loaded.cursor_time, 5.0);
}

TEST(LapSelectorRow, NoWiderThanWhatIsLeftOfTheBar) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  LapSelectorFixture f;
  f.s.loaded.session_laps.clear();
  // Two hundred buttons are far more than the bar can hold, so the row's width comes from the room
  // left. Its right end must then stop at the window padding plus a 4 point margin, within one
  // pixel.
  for (std::uint64_t n = 1; n <= 200; ++n) f.s.loaded.session_laps.push_back(lap(n, n, n + 1));
  ui.frames(2, testing::menu_bar_frame(f.s));
  const ImRect row = ui.child_rect("lap_selector");
  const ImRect window = ui.window_rect("vexo_menu_bar");
  EXPECT_GT(row.GetWidth(), 0.0f);
  EXPECT_NEAR(row.Max.x, window.Max.x - ImGui::GetStyle().WindowPadding.x - fw::pt(4), 1.0f);
}

// The popup open on top of the others, empty when none is.
ImRect open_popup_rect() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // ImGui lists a popup as soon as it is asked for and sets its window once it is begun, so the
  // pointer can still be null. The empty rectangle has height 0, which callers test for.
  if (g.OpenPopupStack.empty() || !g.OpenPopupStack.back().Window) return {};
  return g.OpenPopupStack.back().Window->Rect();
}

void right_click(HeadlessUi& ui, ImVec2 pos, const std::function<void()>& frame) {
  // The move gets its own frame so that the button is hovered before the press. Press and release
  // also take one frame each, so that ImGui sees both; button 1 is the right one.
  ui.mouse_move(pos);
  ui.frame(frame);
  ui.mouse_down(1);
  ui.frame(frame);
  ui.mouse_up(1);
  ui.frames(3, frame);  // the popup opens and takes its size
}

// The centre of the row `from_bottom` rows above the last one of an open popup.
ImVec2 popup_row(const ImRect& popup, int from_bottom) {
  // Rows are counted from the bottom, where the optional row that removes the marker is added.
  // With a frame height of 19, spacing 4 and padding 8, row 1 lies 8 + 9.5 + 23 = 40.5 above the
  // popup's lower edge.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float step = ImGui::GetFrameHeight() + style.ItemSpacing.y;
  return {popup.Min.x + style.WindowPadding.x + 8, popup.Max.y - style.WindowPadding.y -
                                                       ImGui::GetFrameHeight() * 0.5f -
                                                       step * static_cast<float>(from_bottom)};
}

TEST(LapSelectorRow, SecondaryClickTagsTheLap) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  LapSelectorFixture f;
  std::vector<std::string> texts = {"OUT", "1", "2", "3", "IN"};
  ui.frames(2, testing::menu_bar_frame(f.s));
  const ImRect row = ui.child_rect("lap_selector");
  right_click(ui, button_centre(row, texts, 3), testing::menu_bar_frame(f.s));
  const ImRect popup = open_popup_rect();
  ASSERT_GT(popup.GetHeight(), 0.0f);
  ui.click(popup_row(popup, 0),
           testing::menu_bar_frame(f.s));  // "BEST", the last row without a marker
  EXPECT_EQ(f.s.loaded.lap_marks[3], static_cast<std::uint8_t>(LapMarker::Best));
  // Tagging is separate from choosing: the right click selects no lap, frames no window and leaves
  // the cursor at 8.5.
  EXPECT_TRUE(f.s.loaded.selected_laps.empty());
  EXPECT_FALSE(f.s.view.windows[0].pending_x_range);
  EXPECT_EQ(f.s.loaded.cursor_time, 8.5);
  ui.frame(testing::menu_bar_frame(f.s));
  EXPECT_EQ(open_popup_rect().GetHeight(), 0.0f);
  // The marker widens the button, so the row's expected width needs the new text. The position of
  // button 3 does not change, as it depends only on the texts before it.
  texts[3] = "3·BEST";
  EXPECT_FLOAT_EQ(ui.child_rect("lap_selector").GetWidth(), row_width(texts));

  // Now marked, its menu ends with "Aucun", which takes the tag away.
  right_click(ui, button_centre(row, texts, 3), testing::menu_bar_frame(f.s));
  ui.click(popup_row(open_popup_rect(), 0), testing::menu_bar_frame(f.s));
  EXPECT_EQ(f.s.loaded.lap_marks[3], kNoLapMarker);
}

// [SECTION] The marker menu alone

TEST(LapMarkerMenu, CurrentMarkerSelectedAndNoneOnlyWithAMarker) {
  // The row that removes the marker appears for any byte other than kNoLapMarker, even one with no
  // known marker. Byte 7 therefore offers the row although no entry is drawn selected.
  const struct {
    const char* what;
    std::uint8_t current;
    bool none_row;
    bool selected_row;
  } cases[] = {
      {"no marker", kNoLapMarker, false, false},
      {"best", 3, true, true},
      {"unknown byte", 7, true, false},
  };
  ScopedLang lang(Lang::En);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessUi ui;
    // Declared before the menu host because the host's callback writes to it by reference.
    std::optional<LapMarkerChange> change;
    testing::MenuHost host([&] { lap_marker_menu(c.current, 2, change); });
    ui.frames(3, host.frame());
    const ImRect popup = open_popup_rect();
    EXPECT_EQ(selection_vertices(ui, popup) > 0, c.selected_row);
    // "BEST" is the last row, or the one above "None".
    ui.click(popup_row(popup, c.none_row ? 1 : 0), host.frame());
    ui.frame(host.frame());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->lap, 2u);
    // In the "best" case this picks the marker the lap already has, and the menu still reports a
    // change.
    EXPECT_EQ(change->marker, 3);
    EXPECT_FALSE(host.open());
    if (!c.none_row) continue;
    // Emptied so that the last assertion cannot pass on the earlier pick. That pick closed the
    // first menu, so a second host opens it again.
    change.reset();
    testing::MenuHost again([&] { lap_marker_menu(c.current, 2, change); });
    ui.frames(3, again.frame());
    ui.click(popup_row(open_popup_rect(), 0), again.frame());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->marker, kNoLapMarker);
  }
}

}  // namespace
}  // namespace vexo
