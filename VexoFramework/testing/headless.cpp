/*
 * Runs the framework without a window or GPU and keeps what each frame drew. Input calls change
 * ImGui's IO or queue keys and text; the next call to frame feeds the queue in, runs the body
 * between NewFrame and Render, and takes the draw data. In recording mode that data becomes a list
 * of triangles for the queries, otherwise it is copied into buffers as a renderer would. Queries
 * therefore describe the last frame only.
 */
#include "VexoFramework/testing/headless.h"

#include <algorithm>

#include "base/unicode.h"

namespace vexo::fw::testing {

HeadlessUi::HeadlessUi(Settings s, ImVec2 display) : settings(s) {
  auto tex = std::make_unique<HeadlessTextures>();
  // Kept before ownership moves into the context; this pointer owns nothing.
  textures_ = tex.get();
  fw_ = std::make_unique<FrameworkContext>(std::move(tex));
  // ImGui's IO belongs to the current context, so this must come before GetIO.
  fw_->make_current();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = display;
  io.DeltaTime = 1.0f / 60.0f;
  // ImGui's value for no mouse, so nothing is hovered until a test moves it.
  io.MousePos = {-FLT_MAX, -FLT_MAX};
  install_framework(*fw_, settings);
  // One cache for the whole test process: every headless frame wants the same few fonts,
  // and baking them again for each test was most of the time of the short ones.
  static const auto atlases = std::make_shared<FontAtlasCache>();
  if (fw_->fonts) fw_->fonts->share_atlases(atlases);
}

HeadlessUi::~HeadlessUi() {
  // Destroys the context while the other members still exist.
  fw_.reset();
}

void HeadlessUi::frame(const std::function<void()>& body) {
  fw_->make_current();
  ImGuiIO& io = ImGui::GetIO();
  fw_->prepare_frame();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Must precede NewFrame, which needs a built atlas.
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);  // builds the atlas on the CPU
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(0xF0)));

  // Queued input goes in before NewFrame, which is where ImGui turns it into this frame's presses.
  for (int k : pressed_keys_) io.KeysDown[k] = true;
  io.KeyCtrl = pressed_mods_ & kCtrl;
  io.KeyShift = pressed_mods_ & kShift;
  io.KeyAlt = pressed_mods_ & kAlt;
  io.KeySuper = pressed_mods_ & kSuper;
  for (char32_t c : typed_) io.AddInputCharacter(static_cast<unsigned>(c));
  typed_.clear();

  ImGui::NewFrame();
  fw_->begin_frame();
  apply_theme_if_changed(*fw_, settings);
  if (body) body();
  ImGui::Render();

  // Cleared in both modes, so without recording the draw queries find nothing.
  draws_.clear();
  uploaded_vertices_ = 0;
  if (const ImDrawData* data = ImGui::GetDrawData()) {
    if (output_ == Output::Record) {
      record(*data);
    } else {
      upload(*data);
    }
  }

  // Released between frames: marked up at once, so the same key pressed in the next frame
  // reads as a new press.
  for (int k : pressed_keys_) {
    io.KeysDown[k] = false;
    // ImGui sees a new press when the duration starts from a negative value; left at 0 it would
    // grow by the frame time and the key would read as held.
    io.KeysDownDuration[k] = -1.0f;
  }
  pressed_keys_.clear();
  pressed_mods_ = 0;
  io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
}

void HeadlessUi::record(const ImDrawData& data) {
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList* list = data.CmdLists[l];
    uploaded_vertices_ += static_cast<std::size_t>(list->VtxBuffer.Size);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      // Callback commands carry no triangles.
      if (cmd.UserCallback) continue;
      DrawnCommand d;
      d.texture = cmd.TextureId;
      d.clip = cmd.ClipRect;
      // Indices are resolved into one vertex per triangle corner, so a plain filled rectangle with
      // 4 vertices and 6 indices is stored as 6. The uploaded count uses the unexpanded 4.
      d.vertices.resize(cmd.ElemCount);
      const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset;
      const ImDrawVert* vtx = list->VtxBuffer.Data + cmd.VtxOffset;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) d.vertices[i] = vtx[idx[i]];
      draws_.push_back(std::move(d));
    }
  }
}

namespace {

// As a renderer's buffer objects: grown by half again past the largest frame so far, so that
// a vertex count creeping up from frame to frame does not reallocate at every new largest one.
template <class T>
void reserve_upload(std::vector<T>& buffer, std::size_t count) {
  // With room for 100, a need of 101 reserves 150, while a need of 400 reserves exactly 400.
  if (count > buffer.capacity()) buffer.reserve(std::max(count, buffer.capacity() * 3 / 2));
}

}  // namespace

void HeadlessUi::upload(const ImDrawData& data) {
  // Clearing keeps the capacity, so steady frames do not allocate.
  upload_vertices_.clear();
  upload_indices_.clear();
  reserve_upload(upload_vertices_, static_cast<std::size_t>(data.TotalVtxCount));
  reserve_upload(upload_indices_, static_cast<std::size_t>(data.TotalIdxCount));
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList* list = data.CmdLists[l];
    upload_vertices_.insert(upload_vertices_.end(), list->VtxBuffer.begin(), list->VtxBuffer.end());
    // Indices are copied unchanged and stay relative to their own draw list.
    upload_indices_.insert(upload_indices_.end(), list->IdxBuffer.begin(), list->IdxBuffer.end());
  }
  uploaded_vertices_ = upload_vertices_.size();
}

void HeadlessUi::frames(int count, const std::function<void()>& body) {
  for (int i = 0; i < count; ++i) frame(body);
}

void HeadlessUi::press(Key key, std::uint8_t mods) {
  // Takes effect in the next frame and lasts for that frame only. Several presses before it arrive
  // together, with their modifiers combined.
  pressed_keys_.push_back(static_cast<int>(key));
  pressed_mods_ |= mods;
}

void HeadlessUi::type(std::string_view utf8) {
  // decode_utf8 moves the position past each character, which is what ends the loop.
  std::size_t pos = 0;
  while (pos < utf8.size()) typed_.push_back(unicode::decode_utf8(utf8, pos));
}

void HeadlessUi::mouse_move(ImVec2 pos) {
  fw_->make_current();
  ImGui::GetIO().MousePos = pos;
}

void HeadlessUi::mouse_down(int button) {
  fw_->make_current();
  // Stays down over later frames until mouse_up, unlike keys.
  ImGui::GetIO().MouseDown[button] = true;
}

void HeadlessUi::mouse_up(int button) {
  fw_->make_current();
  ImGui::GetIO().MouseDown[button] = false;
}

void HeadlessUi::wheel(float notches) {
  fw_->make_current();
  ImGui::GetIO().MouseWheel += notches;  // ImGui clears it at the end of the frame
}

// Runs the body three times: once so the widget can see the mouse over it, once with the button
// down, and once with it released.
void HeadlessUi::click(ImVec2 pos, const std::function<void()>& body) {
  mouse_move(pos);
  frame(body);
  ImGui::GetIO().MouseDown[0] = true;
  frame(body);
  ImGui::GetIO().MouseDown[0] = false;
  frame(body);
}

std::size_t HeadlessUi::count_vertices(ImU32 color, ImRect within) const {
  // An empty rectangle means everywhere. Counts are triangle corners, so shared vertices count
  // once per use.
  const bool all = within.GetWidth() <= 0 || within.GetHeight() <= 0;
  std::size_t n = 0;
  for (const auto& d : draws_) {
    for (const auto& v : d.vertices) {
      if (v.col == color && (all || within.Contains(v.pos))) ++n;
    }
  }
  return n;
}

std::size_t HeadlessUi::count_vertices_with_texture(ImTextureID texture) const {
  std::size_t n = 0;
  for (const auto& d : draws_) {
    if (d.texture == texture) n += d.vertices.size();
  }
  return n;
}

ImRect HeadlessUi::window_rect(const char* name) const {
  fw_->make_current();
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  // A window not shown in the last frame gives an empty rectangle, which count_vertices would take
  // as everywhere.
  if (!w || !w->Active) return {};
  return w->Rect();
}

ImRect HeadlessUi::child_rect(std::string_view part) const {
  fw_->make_current();
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    // Matches any part of the name, and the first active window in ImGui's order wins, so the part
    // should be unique.
    if (w->Active && std::string_view(w->Name).find(part) != std::string_view::npos) {
      return w->Rect();
    }
  }
  return {};
}

}  // namespace vexo::fw::testing
