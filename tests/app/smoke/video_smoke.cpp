// The real program under Xvfb with Mesa, the generated clip whose pictures carry their frame
// number attached to the sample session and shown alone in its tile (the F5 layout), the
// cursor held still. Once the picture shown is the frame for the cursor, the pixels of the
// picture are read back: the number burnt into it must be round(video time × fps).

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/launch.h"
#include "VexoFramework/platform/file_dialogs.h"
#include "VexoFramework/theme.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "session/shell/app_state.h"

namespace {

using namespace vexo::fw;

// The clip: 320 × 240 at 30 frames per second, bit i of the number in the 16 × 16 block at
// x = 16 i along the top rows.
constexpr double kClipFps = 30.0;
constexpr float kClipWidth = 320.0f, kClipHeight = 240.0f;
constexpr int kBits = 16;
// The cursor stands this far into the session, and the video starts this much later, so
// that the time shown falls inside a frame rather than on its border.
constexpr double kCursorIntoSession = 2.0;
constexpr double kVideoTime = 1.51;

struct VideoSmokeOutcome {
  bool attached = false;
  bool shown = false;  // the view's picture is the frame for the cursor
  bool read = false;
  bool picture_found = false;
  int number = -1;
};

// The largest textured rectangle drawn that is not text: the picture.
std::optional<ImRect> video_smoke_picture() {
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return std::nullopt;
  const ImTextureID font = ImGui::GetIO().Fonts->TexID;
  std::optional<ImRect> best;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.TextureId == font || !cmd.TextureId) continue;
      ImRect r(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        r.Add(list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + i]].pos);
      }
      if (cmd.ElemCount > 0 && (!best || r.GetArea() > best->GetArea())) best = r;
    }
  }
  return best;
}

class VideoSmokeWatched final : public App {
 public:
  VideoSmokeWatched(vexo::AppState state, std::string clip, VideoSmokeOutcome& out)
      : state_(std::move(state)), clip_(std::move(clip)), out_(out) {}

  void update(FrameworkContext&) override {
    FrameworkContext& ctx = vexo::fw::context();
    if (!out_.attached && state_.loaded.session && !state_.loaded.session->time.empty()) {
      out_.attached = true;
      const double t0 = state_.loaded.session->time.front();
      state_.view.arrangement = vexo::WindowArrangement::Tiles;
      state_.view.layout_preset = vexo::LayoutPreset::Video;
      cursor_ = t0 + kCursorIntoSession;
      // No clock on the video: video time = session time + offset.
      state_.media.video = vexo::new_video_window(
          vexo::VideoSource{clip_, std::nullopt, kVideoTime - cursor_, false});
      frames_ = 0;
    }
    if (out_.attached) state_.loaded.cursor_time = cursor_;
    vexo::app_update(state_);
    ++frames_;
    if (out_.attached && !out_.shown && state_.media.video) {
      const auto& views = state_.media.video->views;
      const double want = std::floor(kVideoTime * kClipFps) / kClipFps;
      if (!views.empty() && views[0].texture &&
          std::abs(views[0].texture->frame_time_s - want) < 0.5 / kClipFps) {
        out_.shown = true;
        shown_at_ = frames_;
      }
    }
    // A session, an opening or a picture that never comes ends the run too.
    if (out_.read || frames_ > 900) ctx.request_close();
    ctx.request_repaint();
  }

  void after_render(FrameworkContext&) override {
    // A frame after the picture arrived, so that it is drawn whole.
    if (!out_.shown || out_.read || frames_ < shown_at_ + 2) return;
    out_.read = true;
    const auto picture = video_smoke_picture();
    if (!picture || picture->GetWidth() < 32) return;
    out_.picture_found = true;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    std::vector<unsigned char> px(static_cast<std::size_t>(vp[2]) * vp[3] * 4);
    glReadPixels(0, 0, vp[2], vp[3], GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const float sx = picture->GetWidth() / kClipWidth, sy = picture->GetHeight() / kClipHeight;
    int number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
      const int x = static_cast<int>(picture->Min.x + (16.0f * bit + 8.0f) * sx);
      const int y_top = static_cast<int>(picture->Min.y + 8.0f * sy);
      if (x < 0 || x >= vp[2] || y_top < 0 || y_top >= vp[3]) return;
      const unsigned char* p = &px[(static_cast<std::size_t>(vp[3] - 1 - y_top) * vp[2] + x) * 4];
      if (p[0] + p[1] + p[2] > 3 * 128) number |= 1 << bit;
    }
    out_.number = number;
  }

 private:
  vexo::AppState state_;
  std::string clip_;
  VideoSmokeOutcome& out_;
  double cursor_ = 0.0;
  int frames_ = 0;
  int shown_at_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: video_smoke SESSION.v3d CLIP.mp4\n");
    return 2;
  }
  VideoSmokeOutcome out;
  LaunchOptions options;
  options.app_name = "VexoViewer";
  options.version = "0283";
  const std::string clip = argv[2];
  const auto result = launch_app(
      options, Settings{}, vexo::Lang::Fr, std::string(argv[1]),
      [&](CreationContext& c) -> std::unique_ptr<App> {
        install_framework(c.fw, c.settings);
        vexo::AppState state = vexo::new_app_state(c.startup_file, make_gtk_file_dialogs());
        state.dialogs.about.open = false;
        return std::make_unique<VideoSmokeWatched>(std::move(state), clip, out);
      });
  if (!result) {
    std::fprintf(stderr, "launch failed: %s\n", result.error().c_str());
    return 1;
  }
  const int expected = static_cast<int>(std::lround(kVideoTime * kClipFps));
  std::printf("attached %d shown %d read %d picture %d number %d expected %d\n", out.attached,
              out.shown, out.read, out.picture_found, out.number, expected);
  return out.picture_found && out.number == expected ? 0 : 1;
}
