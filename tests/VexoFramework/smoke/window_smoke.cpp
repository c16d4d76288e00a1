// The one real-window test: opens the window under Xvfb with Mesa, draws a few frames and
// reads the pixels back: the palette's background must fill the window and text must show.
// The first request to close is refused, and the window must stay and draw on.

#include <epoxy/gl.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/embedded_file.h"
#include "VexoFramework/launch.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"

namespace {

using namespace vexo::fw;

// Filled in by the app during the run and judged by main afterwards. The defaults describe a
// failed run: if the sixth frame is never rendered, read stays false, and if no second close
// request arrives, frames_after_refusal stays at -1.
struct Outcome {
  bool read = false;
  bool background_ok = false;
  int text_pixels = 0;
  int width = 0, height = 0;
  int frames_after_refusal = -1;
};

class SmokeApp final : public App {
 public:
  explicit SmokeApp(Outcome& out) : out_(out) {}
  void update(FrameworkContext& ctx) override {
    apply_theme_if_changed(ctx, Settings{});
    ImGui::GetForegroundDrawList()->AddText(font(FontId{40, Family::Proportional}), 40, {40, 300},
                                            to_im_u32(current_palette().text), "VexoViewer — Été");
    ++frames_;
    // Asked again on every frame from the seventh on. The first request is refused, so a single
    // one would leave the window open forever.
    if (frames_ > 6) ctx.request_close();
    ctx.request_repaint();  // keep drawing: an idle window would sleep until input
  }
  bool close_allowed(FrameworkContext&) override {
    // The first call records the frame count and refuses. A later call stores how many updates ran
    // in between, so refused at 7 and asked again at 8 gives 1.
    if (!refused_at_) {
      refused_at_ = frames_;
      return false;
    }
    out_.frames_after_refusal = frames_ - *refused_at_;
    return true;
  }
  void after_render(FrameworkContext&) override {
    // Read once, on the last frame before update starts asking to close.
    if (frames_ != 6) return;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    out_.width = vp[2];
    out_.height = vp[3];
    std::vector<unsigned char> px(static_cast<std::size_t>(vp[2]) * vp[3] * 4);
    glReadPixels(0, 0, vp[2], vp[3], GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    out_.read = true;
    const Color bg = current_palette().panel_fill;
    const auto at = [&](int x, int y_top) {
      // OpenGL returns the bottom row first, so y is flipped: in an 800-high viewport, y_top 300
      // is row 499.
      return &px[(static_cast<std::size_t>(vp[3] - 1 - y_top) * vp[2] + x) * 4];
    };
    // Three pixels in from the bottom right corner, well away from the text drawn at (40, 300).
    const unsigned char* corner = at(vp[2] - 3, vp[3] - 3);
    out_.background_ok = corner[0] == bg.r && corner[1] == bg.g && corner[2] == bg.b;
    for (int y = 300; y < 350 && y < vp[3]; ++y) {
      for (int x = 40; x < 600 && x < vp[2]; ++x) {
        const unsigned char* p = at(x, y);
        // Counts as text only if all three channels are dark, which relies on a light background.
        if (p[0] < 80 && p[1] < 80 && p[2] < 80) ++out_.text_pixels;
      }
    }
  }

 private:
  // Owned by main, and must outlive the app because main reads it after launch_app returns.
  Outcome& out_;
  int frames_ = 0;
  std::optional<int> refused_at_;
};

}  // namespace

int main() {
  Outcome out;
  LaunchOptions options;
  options.app_name = "VexoViewer";
  options.version = "0283";
  for (std::size_t i = 0; i < assets::images_count; ++i) {
    // Each pass overwrites the icon, so the last image is the one used.
    options.icon = std::span<const unsigned char>(assets::images[i].data, assets::images[i].size);
  }
  const auto result = launch_app(options, Settings{}, vexo::Lang::Fr, std::nullopt,
                                 [&](CreationContext& c) -> std::unique_ptr<App> {
                                   install_framework(c.fw, c.settings);
                                   return std::make_unique<SmokeApp>(out);
                                 });
  if (!result) {
    std::printf("window failed: %s\n", result.error().c_str());
    return 1;
  }
  std::printf("framebuffer %dx%d, background %s, %d text pixels, %d frames after a refused close\n",
              out.width, out.height, out.background_ok ? "ok" : "wrong", out.text_pixels,
              out.frames_after_refusal);
  // No size is set above, so 1200 by 800 has to come from the defaults.
  const bool ok = out.read && out.background_ok && out.text_pixels > 200 && out.width == 1200 &&
                  out.height == 800 && out.frames_after_refusal >= 1;
  std::printf("%s\n", ok ? "1 passed, 0 failed" : "0 passed, 1 failed");
  return ok ? 0 : 1;
}
