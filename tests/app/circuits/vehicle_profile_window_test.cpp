// The vehicle profile window in headless frames: the values of a new run, edits that land in
// the profile at once and stay inside their ranges, the compute button run once and leaving
// the window open, the close button, the Session menu row that opens it, and the labels on
// the line of their fields' texts.
#include "app/circuits/vehicle_profile_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/commands/command_run.h"
#include "app/frame_lookup_support.h"
#include "app/menus/menu_bodies.h"
#include "app/menus_test_support.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "testing/headless_typing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

constexpr const char* kVehicleWindowFr = "Profil véhicule###vexo_vehicle_profile";

class VehicleProfileWindow : public ::testing::Test {
 protected:
  VehicleProfileWindow() { s.dialogs.vehicle_open = true; }
  std::function<void()> body() {
    return [this] {
      if (vehicle_profile_step(s.dialogs.vehicle_open, s.analysis.vehicle)) ++computed;
    };
  }
  void type_over(std::string_view shown, std::string_view text) {
    testing::type_into_field(ui, body(), testing::text_centre(ui, shown), 2, text);
  }

  ScopedLang lang{Lang::Fr};
  HeadlessUi ui;
  AppState s;
  int computed = 0;
};

TEST_F(VehicleProfileWindow, ANewRunShowsTheDefaultProfileInAFixedWidthWindow) {
  ui.frames(3, body());
  for (const char* shown :
       {"1300 kg", "2,60 m", "1,55 m", "0,50 m", "52,0 %", "1,20 g", "Masse en ordre de marche",
        "Hauteur du centre de gravité", "Calculer les canaux"}) {
    EXPECT_FALSE(testing::text_rects(ui, shown).empty()) << shown;
  }
  EXPECT_TRUE(s.analysis.vehicle.name.empty());
  EXPECT_EQ(ui.window_rect(kVehicleWindowFr).GetWidth(), 360.0f);
  const ImGuiWindow* w = ImGui::FindWindowByName(kVehicleWindowFr);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoResize);
  EXPECT_EQ(computed, 0);
}

// Typed values beyond a bound become the bound; a non-finite one leaves the field as it was.
TEST_F(VehicleProfileWindow, TypedValuesStayInsideTheirRanges) {
  struct Case {
    const char* shown;
    const char* typed;
    double VehicleConfig::*field;
    double want;
  };
  const Case cases[] = {
      {"1300 kg", "50", &VehicleConfig::mass_kg, 100.0},
      {"52,0 %", "95", &VehicleConfig::front_mass_pct, 80.0},
      {"1,55 m", "1,62", &VehicleConfig::track_m, 1.62},
      {"0,50 m", "nan", &VehicleConfig::cg_height_m, 0.5},
      {"1,20 g", "1e999", &VehicleConfig::grip_g, 1.2},
  };
  ui.frames(2, body());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    type_over(c.shown, c.typed);
    EXPECT_DOUBLE_EQ(s.analysis.vehicle.*c.field, c.want);
  }
  EXPECT_EQ(computed, 0);
}

// A decimal comma is read in either language; the field then shows the language's own form.
// Beyond the range the bound is kept; text that is no number leaves the value.
TEST_F(VehicleProfileWindow, TypedWheelbaseInEitherLanguage) {
  struct Case {
    Lang lang;
    const char* typed;
    double want;
    const char* shown_after;
  };
  const Case cases[] = {
      {Lang::Fr, "1,25", 1.25, "1,25 m"},
      {Lang::En, "1,25", 1.25, "1.25 m"},
      {Lang::En, "9", 5.0, "5.00 m"},
      {Lang::Fr, "abc", 5.0, "5,00 m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScopedLang in(c.lang);
    ui.frames(2, body());
    std::string shown = fmt::format("{:.2f} m", s.analysis.vehicle.wheelbase_m);
    if (c.lang == Lang::Fr) std::replace(shown.begin(), shown.end(), '.', ',');
    type_over(shown, c.typed);
    EXPECT_DOUBLE_EQ(s.analysis.vehicle.wheelbase_m, c.want);
    ui.frames(2, body());
    EXPECT_FALSE(testing::text_rects(ui, c.shown_after).empty());
  }
}

// The button runs the command once, after the window, and the window stays open; a drag kept
// after the window is closed.
TEST_F(VehicleProfileWindow, ComputeRunsOnceAndTheCloseButtonKeepsTheEdits) {
  ui.frames(2, body());
  ui.click(testing::text_centre(ui, "Calculer les canaux"), body());
  ui.frames(3, body());
  EXPECT_EQ(computed, 1);
  EXPECT_TRUE(s.dialogs.vehicle_open);
  EXPECT_GT(ui.window_rect(kVehicleWindowFr).GetWidth(), 0.0f);

  testing::drag_field(ui, body(), testing::text_centre(ui, "1300 kg"), 20.0f);
  EXPECT_DOUBLE_EQ(s.analysis.vehicle.mass_kg, 1400.0);
  ui.click(testing::close_button_centre(ui, kVehicleWindowFr), body());
  ui.frames(2, body());
  EXPECT_FALSE(s.dialogs.vehicle_open);
  EXPECT_DOUBLE_EQ(s.analysis.vehicle.mass_kg, 1400.0);
  EXPECT_EQ(computed, 1);
}

TEST_F(VehicleProfileWindow, TheNameFieldEditsTheProfile) {
  ui.frames(2, body());
  const ImGuiWindow* w = ImGui::FindWindowByName(kVehicleWindowFr);
  ASSERT_TRUE(w);
  // The name field is the first row, right of its label.
  const ImRect label = testing::text_rects(ui, "Nom").at(0);
  ui.click({label.Max.x + 40, label.GetCenter().y}, body());
  ui.type("Clio Cup");
  ui.frames(2, body());
  EXPECT_EQ(s.analysis.vehicle.name, "Clio Cup");
}

// The Session menu's row opens the window and closes the menu; it needs a session, and its
// hover text says what the profile is for.
TEST(VehicleProfileMenu, SessionRowOpensTheWindow) {
  ScopedLang lang(Lang::Fr);
  HeadlessUi ui;
  AppState s;
  s.loaded.session = testing::small_session(10, {"rpm"});
  testing::MenuHost host([&] { run_command(s, session_menu(testing::menu_state(s, true))); });
  ui.frames(2, host.frame());
  ui.mouse_move(testing::icon_centre(ui, "car"));
  ui.frames(40, host.frame());
  EXPECT_FALSE(testing::text_rects(ui, "Masse, empattement, voie, centre de gravité").empty());
  ui.click(testing::icon_centre(ui, "car"), host.frame());
  ui.frame(host.frame());
  EXPECT_TRUE(s.dialogs.vehicle_open);
  EXPECT_FALSE(host.open());
}

// The frame shows the window without a session too, with a new run's profile.
TEST(VehicleProfileFrame, ShownByTheFrameWithoutASession) {
  ScopedLang lang(Lang::Fr);
  testing::TempHome home;
  HeadlessUi ui;
  AppState s = new_app_state(std::nullopt, std::make_unique<fw::testing::ScriptedFileDialogs>());
  s.dialogs.about.open = false;
  s.dialogs.vehicle_open = true;
  ui.frames(3, [&] { app_update(s); });
  EXPECT_EQ(ui.window_rect(kVehicleWindowFr).GetWidth(), 360.0f);
  for (const char* shown : {"1300 kg", "2,60 m", "1,55 m", "0,50 m", "52,0 %", "1,20 g"})
    EXPECT_FALSE(testing::text_rects(ui, shown).empty()) << shown;
  EXPECT_TRUE(s.dialogs.vehicle_open);
}

TEST_F(VehicleProfileWindow, EachLabelStandsOnTheBaselineOfItsValue) {
  for (const Lang shown : {Lang::Fr, Lang::En}) {
    lang.set(shown);
    ui.frames(3, body());
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    const auto baseline = [&](std::string_view t) {
      const std::vector<ImRect> at = testing::text_rects(ui, t);
      EXPECT_EQ(at.size(), 1u) << t;
      const std::vector<float> b =
          at.empty() ? std::vector<float>{} : fw::testing::glyph_baselines(ui, text, at[0]);
      EXPECT_EQ(b.size(), 1u) << t;
      return b.empty() ? 0.0f : b[0];
    };
    const bool fr = shown == Lang::Fr;
    for (const auto& [label, value] :
         {std::pair{fr ? "Masse en ordre de marche" : "Running mass", "1300 kg"},
          std::pair{fr ? "Empattement" : "Wheelbase", fr ? "2,60 m" : "2.60 m"},
          std::pair{fr ? "Adhérence de référence" : "Reference grip", fr ? "1,20 g" : "1.20 g"}}) {
      // Glyphs are placed on whole pixels.
      EXPECT_NEAR(baseline(label), baseline(value), 1.0f) << label;
    }
  }
}

}  // namespace
}  // namespace vexo
