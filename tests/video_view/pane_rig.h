#pragma once
// A video window drawn by the pane in a headless frame, with players that have no decoding
// thread: the test puts the frame set it wants in `current`.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/headless_frame.h"
#include "video_model/video_window.h"
#include "video_player/player_rig.h"
#include "video_view/video_pane.h"

namespace vexo::testing {

// An NV12 picture of one grey level (chroma neutral), stamped `time_s`.
inline kelo::video::Nv12Frame grey_frame(std::uint32_t w, std::uint32_t h, std::uint8_t luma,
                                         double time_s) {
  kelo::video::Nv12Frame f;
  f.width = w;
  f.height = h;
  f.time_s = time_s;
  const std::size_t luma_bytes = static_cast<std::size_t>(w) * h;
  const std::size_t chroma_bytes =
      kelo::video::nv12_chroma_row_bytes(w) * kelo::video::nv12_chroma_rows(h);
  f.data = kelo::video::FrameBytes(luma_bytes + chroma_bytes);
  for (std::size_t i = 0; i < luma_bytes; ++i) f.data[i] = luma;
  for (std::size_t i = luma_bytes; i < luma_bytes + chroma_bytes; ++i) f.data[i] = 128;
  return f;
}

inline FrameSet grey_set(std::uint32_t w, std::uint32_t h, std::uint8_t luma, double time_s) {
  FrameSet set;
  set.frames.push_back(grey_frame(w, h, luma, time_s));
  set.time_s = time_s;
  return set;
}

// The player of a rig, taken out of it (its channels' other ends are dropped: the player
// never receives anything, which is what these tests want).
inline VideoPlayer still_player(double duration_s) {
  PlayerRig rig = make_player_rig(duration_s);
  return std::move(rig.player);
}

struct PaneHost : HeadlessFrame {
  VideoWindow window;
  Dataset session;
  double cursor = 0.0;
  std::uint64_t view_id = 0;
  VideoPaneAction action = VideoPaneAction::None;
  bool focus_text_field = false;  // a text field above the pane takes the keyboard first
  char typed[32] = {};

  explicit PaneHost(ImVec2 size = {640, 480})
      : HeadlessFrame(HostWindow{.name = "pane_host", .size = size}) {
    window.path = "/videos/run.mp4";
    add_video_view(window);
  }

  void view() override {
    if (focus_text_field) {
      ImGui::SetKeyboardFocusHere();
      ImGui::InputText("##typing", typed, sizeof typed);
    }
    action = video_pane_ui(window, session, cursor, view_id);
  }

  VideoView& first_view() { return window.views.front(); }
  ImTextureID shown_texture() {
    const auto& t = first_view().texture;
    return t && t->texture ? static_cast<ImTextureID>(t->texture.get()) : nullptr;
  }
  // The rectangle the texture was drawn over in the last frame.
  ImRect drawn_rect(ImTextureID texture) const {
    ImRect r{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const auto& d : ui.draws()) {
      if (d.texture != texture) continue;
      for (const ImDrawVert& v : d.vertices) r.Add(v.pos);
    }
    return r;
  }
  // The vertical middle of the pane's row `row` (0 the transport bar, 1 the timeline).
  float row_middle(int row) const {
    return area.Min.y + static_cast<float>(row) * ImGui::GetFrameHeightWithSpacing() +
           ImGui::GetFrameHeight() * 0.5f;
  }
  // A point of the row that hovers the item, searched from the left.
  std::optional<ImVec2> find_on_row(int row, ImGuiID id) {
    return point_on_item_rightwards(ui, body, id, {area.Min.x + 1.0f, row_middle(row)}, area.Max.x,
                                    4.0f);
  }
  // Clicks the item of the row; false when no point of the row hovers it.
  bool click_on_row(int row, ImGuiID id) {
    const std::optional<ImVec2> at = find_on_row(row, id);
    if (!at) return false;
    ui.click(*at, body);
    return true;
  }
  // The id of an item of the pane, by its label below the pane's scope.
  ImGuiID pane_item(std::string_view label) const {
    const std::string scope = "video_pane" + std::to_string(view_id);
    return window_item_id(active_window("pane_host"), {std::string_view(scope), label});
  }
  ImGuiID timeline_item(std::string_view label) const {
    const std::string scope = "video_pane" + std::to_string(view_id);
    const std::string timeline = "video_transport" + std::to_string(view_id);
    return window_item_id(active_window("pane_host"),
                          {std::string_view(scope), std::string_view(timeline), label});
  }
};

}  // namespace vexo::testing
