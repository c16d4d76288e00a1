// The settings popup's rules and the rows of the curve menus and side windows that do more
// than bind one value.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string_view>

#include "VexoFramework/testing/headless.h"
#include "i18n/i18n.h"
#include "plot_view/common/curve_rows.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/plot_testing.h"
#include "plot_view/time/minmax_window.h"
#include "plot_view/time/time_curve_menu.h"
#include "plot_view/time/time_settings_popup.h"
#include "testing/headless_typing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double kTimeSettingsNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FixedLayoutStart, OverEveryCurveOrZeroToOne) {
  const Dataset ds =
      testing::session_of(3, 1.0, {{"a", {1, 2, 3}}, {"b", {-4, 0, 9}}, {"n", {kTimeSettingsNaN, kTimeSettingsNaN, kTimeSettingsNaN}}});
  std::vector<PlotCurve> curves{new_plot_curve(0, {}, ds), new_plot_curve(1, {}, ds)};
  curves[1].hidden = true;  // hidden curves count too
  EXPECT_EQ(fixed_layout_start(curves), (YLayoutSharedFixed{-4, 9}));
  curves[0].full_min = kTimeSettingsNaN;
  EXPECT_EQ(fixed_layout_start(curves), (YLayoutSharedFixed{-4, 9}));
  EXPECT_EQ(fixed_layout_start({new_plot_curve(2, {}, ds)}), (YLayoutSharedFixed{0, 1}));
  EXPECT_EQ(fixed_layout_start({}), (YLayoutSharedFixed{0, 1}));
}

TEST(TimeAreasMenu, AddRemoveAndCurvesOfTheRemovedArea) {
  const Dataset ds = testing::session_of(1, 1.0, {{"a", {1}}});
  std::vector<PlotCurve> curves(3, new_plot_curve(0, {}, ds));
  curves[0].area = 0;
  curves[1].area = 1;
  curves[2].area = 2;
  std::vector<float> h{1.0f, 2.0f, 3.0f};
  remove_last_time_area(h, curves);
  EXPECT_EQ(h.size(), 2u);
  EXPECT_EQ(curves[0].area, 0u);
  EXPECT_EQ(curves[1].area, 1u);
  EXPECT_EQ(curves[2].area, 1u);
  add_time_area(h);
  EXPECT_FLOAT_EQ(h.back(), 1.5f);
  std::vector<float> small{0.01f};
  add_time_area(small);
  EXPECT_FLOAT_EQ(small.back(), 0.1f);
  std::vector<float> ten(10, 1.0f);
  add_time_area(ten);
  EXPECT_EQ(ten.size(), 10u);
  std::vector<float> one{1.0f};
  remove_last_time_area(one, curves);
  EXPECT_EQ(one.size(), 1u);
}

TEST(CurveBandRow, TopWinsAndTheBandKeepsTwoPercent) {
  EXPECT_EQ(band_edges_from_percent(99, 100, 0, 1), (std::pair{0.98f, 1.0f}));
  EXPECT_EQ(band_edges_from_percent(60, 50, 0.6f, 1), (std::pair{0.6f, 0.62f}));
  EXPECT_EQ(band_edges_from_percent(kTimeSettingsNaN, 50, 0.2f, 1), (std::pair{0.2f, 0.5f}));
}

TEST(RefLines, ToggleKindsAndTheFirstCustomLevel) {
  std::vector<RefLine> lines{RefLineMax{}, RefLineCustom{3}, RefLineMin{}, RefLineMin{}};
  const auto before = lines;
  toggle_ref_line(lines, RefLineAvg{});
  toggle_ref_line(lines, RefLineAvg{});
  EXPECT_EQ(lines, before);
  toggle_ref_line(lines, RefLineMin{});
  EXPECT_EQ(lines, (std::vector<RefLine>{RefLineMax{}, RefLineCustom{3}}));
  EXPECT_EQ(first_custom_level(lines), 3.0);
  EXPECT_FALSE(first_custom_level({RefLineMin{}}));
}

TEST(MaxMinTable, RowsAndClipboardTextInEitherLanguage) {
  Dataset ds = testing::session_of(4, 1.0, {{"a", {3, -1.5, -1.5, 2}}, {"b", {1, 1, 1, 1}}});
  ds.channels[0].cal = ChannelCal{1, 0, " km/h "};
  std::vector<PlotCurve> curves{new_plot_curve(0, {}, ds), new_plot_curve(1, {}, ds)};
  curves[0].shift_x = 2.0;
  curves[1].hidden = true;
  const auto rows = maxmin_rows(curves, ds, 0, 100, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, "a [km/h]");
  EXPECT_DOUBLE_EQ(rows[0].min_time, 3.0);  // the first of two equal minima, shifted
  ScopedLang lang(Lang::Fr);
  EXPECT_EQ(maxmin_clipboard_text(rows),
            "Canal\tMin\tMin X\tMax\tMax X\tMoy\tMoy |x|\tσ\tN\n"
            "a [km/h]\t-1.500000\t3.000\t3.000000\t2.000\t0.500000\t2.000000\t2.031010\t4\n");
  lang.set(Lang::En);
  EXPECT_EQ(maxmin_clipboard_text({}), "Channel\tMin\tMin X\tMax\tMax X\tAvg\tAvg |x|\tσ\tN\n");
}

TEST(MoveTo, ReadsEitherFormClampsAndRefusesWhatIsNotAFiniteNumber) {
  const XRange span{0, 100};
  EXPECT_EQ(move_to_target("12,5", span), 12.5);
  EXPECT_EQ(move_to_target(" 12.5 ", span), 12.5);
  EXPECT_EQ(move_to_target("−3", span), 0.0);
  EXPECT_EQ(move_to_target("1e9", span), 100.0);
  for (const char* bad : {"abc", "", "nan", "inf", "1 000"})
    EXPECT_FALSE(move_to_target(bad, span)) << bad;
}

// Types a text over a field's whole content, without committing. The field is opened by
// clicking it, twice for a drag value (its typing mode).
void type_over(fw::testing::HeadlessUi& ui, const std::function<void()>& body, const ImVec2& field,
               int clicks, std::string_view text) {
  ui.frame(body);
  testing::type_over_field(ui, body, field, clicks, text);
}

// The same, then Enter.
void type_into(fw::testing::HeadlessUi& ui, const std::function<void()>& body, const ImVec2& field,
               int clicks, std::string_view text) {
  type_over(ui, body, field, clicks, text);
  ui.press(fw::Key::Enter);
  ui.frames(3, body);
}

struct TypedCase {
  const char* typed;
  double want;
};

// A non-finite number typed into a number input leaves the setting as it was.
TEST(TypedNumbers, NonFiniteTextNeverReachesTheSetting) {
  for (const auto [typed, want] : {TypedCase{"inf", 4.0}, TypedCase{"nan", 4.0},
                                   TypedCase{"-infinity", 4.0}, TypedCase{"7,5", 7.5}}) {
    fw::testing::HeadlessUi ui;
    double value = 4.0;
    ImVec2 field{};
    const auto body = [&] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::Begin("rows");
      finite_num_input("shfix_min", 7, "min", value);
      field = ImGui::GetItemRectMin() + ImVec2{6, 6};
      ImGui::End();
    };
    type_into(ui, body, field, 1, typed);
    EXPECT_EQ(value, want) << typed;
  }
}

// The drag value's typing mode, entered by a double click, reads both forms and refuses
// non-finite text; the typed value is clamped to the range.
TEST(TypedNumbers, DragValueTypingModeReadsLocalizedNumbersOnly) {
  for (const auto [typed, want] : {TypedCase{"inf", 2.0}, TypedCase{"nan", 2.0},
                                   TypedCase{"3,5", 3.5}, TypedCase{"−900", -10.0}}) {
    fw::testing::HeadlessUi ui;
    double value = 2.0;
    ImVec2 field{};
    const auto body = [&] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::Begin("rows");
      drag_value("drag", value, {.min = -10.0, .max = 10.0});
      field = ImGui::GetItemRectMin() + ImVec2{6, 6};
      ImGui::End();
    };
    type_into(ui, body, field, 2, typed);
    EXPECT_EQ(value, want) << typed;
  }
}

// A drag value whose popup closes while a number is being typed drops the typed text; shown
// again it drags, and a new double click types afresh.
TEST(TypedNumbers, DragValueThatVanishesMidTypingDropsTheText) {
  fw::testing::HeadlessUi ui;
  double value = 2.0;
  bool shown = true;
  ImVec2 field{};
  const auto body = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::Begin("rows");
    if (shown) {
      drag_value("drag", value, {.min = -10.0, .max = 10.0});
      field = ImGui::GetItemRectMin() + ImVec2{6, 6};
    }
    ImGui::End();
  };
  type_over(ui, body, field, 2, "7");
  shown = false;
  ui.frames(2, body);
  shown = true;
  ui.frames(5, body);
  EXPECT_EQ(value, 2.0);
  EXPECT_TRUE(ui.fw().pending_texts.empty());
  ui.frames(30, body);  // past the double-click time, so the next two clicks are a double click
  type_into(ui, body, field, 2, "4");
  EXPECT_EQ(value, 4.0);
}

}  // namespace
}  // namespace vexo
