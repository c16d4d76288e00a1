#pragma once
// A headless ImGui for UI tests: a framework context with no renderer (the font atlas is
// built on the CPU, textures are numbered handles), a fixed display, input injected through
// the keyboard layer's own path (ImGui's key state), frames run and their draw commands
// recorded for inspection.
//
//   HeadlessUi ui;                    // Paper theme, 1280 × 800
//   ui.press(Key::K, kCtrl);          // held during the next frame only
//   ui.frame([&] { ... widgets ... });
//   ui.draws(), ui.window_rect("vexo_command_palette"), ui.fw().keyboard

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/textures.h"
#include "VexoFramework/theme.h"

namespace vexo::fw::testing {

struct DrawnCommand {
  ImTextureID texture = nullptr;
  ImVec4 clip{0, 0, 0, 0};
  std::vector<ImDrawVert> vertices;  // three per triangle, in draw order
};

class HeadlessUi {
 public:
  explicit HeadlessUi(Settings settings = {}, ImVec2 display = {1280, 800});
  ~HeadlessUi();
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // Applied with apply_theme_if_changed at the start of every frame, as the shell does.
  Settings settings;

  FrameworkContext& fw() { return *fw_; }
  const HeadlessTextures& textures() const { return *textures_; }

  // One frame: fonts prepared, NewFrame, keys read, theme step, the body, Render.
  void frame(const std::function<void()>& body);
  void frames(int count, const std::function<void()>& body);

  // Input for the next frame. A key is held for that frame and released after it.
  void press(Key key, std::uint8_t mods = kNoMods);
  void type(std::string_view utf8);
  void mouse_move(ImVec2 pos);
  // A mouse button (0 left, 1 right, 2 middle) goes down or up before the next frame and
  // stays so until changed.
  void mouse_down(int button);
  void mouse_up(int button);
  // Wheel notches for the next frame only (positive: away from the user).
  void wheel(float notches);
  // Three frames: the pointer moves there, the button goes down, then up.
  void click(ImVec2 pos, const std::function<void()>& body);

  // What happens to a frame's draw data after Render. Tests record every command's
  // triangles for inspection; benchmarks only copy the vertex and index buffers into
  // buffers kept from frame to frame, which is what a renderer's upload costs on the CPU.
  enum class Output { Record, Upload };
  void set_output(Output output) { output_ = output; }

  // The commands of the last frame (empty in Upload mode).
  const std::vector<DrawnCommand>& draws() const { return draws_; }
  // Vertices and indices the last frame handed over (both modes).
  std::size_t uploaded_vertices() const { return uploaded_vertices_; }
  // Vertices of a colour (exact RGBA) inside a rectangle (the whole display when empty).
  std::size_t count_vertices(ImU32 color, ImRect within = {}) const;
  std::size_t count_vertices_with_texture(ImTextureID texture) const;
  // Outer rectangle of a window by its name; empty when the last frame did not draw it.
  ImRect window_rect(const char* name) const;
  // The first child window whose name contains the text (ImGui names children
  // "Parent/child_ID").
  ImRect child_rect(std::string_view part) const;

 private:
  HeadlessTextures* textures_ = nullptr;  // owned by the context
  std::unique_ptr<FrameworkContext> fw_;
  std::vector<int> pressed_keys_;
  std::uint8_t pressed_mods_ = 0;
  std::u32string typed_;
  std::vector<DrawnCommand> draws_;
  Output output_ = Output::Record;
  std::vector<ImDrawVert> upload_vertices_;
  std::vector<ImDrawIdx> upload_indices_;
  std::size_t uploaded_vertices_ = 0;

  void record(const ImDrawData& data);
  void upload(const ImDrawData& data);
};

}  // namespace vexo::fw::testing
