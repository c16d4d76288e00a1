#pragma once
// The framework's per-ImGui-context state: fonts, icon textures, the installed theme, the
// keyboard layer and the widgets' per-id texts. One lives beside each ImGui context (the
// window's, or a test's) and is reached through `context()` from ImGui's io.UserData.

#include <imgui.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "VexoFramework/fonts.h"
#include "VexoFramework/frame_waker.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/gl/render_handles.h"
#include "VexoFramework/textures.h"
#include "VexoFramework/theme.h"

namespace vexo::fw {

namespace plot {
struct PlotStore;
}
struct MapStore;

// Texts being typed into fields that commit on Enter or focus loss, by widget id. Each entry
// remembers the frame it was last written in: a field that went away mid-edit (its popup
// closed) leaves an entry that is not renewed, and that stale text is dropped, never
// committed, when the field is shown again.
class PendingTexts {
 public:
  // The text of the field, when it was being edited in the previous frame or this one.
  // An older entry is discarded and gives none.
  std::string* find(ImGuiID id, int frame);
  // Stores the text as edited in this frame.
  void store(ImGuiID id, std::string text, int frame);
  void erase(ImGuiID id) { entries_.erase(id); }
  // Forgets the entries not renewed since the previous frame.
  void drop_stale(int frame);
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string text;
    int frame = 0;
  };
  std::unordered_map<ImGuiID, Entry> entries_;
};

class FrameworkContext {
 public:
  // Makes an ImGui context and attaches to it; destroys it with itself.
  explicit FrameworkContext(std::unique_ptr<TextureBackend> textures);
  ~FrameworkContext();
  FrameworkContext(const FrameworkContext&) = delete;
  FrameworkContext& operator=(const FrameworkContext&) = delete;

  ImGuiContext* imgui() const { return imgui_; }
  void make_current() const;

  // Between frames: rebuilds the font atlas when sizes or zoom changed. True when it did,
  // so the renderer uploads the atlas texture again.
  bool prepare_frame();
  // Right after ImGui::NewFrame: reads the frame's keys.
  void begin_frame();

  std::optional<FontLibrary> fonts;  // set by install_framework
  IconCache icons;
  // Shared so that textures handed to longer-lived records can hold it weakly.
  std::shared_ptr<TextureBackend> textures;
  // Present when the window renders through OpenGL; headless frames have none.
  std::optional<RenderHandles> render_handles;
  // Draw callbacks queued this frame (VexoFramework/gl/paint_callback.h), kept until the
  // frame is rendered.
  std::vector<std::function<void()>> paint_callbacks;
  Keyboard keyboard;
  KeyNamer key_namer;  // empty: US layout

  std::optional<AppliedTheme> applied;
  std::optional<bool> system_dark;  // the desktop's report; none when it gave no answer
  bool prefers_dark = false;        // the theme preference installed with the palette
  float zoom = 1.0f;
  TextStyles text_styles;
  Visuals visuals;
  ImGuiStyle base_style;  // the installed style before zoom

  // Texts being typed into number inputs, by widget id.
  PendingTexts pending_texts;
  // Texts a widget keeps for as long as the program runs (a picker's search), by id.
  std::unordered_map<ImGuiID, std::string> kept_texts;

  // The plot widget's views per id and its link groups (VexoFramework/plot), made on first
  // use.
  std::shared_ptr<plot::PlotStore> plots;
  // The slippy maps' tile textures and scratch lists (VexoFramework/map), made on first use;
  // released before the texture backend.
  std::shared_ptr<MapStore> maps;

  // Background threads ask for a frame through this (shared, so that a thread may hold it
  // longer than the context lives); a wake makes the next repaint request immediate.
  std::shared_ptr<FrameWaker> waker = std::make_shared<FrameWaker>();

  // Seconds from now until the next frame the UI asked for; infinity when none.
  void request_repaint(double after_seconds = 0.0);
  double take_repaint_request();

  // Asks the event loop to close the window after this frame.
  void request_close() { close_requested_ = true; }
  bool close_requested() const { return close_requested_; }
  // The application kept the window open (it asks the user first): the request is spent.
  void cancel_close() { close_requested_ = false; }

 private:
  ImGuiContext* imgui_ = nullptr;
  ImFontAtlas* own_atlas_ = nullptr;  // made with the context; io.Fonts may point elsewhere
  double repaint_after_ = std::numeric_limits<double>::infinity();
  bool close_requested_ = false;
};

// The context of the current ImGui context.
FrameworkContext& context();

}  // namespace vexo::fw
