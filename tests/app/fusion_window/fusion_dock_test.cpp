// The fusion dock in headless frames: the step tabs act in the frame of the click, Back and
// Next from the next one; every committed change asks for one run (a drag once, when it
// stops; a mode, channel, preset or prefilter pick at once) and a pick that changes nothing
// asks none; a stored value out of range is brought in, and asks a run, only once its section
// is open; closing keeps the settings and the step.
#include "app/fusion_window/fusion_dock.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "analysis/fusion_setup.h"
#include "app/frame_lookup_support.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "i18n/i18n.h"
#include "testing/headless_item_lookup.h"
#include "testing/headless_typing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

class FusionDock : public ::testing::Test {
 protected:
  std::function<void()> body() {
    return [this] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({380, 790});
      ImGui::Begin("dock_host", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      frame_runs.push_back(show_fusion_dock(dock, session, config));
      ImGui::End();
    };
  }
  void show(int frames = 2) { ui.frames(frames, body()); }
  void click(ImVec2 at) { ui.click(at, body()); }
  // The drawing of the text inside the open popup.
  ImVec2 in_popup(std::string_view text) {
    ImGuiWindow* popup = testing::popup_level(0);
    if (!popup) ADD_FAILURE() << "no popup open";
    for (const ImRect& r : testing::text_rects(ui, text)) {
      if (popup && popup->Rect().Contains(r.GetCenter())) return r.GetCenter();
    }
    ADD_FAILURE() << "not in the popup: " << text;
    return {};
  }
  bool drawn(std::string_view text) { return !testing::text_rects(ui, text).empty(); }
  // Opens a combo box by its closed text, then picks an entry of its popup.
  void pick(std::string_view closed, std::string_view entry) {
    click(testing::text_centre(ui, closed));
    show();
    click(in_popup(entry));
    show(1);
  }
  // The field drawn left of its label on the same line.
  ImVec2 field_left_of(std::string_view label) {
    const ImVec2 at = testing::text_centre(ui, label);
    return {testing::text_rects(ui, label).front().Min.x - ImGui::GetStyle().ItemSpacing.x - 45,
            at.y};
  }
  int runs() const {
    int n = 0;
    for (const bool r : frame_runs) n += r ? 1 : 0;
    return n;
  }

  ScopedLang lang{Lang::Fr};
  HeadlessUi ui;
  Dataset session = testing::small_session(20, {"bno_ax", "qmi_ax", "speed"});
  FusionConfig config = find_imu_channels(session);
  FusionDockState dock{.open = true};
  std::vector<bool> frame_runs;
};

TEST_F(FusionDock, TabsActAtOnceBackAndNextFromTheNextFrame) {
  show();
  EXPECT_TRUE(drawn("bno_ax"));
  EXPECT_TRUE(drawn("Suivant"));
  EXPECT_FALSE(drawn("Précédent"));

  // The preview tab shows the preview in the frame of the click.
  click(testing::text_centre(ui, "3 · Aperçu"));
  EXPECT_EQ(dock.step, 2);
  EXPECT_TRUE(drawn("Calculer la fusion"));
  EXPECT_TRUE(drawn("σ GPS ≈ 3,00 m (H) / 5,00 m (V) · σ vitesse 0,30 m/s"));
  EXPECT_FALSE(drawn("Suivant"));

  // Back on the preview: Next shows in the same frame, the noise step from the next one.
  click(testing::text_centre(ui, "Précédent"));
  EXPECT_EQ(dock.step, 1);
  EXPECT_TRUE(drawn("Suivant"));
  EXPECT_TRUE(drawn("Calculer la fusion"));
  show(1);
  EXPECT_TRUE(drawn("Préréglage"));
  EXPECT_TRUE(drawn("Précédent"));

  click(testing::text_centre(ui, "Suivant"));
  EXPECT_EQ(dock.step, 2);
  EXPECT_TRUE(drawn("Préréglage"));
  show(1);
  EXPECT_TRUE(drawn("Calculer la fusion"));
  EXPECT_EQ(runs(), 0);

  // A stored step past the preview reads as the preview and is stored back so.
  dock.step = 9;
  show(1);
  EXPECT_EQ(dock.step, 2);
  click(testing::text_centre(ui, "Calculer la fusion"));
  EXPECT_EQ(runs(), 1);
}

TEST_F(FusionDock, PicksAskARunUnlessTheyChangeNothing) {
  show();
  pick("Dérive / roulis / tangage (RTS)", "Dérive / roulis / tangage (RTS)");
  EXPECT_EQ(runs(), 0);
  pick("Dérive / roulis / tangage (RTS)", "Navigation GNSS/INS");
  EXPECT_EQ(config.mode, FusionMode::Navigation);
  EXPECT_EQ(runs(), 1);

  // "—" drops the channel and keeps the factor; "—" again still asks a run.
  const double factor = config.ax.mult;
  pick("bno_ax", "—");
  EXPECT_FALSE(config.ax.channel);
  EXPECT_EQ(config.ax.mult, factor);
  EXPECT_EQ(runs(), 2);
  pick("—", "—");
  EXPECT_EQ(runs(), 3);
  pick("—", "qmi_ax");
  EXPECT_EQ(config.ax.channel, "qmi_ax");
  EXPECT_EQ(config.ax.mult, factor);
  EXPECT_EQ(runs(), 4);
}

TEST_F(FusionDock, ADragAsksOneRunWhenItStopsATypedValueAtOnce) {
  show();
  // The lever arm's forward value, dragged over many frames.
  const ImVec2 lever = testing::text_centre(ui, "av 0,00");
  ui.mouse_move(lever);
  ui.frame(body());
  ui.mouse_down(0);
  ui.frame(body());
  for (int i = 1; i <= 10; ++i) {
    ui.mouse_move({lever.x + 15.0f * static_cast<float>(i), lever.y});
    ui.frame(body());
  }
  EXPECT_NEAR(config.lever[0], 1.5, 1e-9);
  EXPECT_EQ(runs(), 0);
  ui.mouse_up(0);
  show(3);
  EXPECT_EQ(runs(), 1);

  // A factor typed in French, with the minus sign U+2212 and a decimal comma.
  const std::string shown = localize_numbers(fmt::format("{:.4f}", config.ax.mult));
  testing::type_into_field(ui, body(), testing::text_centre(ui, "× " + shown), 2, "−1,5");
  EXPECT_EQ(config.ax.mult, -1.5);
  EXPECT_EQ(runs(), 2);

  // A noise field on the second step, once its section is open.
  dock.step = 1;
  show();
  click(testing::text_centre(ui, "Bruits GNSS"));
  show();
  EXPECT_EQ(runs(), 2);
  testing::drag_field(ui, body(), field_left_of("σ position horizontale (m)"), 40.0f);
  EXPECT_NEAR(config.gnss_horiz_std, 3.0 + 40 * 0.0005, 1e-9);
  EXPECT_EQ(runs(), 3);
}

TEST_F(FusionDock, PresetsAndPrefilters) {
  dock.step = 1;
  show();
  click(testing::text_centre(ui, "IMU tactique"));
  click(testing::text_centre(ui, "IMU tactique"));
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(config.gyro_noise, 0.002);
  click(testing::text_centre(ui, "GNSS PPK précis"));
  EXPECT_EQ(config.accel_noise, 0.05);
  EXPECT_EQ(config.gnss_horiz_std, 0.05);
  EXPECT_EQ(runs(), 3);

  click(testing::text_centre(ui, "Filtrage IMU (avant fusion)"));
  show();
  // The first "Aucun" is the accelerometer's.
  pick("Aucun", "Passe-bas");
  EXPECT_EQ(config.accel_filter, Filter{FilterLowPass{5.0}});
  EXPECT_EQ(runs(), 4);
  std::get<FilterLowPass>(config.accel_filter).cutoff_hz = 12.0;
  show();
  pick("Passe-bas", "Passe-bas");
  EXPECT_EQ(config.accel_filter, Filter{FilterLowPass{12.0}});
  EXPECT_EQ(runs(), 4);
  pick("Aucun", "Aucun");  // the gyroscope's, None already
  EXPECT_EQ(config.gyro_filter, Filter{FilterNone{}});
  EXPECT_EQ(runs(), 5);
}

TEST_F(FusionDock, AValueOutOfRangeIsBroughtInOnceItsSectionOpens) {
  config.gnss_vel_std = -0.4;
  dock.step = 1;
  show(3);
  EXPECT_EQ(config.gnss_vel_std, -0.4);
  EXPECT_EQ(runs(), 0);
  click(testing::text_centre(ui, "Bruits GNSS"));
  EXPECT_EQ(config.gnss_vel_std, 0.0);
  EXPECT_EQ(runs(), 1);
  show(3);
  EXPECT_EQ(runs(), 1);
}

TEST_F(FusionDock, TheCrossClosesAndKeepsSettingsAndStep) {
  dock.step = 1;
  show();
  click(testing::text_centre(ui, "IMU tactique"));
  const FusionConfig edited = config;
  const ImRect host = ui.window_rect("dock_host");
  // The cross at the right end of the header row.
  const float row = testing::text_rects(ui, "Fusion GNSS/INS").front().GetCenter().y;
  click({host.Max.x - ImGui::GetStyle().WindowPadding.x - ImGui::GetFrameHeight() * 0.5f, row});
  EXPECT_FALSE(dock.open);
  EXPECT_EQ(dock.step, 1);
  EXPECT_EQ(config, edited);
  show();
  EXPECT_FALSE(drawn("Préréglage"));
  EXPECT_EQ(runs(), 1);
}

// The dock as a panel of the main window: drawn right of the channel list while a session
// with settings is loaded and the dock is open, hidden without a session, back with the next
// one at the same step.
TEST(FusionDockPanel, ShownOnlyWithASessionAndItsSettings) {
  ScopedLang lang(Lang::Fr);
  testing::TempHome home;
  HeadlessUi ui;
  AppState s = testing::started_app();
  s.analysis.fusion_dock = {.open = true, .step = 1};
  s.analysis.fusion = FusionConfig{};
  ui.frames(3, [&] { app_update(s); });
  EXPECT_EQ(ui.window_rect("fusion_dock").GetWidth(), 0.0f);

  s.loaded.session = testing::north_east_session();
  ui.frames(3, [&] { app_update(s); });
  const ImRect dock = ui.window_rect("fusion_dock");
  const ImRect list = ui.window_rect("vexo_list_pane");
  ASSERT_GT(dock.GetWidth(), 0.0f);
  EXPECT_FLOAT_EQ(dock.Min.x, list.Max.x);
  EXPECT_TRUE(!testing::text_rects(ui, "Préréglage").empty());
  EXPECT_EQ(s.analysis.fusion_dock.step, 1);
}

}  // namespace
}  // namespace vexo
