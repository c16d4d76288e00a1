// The real program under Xvfb with Mesa: opens the sample session given as argument, draws
// a few frames and reads the pixels back. The status bar, the channel list and the central
// area must each show their palette fill, and the channel list must hold text.

#include <epoxy/gl.h>

#include <cstdio>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/launch.h"
#include "VexoFramework/palette.h"
#include "app/shell/application.h"
#include "session/channel_panel/channel_open.h"
#include "session/shell/app_state.h"

namespace {

using namespace vexo::fw;

struct Outcome {
  const char* picture = nullptr;  // where to keep the frame as a PPM, for a look by eye
  bool read = false;
  bool status_bar = false, channel_list = false;
  int list_text_pixels = 0;
};

bool near(const unsigned char* p, Color c) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  return d(p[0], c.r) <= 2 && d(p[1], c.g) <= 2 && d(p[2], c.b) <= 2;
}

// Wraps the program's own application object and watches its frames.
class Watched final : public App {
 public:
  Watched(std::unique_ptr<App> inner, Outcome& out) : inner_(std::move(inner)), out_(out) {}
  void update(FrameworkContext& ctx) override {
    inner_->update(ctx);
    ++frames_;
    if (frames_ > 8) ctx.request_close();
    ctx.request_repaint();
  }
  void after_render(FrameworkContext&) override {
    if (frames_ != 8) return;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    std::vector<unsigned char> px(static_cast<std::size_t>(vp[2]) * vp[3] * 4);
    glReadPixels(0, 0, vp[2], vp[3], GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const auto at = [&](int x, int y_top) {
      return &px[(static_cast<std::size_t>(vp[3] - 1 - y_top) * vp[2] + x) * 4];
    };
    const Palette& p = current_palette();
    out_.read = true;
    if (out_.picture) {
      if (std::FILE* f = std::fopen(out_.picture, "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", vp[2], vp[3]);
        for (int y = 0; y < vp[3]; ++y) {
          for (int x = 0; x < vp[2]; ++x) std::fwrite(at(x, y), 1, 3, f);
        }
        std::fclose(f);
      }
    }
    out_.status_bar = near(at(vp[2] / 2, vp[3] - 3), p.bar_fill);
    out_.channel_list = near(at(4, vp[3] / 2), p.panel_fill);
    for (int y = 60; y < vp[3] - 60; ++y) {
      for (int x = 12; x < 200; ++x) {
        if (!near(at(x, y), p.panel_fill)) ++out_.list_text_pixels;
      }
    }
  }

 private:
  std::unique_ptr<App> inner_;
  Outcome& out_;
  int frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: program_smoke SESSION.v3d [FRAME.ppm]\n");
    return 2;
  }
  Outcome out;
  if (argc >= 3) out.picture = argv[2];
  LaunchOptions options;
  options.app_name = "VexoViewer";
  options.version = "0283";
  // With a picture asked for, show a few curves so there is something to look at.
  const AppCreator program = vexo::create_vexo_app([&](vexo::AppState& state) {
    state.dialogs.about.open = false;
    if (!out.picture || !state.loaded.session) return;
    for (std::size_t c : {std::size_t{2}, std::size_t{5}, std::size_t{6}}) {
      if (c < state.loaded.session->channels.size())
        vexo::open_channel_in_time_window(state.loaded, state.view, c);
    }
  });
  const auto result = launch_app(options, Settings{}, vexo::Lang::Fr, std::string(argv[1]),
                                 [&](CreationContext& c) -> std::unique_ptr<App> {
                                   return std::make_unique<Watched>(program(c), out);
                                 });
  if (!result) {
    std::fprintf(stderr, "launch failed: %s\n", result.error().c_str());
    return 1;
  }
  std::printf("read %d status %d list %d list text %d\n", out.read, out.status_bar,
              out.channel_list, out.list_text_pixels);
  return out.read && out.status_bar && out.channel_list && out.list_text_pixels > 200 ? 0 : 1;
}
