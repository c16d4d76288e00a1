// The real program under Xvfb with Mesa, an XYZ window on the sample session: longitude,
// latitude and speed, the window maximised. After a few frames the pixels of the window's
// view are read back: the box edges must show in the axis colour and the points in colours
// apart from the plot's fill, its text and its axis.

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/launch.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/platform/file_dialogs.h"
#include "VexoFramework/theme.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "plot_view/common/plot_host.h"
#include "session/menus/window_builders.h"
#include "session/shell/app_state.h"

namespace {

using namespace vexo::fw;

struct XyzSmokeOutcome {
  bool read = false;
  bool window_found = false;
  int view_pixels = 0;
  int box_pixels = 0;       // near the axis colour
  int coloured_pixels = 0;  // saturated, none of the fill, text or axis colours
  int changed_pixels = 0;   // anything but the fill
};

int xyz_smoke_distance(const unsigned char* p, Color c) {
  return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b);
}

ImGuiWindow* xyz_smoke_window() {
  for (ImGuiWindow* w : GImGui->Windows) {
    const std::string_view name(w->Name);
    if (w->Active && name.find("###plot_window") != std::string_view::npos &&
        name.find("XYZ") != std::string_view::npos)
      return w;
  }
  return nullptr;
}

// Once the session is in, an XYZ window on the GPS pair and the speed, floating and maximised.
bool xyz_smoke_open_window(vexo::AppState& state) {
  if (!state.loaded.session) return false;
  state.view.arrangement = vexo::WindowArrangement::Floating;
  vexo::open_xyz_window(state.loaded, state.view);
  if (state.view.windows.empty()) return false;
  vexo::PlotWindow& w = state.view.windows.back();
  for (const char* name : {"gps_lng", "gps_lat", "gps_speed_kmh"}) {
    if (const auto c = vexo::find_channel(*state.loaded.session, name))
      vexo::add_dropped_channel(w, *state.loaded.session, *c);
  }
  w.maximize_request = true;
  return w.xy_x_curves.size() == 1 && w.curves.size() == 2;
}

// The program's own frame over a state the test can reach, as the application object runs it.
class XyzSmokeWatched final : public App {
 public:
  XyzSmokeWatched(vexo::AppState state, XyzSmokeOutcome& out, bool& opened)
      : state_(std::move(state)), out_(out), opened_(opened) {}
  void update(FrameworkContext&) override {
    vexo::app_update(state_);
    FrameworkContext& ctx = vexo::fw::context();
    ++frames_;
    if (!made_ && state_.loaded.session) {
      made_ = true;
      opened_ = xyz_smoke_open_window(state_);
      frames_ = 0;
    }
    // A session that never arrives ends the run too.
    if ((made_ && frames_ > 10) || frames_ > 600) ctx.request_close();
    ctx.request_repaint();
  }
  void after_render(FrameworkContext&) override {
    if (!made_ || frames_ != 10) return;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    std::vector<unsigned char> px(static_cast<std::size_t>(vp[2]) * vp[3] * 4);
    glReadPixels(0, 0, vp[2], vp[3], GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const auto at = [&](int x, int y_top) {
      return &px[(static_cast<std::size_t>(vp[3] - 1 - y_top) * vp[2] + x) * 4];
    };
    out_.read = true;
    const ImGuiWindow* w = xyz_smoke_window();
    if (!w) return;
    out_.window_found = true;
    const Palette& pal = current_palette();
    // Below the window's header row, inside its frame.
    const int x0 = static_cast<int>(w->InnerRect.Min.x) + 4;
    const int x1 = static_cast<int>(w->InnerRect.Max.x) - 4;
    const int y0 = static_cast<int>(w->InnerRect.Min.y) + 48;
    const int y1 = static_cast<int>(w->InnerRect.Max.y) - 4;
    for (int y = std::max(y0, 0); y < std::min(y1, static_cast<int>(vp[3])); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, static_cast<int>(vp[2])); ++x) {
        const unsigned char* p = at(x, y);
        ++out_.view_pixels;
        if (xyz_smoke_distance(p, pal.plot_fill) > 12) ++out_.changed_pixels;
        if (xyz_smoke_distance(p, pal.grid_major) <= 12) ++out_.box_pixels;
        const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
        if (hi - lo > 30 && xyz_smoke_distance(p, pal.plot_fill) > 40 &&
            xyz_smoke_distance(p, pal.plot_text) > 40 && xyz_smoke_distance(p, pal.grid_major) > 40)
          ++out_.coloured_pixels;
      }
    }
  }

 private:
  vexo::AppState state_;
  XyzSmokeOutcome& out_;
  bool& opened_;
  bool made_ = false;
  int frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xyz_smoke SESSION.v3d\n");
    return 2;
  }
  XyzSmokeOutcome out;
  LaunchOptions options;
  options.app_name = "VexoViewer";
  options.version = "0283";
  bool opened = false;
  const auto result = launch_app(options, Settings{}, vexo::Lang::Fr, std::string(argv[1]),
                                 [&](CreationContext& c) -> std::unique_ptr<App> {
                                   install_framework(c.fw, c.settings);
                                   vexo::AppState state =
                                       vexo::new_app_state(c.startup_file, make_gtk_file_dialogs());
                                   state.dialogs.about.open = false;
                                   return std::make_unique<XyzSmokeWatched>(std::move(state), out,
                                                                            opened);
                                 });
  if (!result) {
    std::fprintf(stderr, "launch failed: %s\n", result.error().c_str());
    return 1;
  }
  std::printf("opened %d read %d window %d view %d changed %d box %d coloured %d\n", opened,
              out.read, out.window_found, out.view_pixels, out.changed_pixels, out.box_pixels,
              out.coloured_pixels);
  return opened && out.read && out.window_found && out.box_pixels > 200 &&
                 out.coloured_pixels > 500 && out.changed_pixels > 2000
             ? 0
             : 1;
}
