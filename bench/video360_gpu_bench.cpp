// Frame times of the GPU 360 view: one 1280 × 720 view from two 4096 × 1344 cube tracks,
// drawn into an offscreen target and waited for (glFinish), and the once-per-frame upload.
// Needs a display (run it under xvfb-run; LIBGL_ALWAYS_SOFTWARE=1 measures llvmpipe).
// epoxy stands in for the system's GL header, so it comes before GLFW's.
#include <epoxy/gl.h>

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "VexoFramework/gl/offscreen_target.h"
#include "kelo-video/eac_layout.h"
#include "video360_gpu/video360_gpu.h"

namespace {

using namespace vexo;

constexpr std::uint32_t kTrackWidth = 4096, kTrackHeight = 1344;

bool make_context() {
  static const bool ok = [] {
    if (!glfwInit()) return false;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* w = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
    if (w) glfwMakeContextCurrent(w);
    return w != nullptr;
  }();
  return ok;
}

std::vector<kelo::video::Nv12Frame> textured_tracks() {
  std::vector<kelo::video::Nv12Frame> frames;
  for (std::uint32_t track = 0; track < 2; ++track) {
    kelo::video::Nv12Frame f;
    f.width = kTrackWidth;
    f.height = kTrackHeight;
    f.data = kelo::video::FrameBytes(kelo::video::nv12_frame_bytes(kTrackWidth, kTrackHeight));
    for (std::size_t i = 0; i < f.data.size(); ++i) {
      f.data[i] = static_cast<std::uint8_t>((i * 2654435761u + track * 97) >> 13);
    }
    frames.push_back(std::move(f));
  }
  return frames;
}

struct Scene {
  std::shared_ptr<Video360Gpu> gpu;
  std::vector<kelo::video::Nv12Frame> frames = textured_tracks();
  kelo::proj::EacLayout layout =
      kelo::video::eac_layout_for(kTrackWidth, kTrackHeight, 64, 1472).value();
};

void BM_GpuView1280x720(benchmark::State& state) {
  if (!make_context()) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  Scene scene;
  scene.gpu = *create_360_pipeline(fw::RenderHandles{});
  auto target = fw::gl::OffscreenTarget::create(1280, 720, false);
  upload_nv12_textures(scene.gpu->state, scene.frames, 0.0);
  store_view_block(scene.gpu->state, view_block_from_layout(scene.layout));
  Paint360 paint;
  paint.gpu = scene.gpu;
  paint.fov = 100;
  paint.aspect = 720.0f / 1280.0f;
  target->bind();
  for (auto _ : state) {
    paint.yaw += 1.0f;  // a turning view: nothing can be reused between frames
    prepare_360_paint(paint);
    paint_360_view(paint);
    glFinish();
  }
  target->unbind();
}
BENCHMARK(BM_GpuView1280x720)->Unit(benchmark::kMillisecond);

void BM_GpuUpload4096x1344x2(benchmark::State& state) {
  if (!make_context()) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  Scene scene;
  scene.gpu = *create_360_pipeline(fw::RenderHandles{});
  double t = 0;
  for (auto _ : state) {
    upload_nv12_textures(scene.gpu->state, scene.frames, t += 1.0);
    glFinish();
  }
}
BENCHMARK(BM_GpuUpload4096x1344x2)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
