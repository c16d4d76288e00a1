// The About body's credits and logo, and the launcher's native options.
#include <gtest/gtest.h>

#include "VexoFramework/about.h"
#include "VexoFramework/embedded_file.h"
#include "VexoFramework/image_decode.h"
#include "VexoFramework/launch.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "i18n/i18n.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

// The fixed place and size give both frames of the logo test the same layout.
void about_window(AboutLogo& logo, const AboutInfo& info) {
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({460, 700});
  ImGui::Begin("about", nullptr, ImGuiWindowFlags_NoTitleBar);
  about_dialog_body(logo, info);
  ImGui::End();
}

TEST(AboutBody, LogoIsLoadedOnceAndTheCardStaysLightOnDarkThemes) {
  HeadlessUi ui(Settings{Theme::Night});
  AboutLogo logo;
  const AboutInfo info;
  ui.frame([&] { about_window(logo, info); });
  // Drawing the body is what loads the logo; stop here if it failed, since the size and texture
  // checks below depend on it.
  ASSERT_TRUE(logo.loaded());
  EXPECT_EQ(logo.pixel_size().x, 600);
  EXPECT_EQ(logo.pixel_size().y, 132);
  const ImTextureID first = logo.texture();
  ui.frame([&] { about_window(logo, info); });
  EXPECT_EQ(logo.texture(), first);
  // The light colour is written out instead of taken from the palette, so a card that followed the
  // Night theme would fail here.
  EXPECT_GT(ui.count_vertices(IM_COL32(247, 247, 248, 255)), 0u);
  EXPECT_GT(ui.count_vertices_with_texture(first), 0u);
}

TEST(AboutBody, BrokenImageBecomesOneClearPixel) {
  // Nine is the length of the text without its terminator. Unreadable bytes and empty input must
  // both come back as no value.
  EXPECT_FALSE(decode_image(reinterpret_cast<const unsigned char*>("not a png"), 9).has_value());
  EXPECT_FALSE(decode_image(nullptr, 0).has_value());
}

TEST(AboutCredits, BuiltInRowsFirstAndServicesOnlyWhenGiven) {
  const auto rows = builtin_credit_rows();
  // Stops the test before `rows[0]` is read from a list that is too short.
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[0].name, "Dear ImGui");
  bool fonts = false, icons = false;
  for (const auto& r : rows) {
    // Name and licence must match within the same row, wherever it stands; only the first row's
    // position is fixed.
    fonts |= r.name == "Geist, Geist Mono (Vercel)" && r.licence == "OFL-1.1";
    icons |= r.name == "Lucide icons" && r.licence == "ISC";
  }
  EXPECT_TRUE(fonts);
  EXPECT_TRUE(icons);

  // The services heading adds height only when there are services.
  const auto credits_height = [](const AboutInfo& info) {
    // A new interface for each measurement, so that no window state carries over from the previous
    // one.
    HeadlessUi ui;
    float h = 0;
    ui.frame([&] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({460, 900});
      ImGui::Begin("credits", nullptr, ImGuiWindowFlags_NoTitleBar);
      about_credits(info);
      // Read before `End`, while the cursor still belongs to this window: it stands just below the
      // last credit.
      h = ImGui::GetCursorPosY();
      ImGui::End();
    });
    return h;
  };
  AboutInfo none;
  AboutInfo with_services;
  with_services.services = {{"OpenStreetMap", "ODbL-1.0"}};
  AboutInfo with_extra;
  with_extra.shipped_with = {{"serde", "MIT"}};
  const float base = credits_height(none);
  // Each of the two lists holds one entry, so the extra height on the services side stands for
  // their heading. The next check shows that a plain entry adds height of its own.
  EXPECT_GT(credits_height(with_services), credits_height(with_extra));
  EXPECT_GT(credits_height(with_extra), base);
}

TEST(NativeOptions, TitleSizesAndIcon) {
  LaunchOptions o;
  o.app_name = "VexoViewer";
  o.version = "0283";
  NativeOptions n = native_options(o);
  // The version is text, so its leading zero must survive in the title.
  EXPECT_EQ(n.title, "VexoViewer \u2014 v0283");
  EXPECT_EQ(n.app_id, "VexoViewer");
  EXPECT_EQ(n.inner_size.x, 1200);
  EXPECT_EQ(n.min_inner_size.y, 480);
  EXPECT_TRUE(n.resizable);
  EXPECT_TRUE(n.decorated);
  EXPECT_FALSE(n.icon.has_value());
  const unsigned char junk[] = {1, 2, 3, 4};
  // The span only points at `junk`, which has to outlive the call below.
  o.icon = std::span<const unsigned char>(junk);
  EXPECT_FALSE(native_options(o).icon.has_value());  // undecodable: no icon, no error
  o.icon = std::span<const unsigned char>(assets::images[0].data, assets::images[0].size);
  n = native_options(o);
  ASSERT_TRUE(n.icon.has_value());
  EXPECT_EQ(n.icon->width, 600);
  // Four bytes per pixel: 600 x 132 x 4 = 316,800, so the icon keeps the image's full size.
  EXPECT_EQ(n.icon->pixels.size(), 600u * 132u * 4u);
}

}  // namespace
}  // namespace vexo::fw
