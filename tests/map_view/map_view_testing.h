#pragma once
// A GPS map drawn in headless frames for the map window's tests: a small circuit session, a
// host window running the map view (or the floating map window), and the lookups of the
// title row's controls and of the menus' entries.

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "data/dataset.h"
#include "map_model/gps_map_state.h"
#include "map_view/gps_map_window.h"
#include "map_view/map_view.h"
#include "plot_view/common/floating_window.h"
#include "testing/headless_frame.h"

namespace vexo::testing {

// The map's floating window as the host frames it over `area`, with the map view inside; its
// outer rectangle, or none while the map is closed.
inline std::optional<ImRect> show_gps_map_window(GpsMapState& state, const FrameContext& frame,
                                                 const ImRect& area, const Dataset& ds,
                                                 double cursor) {
  if (!state.open) return std::nullopt;
  return framed_window(gps_map_window_name(state), kGpsMapWindowFrame, area,
                       {&state.placement, &state.maximize_request},
                       [&] { map_view_ui(state, frame, ds, cursor); })
      .outer;
}

// A lap of a 200 m wide circle near Annecy at 10 Hz, its speed in km/h, a second latitude
// channel 0.01° further north and a slip channel.
inline Dataset map_view_test_session() {
  constexpr std::size_t n = 120;
  Dataset ds;
  std::vector<double> lat(n), lng(n), speed(n), lat_north(n), slip(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    ds.time.push_back(static_cast<double>(i) * 0.1);
    lat[i] = 45.9 + 0.001 * std::sin(a);
    lng[i] = 6.1 + 0.0014 * std::cos(a);
    lat_north[i] = lat[i] + 0.01;
    speed[i] = 60.0 + 40.0 * std::cos(a);
    slip[i] = 2.0;
  }
  auto add = [&ds](std::string name, std::vector<double> values) {
    Channel ch;
    ch.name = std::move(name);
    ch.values = to_samples(values);
    ds.channels.push_back(std::move(ch));
  };
  add("gps_lat", lat);
  add("gps_lng", lng);
  add("speed", speed);
  ds.channels.back().cal = ChannelCal{1.0, 0.0, "km/h"};
  add("north_lat", lat_north);
  add("beta", slip);
  return ds;
}

// The track of the session's gps_lat/gps_lng as the map keeps it, filled in directly so that
// the view's tests stand on their own; the view fits it at its next frame.
inline void map_view_test_fill_track(GpsMapState& state, const Dataset& ds) {
  const auto& lat = ds.channels[0].values;
  const auto& lng = ds.channels[1].values;
  state.track_points.clear();
  state.track_latlon.clear();
  state.bbox = MapTrack{}.bbox;
  for (std::size_t i = 0; i < lat.size(); ++i) {
    state.track_points.push_back({lng[i], lat[i]});
    state.track_latlon.push_back({lat[i], lng[i]});
    state.bbox = {std::min(state.bbox[0], lat[i]), std::max(state.bbox[1], lat[i]),
                  std::min(state.bbox[2], lng[i]), std::max(state.bbox[3], lng[i])};
  }
  state.track_times.assign(ds.time.begin(), ds.time.end());
  state.center = {(state.bbox[2] + state.bbox[3]) / 2.0, (state.bbox[0] + state.bbox[1]) / 2.0};
  ++state.track_version;
  state.fitted = false;
}

// The text ImGui renders in one frame (labels, entries, field values, "[x]" for a ticked
// box), read through its log: up to the end of the first window closed in the frame, which
// is the deepest popup open (a popup ends within its parent window).
inline std::string map_view_test_logged(fw::testing::HeadlessUi& ui,
                                        const std::function<void()>& body) {
  std::string text;
  ui.frame([&] {
    ImGui::SetClipboardText("");
    ImGui::LogToClipboard();
    body();
    ImGui::LogFinish();  // when no window closed
    text = ImGui::GetClipboardText();
  });
  return text;
}

struct MapViewTestHost : HeadlessFrame {
  Dataset ds = map_view_test_session();
  GpsMapState state;
  double cursor = 0.0;
  FrameContext frame;
  void view() override { map_view_ui(state, frame, ds, cursor); }

  MapViewTestHost()
      : HeadlessFrame(HostWindow{.name = "map_view_test_host",
                                 .flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoResize}) {
    state = new_gps_map_state(ds, 7, "gps_lat", "gps_lng");
    state.settings.map_background = MapBackground::Aucun;  // no tile thread in these tests
  }

  ImGuiWindow* host() const { return active_window("map_view_test_host"); }

  // A point on a control of the title row, found along the row from its left end.
  std::optional<ImVec2> title_control(std::string_view label) {
    ImGuiWindow* w = host();
    if (!w) return std::nullopt;
    const ImGuiID id = window_item_id(w, {"gps_map_view", "map_title_row", label});
    const float y = w->DC.CursorStartPos.y + ImGui::GetFrameHeight() * 0.5f;
    return point_on_item_rightwards(ui, body, id, {w->Pos.x + 4.0f, y}, w->Pos.x + w->Size.x);
  }
  bool click_title(std::string_view label) { return click_at(title_control(label)); }

  // The settings popup opened from its button; its level in the popup stack is 0.
  bool open_settings() {
    if (!click_title("map_settings")) return false;
    return settings_level(0) != nullptr;
  }
  ImGuiWindow* settings_level(std::size_t depth) const { return level(depth); }
  // Entries are searched right of the icon that some of them begin with.
  inline static const ItemSearch kEntry{.insets = {48.0f}, .close_deeper = true};
  std::optional<ImVec2> menu_entry(std::size_t depth, std::string_view label) {
    return find(depth, {label}, kEntry);
  }
  bool click_entry(std::size_t depth, std::string_view label) {
    return click(depth, {label}, kEntry);
  }
  bool enter(std::size_t depth, std::string_view label) {
    return HeadlessFrame::enter(depth, {label}, kEntry);
  }
  // A point on an item of a menu level found anywhere in its window (fields that follow a
  // label on their row).
  std::optional<ImVec2> menu_field(std::size_t depth, std::string_view label) {
    return find(depth, {label},
                {.insets = {4.0f}, .across = 10.0f, .step = 5.0f, .close_deeper = true});
  }
  // Clicks a channel of the picker shown in the deepest open menu.
  bool pick_channel(std::size_t channel) {
    ImGuiWindow* list = active_window_with("channel_picker_list");
    return click_at(find_in(list, {static_cast<int>(channel), ds.channels[channel].name}));
  }
};

}  // namespace vexo::testing
