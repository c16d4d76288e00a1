#include "VexoFramework/context.h"

#include <algorithm>

namespace vexo::fw {

FrameworkContext::FrameworkContext(std::unique_ptr<TextureBackend> tex) : textures(std::move(tex)) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.UserData = this;
  io.IniFilename = nullptr;  // the layout file is the application's, not ImGui's
  io.LogFilename = nullptr;
  install_glfw_key_map(io);
  if (previous) ImGui::SetCurrentContext(previous);
}

FrameworkContext::~FrameworkContext() {
  if (textures) icons.release(*textures);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::DestroyContext(imgui_);
  if (previous != imgui_) ImGui::SetCurrentContext(previous);
}

void FrameworkContext::make_current() const {
  ImGui::SetCurrentContext(imgui_);
}

bool FrameworkContext::prepare_frame() {
  if (!fonts) return false;
  ImGuiIO& io = ImGui::GetIO();
  fonts->set_zoom(zoom);
  for (TextStyle s : {TextStyle::Small, TextStyle::Body, TextStyle::Button, TextStyle::Heading,
                      TextStyle::Monospace, TextStyle::Micro}) {
    fonts->want(text_styles.of(s));
  }
  const bool rebuilt = fonts->rebuild_if_needed(*io.Fonts);
  io.FontDefault = fonts->font(text_styles.body);
  return rebuilt;
}

void FrameworkContext::begin_frame() {
  keyboard.begin_frame(ImGui::GetIO(), key_namer);
}

void FrameworkContext::request_repaint(double after_seconds) {
  repaint_after_ = std::min(repaint_after_, std::max(0.0, after_seconds));
}

double FrameworkContext::take_repaint_request() {
  const double r = repaint_after_;
  repaint_after_ = std::numeric_limits<double>::infinity();
  return r;
}

FrameworkContext& context() {
  return *static_cast<FrameworkContext*>(ImGui::GetIO().UserData);
}

}  // namespace vexo::fw
