// The estimator's settings rows in headless frames: the rainfall depth and the largest-jump
// setting stay on their row while the window has room for them, and go under it in a narrow
// one rather than running out past the window's edge.
#include <gtest/gtest.h>

#include "app/engine_speed/engine_speed_parts.h"
#include "testing/headless_frame.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

struct SearchBandHost : testing::HeadlessFrame {
  explicit SearchBandHost(float width)
      : HeadlessFrame(testing::HostWindow{.name = "search_band_host", .size = ImVec2{width, 200}}) {
  }
  void view() override {
    settings_top = ImGui::GetCursorScreenPos().y;
    engine_speed_settings_row(config);
    depth_field = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    band_top = ImGui::GetCursorScreenPos().y;
    engine_search_band_row(config);
    jump_field = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
  }
  AnalyseurConfig config;
  float settings_top = 0.0f;
  float band_top = 0.0f;
  ImRect depth_field;
  ImRect jump_field;
};

TEST(EngineSpeedSettings, FieldsWrapUnderTheirRowInANarrowWindow) {
  struct Case {
    Lang lang;
    float width;
    bool beside;
  };
  for (const Case c : {Case{Lang::Fr, 700, true}, Case{Lang::En, 700, true},
                       Case{Lang::Fr, 360, false}, Case{Lang::En, 360, false}}) {
    ScopedLang lang(c.lang);
    SearchBandHost h(c.width);
    h.config.mode = AnalyseurMode::Rainfall;
    h.ui.frames(2, h.body);
    const float line = ImGui::GetFrameHeight();
    EXPECT_LE(h.depth_field.Max.x, h.area.Max.x) << c.width;
    EXPECT_EQ(h.depth_field.Min.y < h.settings_top + line, c.beside) << c.width;
    EXPECT_LE(h.jump_field.Max.x, h.area.Max.x) << c.width;
    EXPECT_EQ(h.jump_field.Min.y < h.band_top + line, c.beside) << c.width;
  }
}

}  // namespace
}  // namespace vexo
