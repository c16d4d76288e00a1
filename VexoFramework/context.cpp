/*
 * Ties one ImGui context to the framework's state through io.UserData, which the constructor sets
 * and context() reads back. prepare_frame belongs before a new ImGui frame, since it may replace
 * the atlas and its fonts; begin_frame follows once the frame has started. During the frame,
 * widgets keep half-typed texts in PendingTexts and ask for later frames with request_repaint, and
 * take_repaint_request hands over the earliest wish and resets it.
 */
#include "VexoFramework/context.h"

#include <algorithm>

namespace vexo::fw {

FrameworkContext::FrameworkContext(std::unique_ptr<TextureBackend> tex) : textures(std::move(tex)) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.UserData = this;
  own_atlas_ = io.Fonts;
  io.IniFilename = nullptr;  // the layout file is the application's, not ImGui's
  io.LogFilename = nullptr;
  install_glfw_key_map(io);
  if (previous) ImGui::SetCurrentContext(previous);
}

FrameworkContext::~FrameworkContext() {
  waker->set_hook({});  // a thread still holding the waker no longer reaches the event loop
  // Icon textures go while the backend still exists.
  if (textures) icons.release(*textures);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  // A shared atlas belongs to its cache: the context deletes only its own.
  ImGui::SetCurrentContext(imgui_);
  ImGui::GetIO().Fonts = own_atlas_;
  ImGui::DestroyContext(imgui_);
  // If this context was itself the current one, its pointer is now dangling and is not restored.
  if (previous != imgui_) ImGui::SetCurrentContext(previous);
}

void FrameworkContext::make_current() const {
  ImGui::SetCurrentContext(imgui_);
}

bool FrameworkContext::prepare_frame() {
  if (!fonts) return false;
  ImGuiIO& io = ImGui::GetIO();
  fonts->set_zoom(zoom);
  // Asking for every style first lets a single rebuild cover them all.
  for (TextStyle s : {TextStyle::Small, TextStyle::Body, TextStyle::Button, TextStyle::Heading,
                      TextStyle::Monospace, TextStyle::Micro}) {
    fonts->want(text_styles.of(s));
  }
  const bool rebuilt = fonts->rebuild_if_needed(*own_atlas_);
  io.Fonts = fonts->shared_atlas() ? fonts->shared_atlas() : own_atlas_;
  io.FontDefault = fonts->font(text_styles.body);
  return rebuilt;
}

namespace {

bool is_stale(int seen, int frame) {
  // A text written in frame 9 is still live in frame 10 and stale from frame 11.
  return seen + 1 < frame;
}

}  // namespace

std::string* PendingTexts::find(ImGuiID id, int frame) {
  const auto it = entries_.find(id);
  if (it == entries_.end()) return nullptr;
  if (is_stale(it->second.frame, frame)) {
    entries_.erase(it);
    return nullptr;
  }
  return &it->second.text;
}

void PendingTexts::store(ImGuiID id, std::string text, int frame) {
  Entry& e = entries_[id];
  e.text = std::move(text);
  e.frame = frame;
}

void PendingTexts::drop_stale(int frame) {
  std::erase_if(entries_, [frame](const auto& e) { return is_stale(e.second.frame, frame); });
}

void FrameworkContext::begin_frame() {
  // The previous frame has been rendered: its draw callbacks have run.
  paint_callbacks.clear();
  keyboard.begin_frame(ImGui::GetIO(), key_namer);
  pending_texts.drop_stale(ImGui::GetFrameCount());
}

void FrameworkContext::request_repaint(double after_seconds) {
  // The earliest request wins, and a negative delay counts as now: 2.0 and then 0.5 leave 0.5.
  repaint_after_ = std::min(repaint_after_, std::max(0.0, after_seconds));
}

double FrameworkContext::take_repaint_request() {
  const double r = waker->take() ? 0.0 : repaint_after_;
  repaint_after_ = std::numeric_limits<double>::infinity();
  return r;
}

FrameworkContext& context() {
  return *static_cast<FrameworkContext*>(ImGui::GetIO().UserData);
}

}  // namespace vexo::fw
