// The real program under Xvfb with Mesa, the generated 360 recording read as the camera
// import reads it (so it must come out spherical), attached to the sample session and shown
// alone in its tile, the cursor held still. Once the GPU draws the view, its rectangle is
// read back from the window's framebuffer and compared with the processor's rendering of
// the same frame and angles; then the view is turned and the comparison made again, the
// picture having to change with it.

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/launch.h"
#include "VexoFramework/platform/file_dialogs.h"
#include "VexoFramework/theme.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "data/video_telemetry.h"
#include "session/shell/app_state.h"
#include "video_view/view_360.h"

namespace {

using namespace vexo::fw;

constexpr double kCursorIntoSession = 2.0;
constexpr double kVideoTime = 1.0;
constexpr float kTurnDeg = 90.0f;
constexpr double kSameViewDb = 30.0;   // GPU against processor, the display not sRGB
constexpr double kOtherViewDb = 20.0;  // the turned picture must fall well below
constexpr int kSettleFrames = 3;
constexpr int kGiveUpFrames = 600;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // rows top to bottom
};

struct Video360SmokeOutcome {
  std::string failure;
  bool spherical = false;
  bool gpu_seen = false;
  double straight_db = 0.0;  // GPU against processor, first direction
  double turned_db = 0.0;    // the same after the turn
  double across_db = 0.0;    // GPU before against GPU after the turn
  bool done = false;
};

// The GPU view's rectangle: the clip rectangle of the queued paint callback.
std::optional<ImRect> painted_view_rect() {
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return std::nullopt;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    for (const ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer) {
      if (cmd.UserCallback && cmd.UserCallback != ImDrawCallback_ResetRenderState)
        return ImRect(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w);
    }
  }
  return std::nullopt;
}

Picture read_back(const ImRect& r) {
  const ImDrawData* data = ImGui::GetDrawData();
  const float fb_height = data->DisplaySize.y * data->FramebufferScale.y;
  const int x0 =
      static_cast<int>(std::lround((r.Min.x - data->DisplayPos.x) * data->FramebufferScale.x));
  const int y0 =
      static_cast<int>(std::lround((r.Min.y - data->DisplayPos.y) * data->FramebufferScale.y));
  Picture p;
  p.width = static_cast<int>(std::lround(r.GetWidth() * data->FramebufferScale.x));
  p.height = static_cast<int>(std::lround(r.GetHeight() * data->FramebufferScale.y));
  std::vector<unsigned char> rgba(static_cast<std::size_t>(p.width) * p.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x0, static_cast<GLint>(fb_height) - y0 - p.height, p.width, p.height, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
  for (int y = 0; y < p.height; ++y) {
    const unsigned char* from = &rgba[static_cast<std::size_t>(p.height - 1 - y) * p.width * 4];
    for (int x = 0; x < p.width; ++x) {
      for (int c = 0; c < 3; ++c)
        p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3 + c] = from[x * 4 + c];
    }
  }
  return p;
}

Picture from_image(const vexo::RgbaImage& image) {
  Picture p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(p.width) * p.height; ++i) {
    for (int c = 0; c < 3; ++c) p.rgb[i * 3 + c] = image.pixels[i * 4 + c];
  }
  return p;
}

// PSNR of `a` against `b` at a's pixels, b sampled at the same place of the view: the
// processor caps its output size, so the two may differ in size but not in shape.
double psnr(const Picture& a, const Picture& b) {
  double sum = 0.0;
  for (int y = 0; y < a.height; ++y) {
    const int by = std::min(b.height - 1, static_cast<int>((y + 0.5) * b.height / a.height));
    for (int x = 0; x < a.width; ++x) {
      const int bx = std::min(b.width - 1, static_cast<int>((x + 0.5) * b.width / a.width));
      for (int c = 0; c < 3; ++c) {
        const double d = double(a.rgb[(static_cast<std::size_t>(y) * a.width + x) * 3 + c]) -
                         double(b.rgb[(static_cast<std::size_t>(by) * b.width + bx) * 3 + c]);
        sum += d * d;
      }
    }
  }
  const double mse = sum / (3.0 * a.width * a.height);
  return mse > 0.0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

class Video360SmokeWatched final : public App {
 public:
  Video360SmokeWatched(vexo::AppState state, std::string video, Video360SmokeOutcome& out)
      : state_(std::move(state)), video_(std::move(video)), out_(out) {}

  void update(FrameworkContext&) override {
    FrameworkContext& ctx = vexo::fw::context();
    if (!attached_ && state_.loaded.session && !state_.loaded.session->time.empty()) attach();
    if (attached_) state_.loaded.cursor_time = cursor_;
    vexo::app_update(state_);
    ++frames_;
    if (attached_ && state_.media.video) watch(*state_.media.video);
    if (out_.done || !out_.failure.empty() || frames_ > kGiveUpFrames) ctx.request_close();
    ctx.request_repaint();
  }

  void after_render(FrameworkContext&) override {
    if (!state_.media.video || stage_ == Stage::Waiting || frames_ < ready_at_ + kSettleFrames)
      return;
    vexo::VideoWindow& window = *state_.media.video;
    const std::optional<ImRect> rect = painted_view_rect();
    if (!rect || rect->GetWidth() < 64 || rect->GetHeight() < 64) {
      out_.failure = "no painted view rectangle";
      return;
    }
    const Picture gpu = read_back(*rect);
    const vexo::VideoView& view = window.views.front();
    const std::optional<vexo::RgbaImage> cpu =
        vexo::render_view_picture(window, *window.player, vexo::SeamOffsets{}, view,
                                  vexo::PixelSize{static_cast<std::uint32_t>(gpu.width),
                                                  static_cast<std::uint32_t>(gpu.height)});
    if (!cpu) {
      out_.failure = "no processor picture";
      return;
    }
    const double db = psnr(gpu, from_image(*cpu));
    if (stage_ == Stage::Straight) {
      out_.straight_db = db;
      straight_ = gpu;
      window.views.front().yaw = std::fmod(view.yaw + kTurnDeg, 360.0f);
      stage_ = Stage::Turned;
      ready_at_ = frames_;
    } else {
      out_.turned_db = db;
      out_.across_db = psnr(gpu, straight_);
      out_.done = true;
    }
  }

 private:
  enum class Stage { Waiting, Straight, Turned };

  void attach() {
    attached_ = true;
    auto imported = vexo::import_video_telemetry(video_);
    if (!imported || !imported->video) {
      out_.failure = imported ? "no video in the import" : imported.error();
      return;
    }
    const double t0 = state_.loaded.session->time.front();
    state_.view.arrangement = vexo::WindowArrangement::Tiles;
    state_.view.layout_preset = vexo::LayoutPreset::Video;
    cursor_ = t0 + kCursorIntoSession;
    vexo::VideoSource source = *imported->video;
    out_.spherical = source.spherical;
    source.epoch_utc.reset();
    source.offset_s = kVideoTime - cursor_;
    state_.media.video = vexo::new_video_window(source);
  }

  // Ready once the GPU drew the view of a frame, paused on the cursor.
  void watch(const vexo::VideoWindow& window) {
    if (stage_ != Stage::Waiting) return;
    if (window.gpu_view && window.player && window.player->current && window.views.size() == 1) {
      out_.gpu_seen = true;
      stage_ = Stage::Straight;
      ready_at_ = frames_;
    }
  }

  vexo::AppState state_;
  std::string video_;
  Video360SmokeOutcome& out_;
  Picture straight_;
  Stage stage_ = Stage::Waiting;
  bool attached_ = false;
  double cursor_ = 0.0;
  int frames_ = 0;
  int ready_at_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: video360_smoke SESSION.v3d VIDEO.360\n");
    return 2;
  }
  // The window writes its view directions beside the video: a private copy keeps the
  // fixture clean and the start free of an earlier run's views.
  const std::filesystem::path home = std::filesystem::path(argv[1]).parent_path();
  const std::filesystem::path video = home / std::filesystem::path(argv[2]).filename();
  std::error_code copy_error;
  std::filesystem::copy_file(argv[2], video, std::filesystem::copy_options::overwrite_existing,
                             copy_error);
  if (copy_error) {
    std::fprintf(stderr, "cannot copy %s: %s\n", argv[2], copy_error.message().c_str());
    return 1;
  }
  Video360SmokeOutcome out;
  LaunchOptions options;
  options.app_name = "VexoViewer";
  options.version = "0283";
  const auto result = launch_app(
      options, Settings{}, vexo::Lang::Fr, std::string(argv[1]),
      [&](CreationContext& c) -> std::unique_ptr<App> {
        install_framework(c.fw, c.settings);
        vexo::AppState state = vexo::new_app_state(c.startup_file, make_gtk_file_dialogs());
        state.dialogs.about.open = false;
        return std::make_unique<Video360SmokeWatched>(std::move(state), video.string(), out);
      });
  if (!result) {
    std::fprintf(stderr, "launch failed: %s\n", result.error().c_str());
    return 1;
  }
  std::printf("spherical %d gpu %d straight %.1f dB turned %.1f dB across %.1f dB %s\n",
              out.spherical, out.gpu_seen, out.straight_db, out.turned_db, out.across_db,
              out.failure.c_str());
  const bool ok = out.failure.empty() && out.spherical && out.done &&
                  out.straight_db >= kSameViewDb && out.turned_db >= kSameViewDb &&
                  out.across_db < kOtherViewDb;
  return ok ? 0 : 1;
}
