#pragma once
// The frame of a window floating over the central area, around the body its kind draws: the
// default size and place, the place and Maximise asked for, the size limits, keeping it over
// the area, the title bar and its close button.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>

#include "plot_model/common/floating_frame.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// What the window's records ask of its place this frame; each is taken once. Either may be
// missing for a kind that keeps no such request.
struct FloatingRequests {
  std::optional<PlotWindowPlacement>* placement = nullptr;
  bool* maximize = nullptr;  // a Maximise click made in the window's body
  // The outer rectangle given back outright (a place a layout kept), with no size limits.
  std::optional<ImRect> outer;
};

struct FramedWindow {
  ImRect outer;
  bool dragged = false;  // the user is moving it this frame
  bool closed = false;   // by its close button, or Escape for a dialog
  bool shown = false;    // the toolkit showed its contents, and `body` ran
};

// `body` runs between the window's Begin and End when the toolkit shows its contents.
// `extra` adds toolkit flags for this frame.
FramedWindow framed_window(const std::string& name, const FloatingFrame& frame, const ImRect& area,
                           FloatingRequests requests, const std::function<void()>& body,
                           ImGuiWindowFlags extra = 0, PushedStyle pushed = {});

}  // namespace vexo
