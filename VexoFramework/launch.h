#pragma once
// The launcher: native window options from a small record, the GLFW window with its
// OpenGL 3.3 renderer, and the event loop, which sleeps until input or a requested repaint
// time so an idle window costs no processor time.

#include <imgui.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "VexoFramework/context.h"
#include "VexoFramework/textures.h"
#include "VexoFramework/theme.h"
#include "base/result.h"
#include "i18n/i18n.h"

namespace vexo::fw {

struct LaunchOptions {
  std::string_view app_name;
  std::string_view version;
  std::optional<std::span<const unsigned char>> icon;  // an encoded image (PNG…)
  ImVec2 inner_size{1200, 800};
  ImVec2 min_inner_size{720, 480};
};

struct NativeOptions {
  std::string title;
  std::string app_id;  // the X11 class of the window
  ImVec2 inner_size;
  ImVec2 min_inner_size;
  bool resizable = true;
  bool decorated = true;
  std::optional<RgbaImage> icon;
};

NativeOptions native_options(const LaunchOptions& options);

// The application object the loop drives, one `update` per frame on the UI thread.
class App {
 public:
  virtual ~App() = default;
  virtual void update(FrameworkContext& ctx) = 0;
  // After the frame is rendered and before it is shown (tests read pixels here).
  virtual void after_render(FrameworkContext& ctx) {}
  // Between frames, when the window's close control or `request_close` asked to close:
  // false keeps the window open (the application shows its own question instead).
  virtual bool close_allowed(FrameworkContext& ctx) { return true; }
};

struct CreationContext {
  FrameworkContext& fw;
  Settings settings;
  std::optional<std::string> startup_file;
};

using AppCreator = std::function<std::unique_ptr<App>(CreationContext&)>;

// Runs until the window is closed (by the user or `FrameworkContext::request_close`) and the
// application allows it.
Result<void> launch_app(const LaunchOptions& options, Settings settings, Lang language,
                        std::optional<std::string> startup_file, AppCreator create_app);

}  // namespace vexo::fw
