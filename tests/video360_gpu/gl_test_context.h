#pragma once
// A hidden GLFW window whose OpenGL 3.3 core context the GL tests draw with (Mesa's llvmpipe
// under the virtual X server), and the helpers that draw a 360 view into an offscreen target.

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "VexoFramework/gl/offscreen_target.h"
#include "kelo-video/nv12.h"
#include "video360_gpu/video360_gpu.h"

namespace vexo::gltest {

// Made once for the test program and kept current; skipped tests when there is no display.
inline GLFWwindow* gl_window() {
  static GLFWwindow* window = [] {
    if (!glfwInit()) return static_cast<GLFWwindow*>(nullptr);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* w = glfwCreateWindow(64, 64, "video360 tests", nullptr, nullptr);
    if (w) glfwMakeContextCurrent(w);
    return w;
  }();
  return window;
}

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gl_window()) GTEST_SKIP() << "no OpenGL 3.3 context";
  }
};

inline std::shared_ptr<Video360Gpu> make_gpu(bool srgb_target = false) {
  auto gpu = create_360_pipeline(fw::RenderHandles{.srgb_target = srgb_target});
  EXPECT_TRUE(gpu.ok()) << (gpu.ok() ? "" : gpu.error());
  return gpu.ok() ? *gpu : nullptr;
}

inline kelo::video::Nv12Frame nv12_frame(std::uint32_t width, std::uint32_t height,
                                         std::vector<std::uint8_t> bytes) {
  kelo::video::Nv12Frame frame;
  frame.width = width;
  frame.height = height;
  frame.data = kelo::video::FrameBytes::copy_of(bytes);
  return frame;
}

// A frame of one luma value with neutral chroma.
inline kelo::video::Nv12Frame flat_frame(std::uint32_t width, std::uint32_t height,
                                         std::uint8_t luma) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 3 / 2, 128);
  std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(width) * height, luma);
  return nv12_frame(width, height, std::move(bytes));
}

// The frames of an instant (move-only, so no initializer list).
template <class... Frames>
std::vector<kelo::video::Nv12Frame> frames_of(Frames&&... frames) {
  std::vector<kelo::video::Nv12Frame> list;
  (list.push_back(std::forward<Frames>(frames)), ...);
  return list;
}

inline std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<kelo::video::Nv12Frame> fixture_tracks() {
  const std::string dir = std::string(VEXO_FIXTURES_DIR) + "/video360/";
  std::vector<kelo::video::Nv12Frame> frames;
  frames.push_back(nv12_frame(784, 256, read_file(dir + "track0.nv12")));
  frames.push_back(nv12_frame(784, 256, read_file(dir + "track1.nv12")));
  return frames;
}

struct DrawSteps {
  bool prepare = true;
  bool paint = true;
};

// Clears the target to magenta, then runs the callback's steps into it; the read-back RGBA.
inline std::vector<std::uint8_t> draw_view(const fw::gl::OffscreenTarget& target,
                                           const Paint360& paint, DrawSteps steps = {}) {
  target.bind();
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (steps.prepare) prepare_360_paint(paint);
  if (steps.paint) paint_360_view(paint);
  std::vector<std::uint8_t> pixels = target.read_rgba();
  target.unbind();
  return pixels;
}

inline std::array<std::uint8_t, 4> pixel_at(const std::vector<std::uint8_t>& rgba,
                                            std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

}  // namespace vexo::gltest
