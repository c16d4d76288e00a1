// The automatic alignment from the application state: the displayed channels of the active
// tab's time windows are compared as displayed (the session's calibration applied, a compared
// file's values as they are), the reference's own offset counts, and every failure leaves its
// status text and the offsets as they were. Then the row of one ticked selection in headless
// frames: the field, the mouse-offset switch, the alignment button or the reference's mark,
// and "Δréf" record the user's requests.
#include "session/comparison/alignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "app/comparison/comparison_actions.h"
#include "app/comparison/selection_offset_row.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

double signal(double t) {
  return std::sin(0.9 * t) + 0.6 * std::sin(2.3 * t + 1.0) + 0.3 * std::cos(0.011 * t * t);
}

// 20 Hz over [0, duration]; channel values signal(t - delay), the named ones stored raw under
// a calibration that turns them back into the signal.
Dataset dataset(double duration, double delay, const std::vector<std::string>& names,
                const std::vector<std::string>& calibrated = {}) {
  Dataset ds;
  const auto n = static_cast<std::size_t>(std::lround(duration * 20.0)) + 1;
  for (std::size_t i = 0; i < n; ++i) ds.time.push_back(static_cast<double>(i) / 20.0);
  for (const std::string& name : names) {
    Channel ch;
    ch.name = name;
    const bool raw = std::find(calibrated.begin(), calibrated.end(), name) != calibrated.end();
    // shown = raw × −2 + 5: raw values run the other way round and far from the shown ones.
    if (raw) ch.cal = ChannelCal{-2.0, 5.0, "km/h"};
    for (const double t : ds.time) {
      const double shown = signal(t - delay);
      ch.values.push_back(raw ? (shown - 5.0) / -2.0 : shown);
    }
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

PlotWindow time_window(const Dataset& session, std::vector<std::size_t> channels,
                       PlotKind kind = PlotKind::Time) {
  std::vector<PlotCurve> curves;
  for (const std::size_t c : channels) curves.push_back(new_plot_curve(c, CurveColor{}, session));
  PlotWindow w = new_plot_window(1, "w", std::move(curves), YLayoutSharedAuto{});
  w.kind = kind;
  return w;
}

// The session (laps [10, 70] and [70, 130]) against a compared file whose every event comes
// 0.7 s later after the start of its lap [5, 65]. The time window shows "gear", which only
// the session has, and "speed".
AppState alignment_state() {
  AppState s;
  s.loaded.session = dataset(140.0, 0.0, {"gear", "speed"}, {"speed"});
  s.loaded.session_laps = {Lap{1, 10.0, 70.0}, Lap{2, 70.0, 130.0}};
  ComparedFile file;
  file.dataset = dataset(80.0, 0.0, {"speed"});
  for (std::size_t i = 0; i < file.dataset.time.size(); ++i) {
    // The event at 10 + e in the session comes at 5 + e + 0.7 here.
    file.dataset.channels[0].values[i] = signal(file.dataset.time[i] - 5.0 - 0.7 + 10.0);
  }
  file.laps = {Lap{1, 5.0, 65.0}};
  s.compare.compared_files.push_back(std::move(file));
  s.compare.compared_entries = {ComparedEntry{CompareMain{}, 0, 0.0, {}},
                                ComparedEntry{CompareFile{0}, 0, 0.0, {}}};
  s.view.windows.push_back(time_window(*s.loaded.session, {0, 1}));
  return s;
}

class Alignment : public ::testing::Test {
 protected:
  double offset(std::size_t p) const { return s.compare.compared_entries[p].time_offset; }

  ScopedLang lang{Lang::Fr};
  AppState s = alignment_state();
};

constexpr double kFineStep = 2.0 * 30.0 / 400.0 * 2.0 / 40.0;

TEST_F(Alignment, RecoversTheDelayFromDisplayedValuesCalibratedOnOneSideOnly) {
  for (const double reference_offset : {0.0, 1.25}) {
    SCOPED_TRACE(reference_offset);
    s.compare.compared_entries[0].time_offset = reference_offset;
    s.compare.compared_entries[1].time_offset = 9.0;
    s.status.error_text = "old";
    run_alignment_request(s.compare, s.status, s.loaded, s.view, 1);
    EXPECT_NEAR(offset(1), reference_offset - 0.7, kFineStep);
    EXPECT_FALSE(s.status.error_text);
    EXPECT_EQ(offset(0), reference_offset);
  }
}

TEST_F(Alignment, ASelectionTooShortToCompareGetsOffsetZero) {
  // The whole file, cut to 20 s against a 60 s reference: under 45 % of it, never 150 valid
  // sample pairs. (A short lap of a long file still has samples beyond its end.)
  Dataset& file = s.compare.compared_files[0].dataset;
  file.time.resize(401, 0.0);
  file.channels[0].values.resize(401, 0.0);
  s.compare.compared_entries[1].lap.reset();
  s.compare.compared_entries[1].time_offset = 3.0;
  run_alignment_request(s.compare, s.status, s.loaded, s.view, 1);
  EXPECT_EQ(offset(1), 0.0);
  EXPECT_FALSE(s.status.error_text);
}

TEST_F(Alignment, FailuresLeaveTheirTextAndTheOffsets) {
  const std::string none_shown = "Recalage : aucun canal affiché dans une fenêtre temps.";
  const std::string not_found = "Recalage : canaux affichés introuvables dans les deux sélections.";
  const struct {
    const char* what;
    void (*change)(AppState&);
    std::size_t position;
    std::string expected;  // empty: the request is ignored
  } cases[] = {
      {"reference itself", [](AppState&) {}, 0, ""},
      {"position past the entries", [](AppState&) {}, 2, ""},
      {"no window", [](AppState& a) { a.view.windows.clear(); }, 1, none_shown},
      {"only a non-time window", [](AppState& a) { a.view.windows[0].kind = PlotKind::Xy; }, 1,
       none_shown},
      {"curve past the channels",
       [](AppState& a) {
         a.view.windows[0].curves.resize(1);
         a.view.windows[0].curves[0].channel = 9;
       },
       1, none_shown},
      {"no main session", [](AppState& a) { a.loaded.session.reset(); }, 1, none_shown},
      {"only a channel the file lacks", [](AppState& a) { a.view.windows[0].curves.resize(1); }, 1,
       not_found},
      {"lap past the file's laps", [](AppState& a) { a.compare.compared_entries[1].lap = 4; }, 1,
       not_found},
      {"file past the list",
       [](AppState& a) { a.compare.compared_entries[1].source = CompareFile{3}; }, 1, not_found},
      {"reference lap gone", [](AppState& a) { a.loaded.session_laps.clear(); }, 1, not_found},
      {"whole file with no time base",
       [](AppState& a) {
         a.compare.compared_entries[1].lap.reset();
         a.compare.compared_files[0].dataset.time.clear();
       },
       1, not_found},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppState a = alignment_state();
    a.compare.compared_entries[0].time_offset = 0.5;
    a.compare.compared_entries[1].time_offset = 1.5;
    c.change(a);
    run_alignment_request(a.compare, a.status, a.loaded, a.view, c.position);
    EXPECT_EQ(a.status.error_text.value_or(""), c.expected);
    EXPECT_EQ(a.compare.compared_entries[0].time_offset, 0.5);
    EXPECT_EQ(a.compare.compared_entries[1].time_offset, 1.5);
  }
}

TEST_F(Alignment, FailureTextsInEnglish) {
  lang.set(Lang::En);
  s.view.windows.clear();
  run_alignment_request(s.compare, s.status, s.loaded, s.view, 1);
  EXPECT_EQ(s.status.error_text.value_or(""), "Align: no channel displayed in a time window.");
  s.view.windows.push_back(time_window(*s.loaded.session, {0}));
  run_alignment_request(s.compare, s.status, s.loaded, s.view, 1);
  EXPECT_EQ(s.status.error_text.value_or(""),
            "Align: displayed channels not found in both selections.");
}

// The rows of three ticked selections, one per line: the session's lap 0 (the reference), the
// whole compared file and the file's lap 0. Every frame's requests are kept, and offset edits
// are applied as the panel would.
class OffsetRow : public ::testing::Test {
 protected:
  std::function<void()> body() {
    return [this] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({600, 300});
      ImGui::Begin("rows", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
      actions = ComparisonActions{};
      for (std::size_t p = 0; p < entries.size(); ++p) {
        selection_time_offset_row(p, entries, drag, choice, actions);
      }
      ImGui::End();
      for (const auto& [p, value] : actions.offset_edits) entries[p].time_offset = value;
      if (!actions.offset_edits.empty()) edits = actions.offset_edits;
    };
  }
  void click(ImVec2 at) { ui.click(at, body()); }

  ScopedLang lang{Lang::Fr};
  HeadlessUi ui;
  std::vector<ComparedEntry> entries{
      ComparedEntry{CompareMain{}, 0, 0.0, CurveColor{200, 30, 30, 255}},
      ComparedEntry{CompareFile{0}, std::nullopt, 0.0, CurveColor{30, 200, 30, 255}},
      ComparedEntry{CompareFile{0}, 0, 2.5, CurveColor{30, 30, 200, 255}}};
  std::optional<std::size_t> drag;
  std::optional<DeltaRefChoice> choice;
  ComparisonActions actions;
  std::vector<std::pair<std::size_t, double>> edits;
};

TEST_F(OffsetRow, OnlyTheReferenceShowsItsMarkAndOnlyLapsOfferDeltaReference) {
  ui.frames(2, body());
  EXPECT_EQ(testing::text_rects(ui, "réf").size(), 3u);  // the mark and two "Δréf"
  EXPECT_EQ(testing::text_rects(ui, "Δréf").size(), 2u);
  EXPECT_EQ(testing::icon_rects(ui, "crosshair").size(), 2u);
  EXPECT_EQ(testing::icon_rects(ui, "move-horizontal").size(), 3u);
  // The field shows no more decimals than the offset needs, with a decimal comma in French.
  EXPECT_EQ(testing::text_rects(ui, "2,5 s").size(), 1u);
  EXPECT_EQ(testing::text_rects(ui, "0 s").size(), 2u);
}

TEST_F(OffsetRow, ButtonsRecordTheirRequests) {
  ui.frames(2, body());
  const std::vector<ImRect> align = testing::icon_rects(ui, "crosshair");
  ASSERT_EQ(align.size(), 2u);
  click(align[1].GetCenter());
  EXPECT_EQ(actions.alignment_requests, std::vector<std::size_t>{2});

  // The mouse offset: set on an entry that has none, cleared on the one that has it.
  const std::vector<ImRect> mouse = testing::icon_rects(ui, "move-horizontal");
  click(mouse[1].GetCenter());
  ASSERT_TRUE(actions.drag_entry);
  EXPECT_TRUE(actions.drag_entry->set);
  EXPECT_EQ(actions.drag_entry->entry, 1u);
  drag = 1;
  click(mouse[1].GetCenter());
  ASSERT_TRUE(actions.drag_entry);
  EXPECT_FALSE(actions.drag_entry->set);

  // "Δréf" designates the lap, selected or not.
  const std::vector<ImRect> delta = testing::text_rects(ui, "Δréf");
  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen);
    if (chosen) choice = DeltaRefChoice{CompareFile{0}, 0};
    click(delta[1].GetCenter());
    ASSERT_TRUE(actions.new_delta_reference);
    EXPECT_EQ(actions.new_delta_reference->first, CompareSource{CompareFile{0}});
    EXPECT_EQ(actions.new_delta_reference->second, 0u);
  }
}

TEST_F(OffsetRow, DraggingTheFieldEditsTheOffset) {
  ui.frames(2, body());
  const std::vector<ImRect> fields = testing::text_rects(ui, "0 s");
  ASSERT_FALSE(fields.empty());
  const ImVec2 at = fields[0].GetCenter();
  ui.mouse_move(at);
  ui.frame(body());
  ui.mouse_down(0);
  ui.frame(body());
  for (int step = 1; step <= 10; ++step) {
    ui.mouse_move({at.x + 10.0f * static_cast<float>(step), at.y});
    ui.frame(body());
  }
  ui.mouse_up(0);
  ui.frame(body());
  ASSERT_FALSE(edits.empty());
  EXPECT_EQ(edits.back().first, 0u);
  // 0.01 s per point; the first points go to the drag threshold.
  EXPECT_GT(entries[0].time_offset, 0.5);
  EXPECT_LE(entries[0].time_offset, 1.0 + 1e-9);
  EXPECT_EQ(entries[1].time_offset, 0.0);
}

}  // namespace
}  // namespace vexo
