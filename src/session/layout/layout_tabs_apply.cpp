#include "session/layout/layout_tabs_apply.h"

#include "base/unicode.h"
#include "data/position_source.h"
#include "session/layout/layout_apply.h"
#include "session/layout/tabs.h"

namespace vexo {

std::vector<TabConfig> tab_from_config(const std::vector<TabConfig>& tabs) {
  std::vector<TabConfig> out = tabs;
  for (std::size_t i = 0; i < out.size(); ++i) {
    TabConfig& tab = out[i];
    if (unicode::trim(tab.name).empty()) tab.name = default_tab_name(i + 1);
    if (!tab.map_gps_manual) {
      tab.map_lat.reset();
      tab.map_lng.reset();
    }
  }
  return out;
}

namespace {

// A pair chosen by hand on one source is found again once the source is merged under its
// prefix, as other lookups of a channel by name are.
std::string chosen_name(const Dataset& session, const std::optional<std::string>& chosen,
                        const std::string& best) {
  if (!chosen) return best;
  if (find_channel_exact(session, *chosen)) return *chosen;
  return resolve_channel_name(session, *chosen).value_or(*chosen);
}

}  // namespace

GpsMapState map_from_tab_config(const Dataset& session, const TabConfig& tab,
                                std::uint64_t& counter) {
  auto [best_lat, best_lng] = best_position_channel_names(session);
  const bool chosen_automatically = !tab.map_lat || !tab.map_lng;
  GpsMapState map = new_gps_map_state(session, counter, chosen_name(session, tab.map_lat, best_lat),
                                      chosen_name(session, tab.map_lng, best_lng));
  ++counter;
  map.map_gps_manual = !chosen_automatically;
  // Taken as the current rectangle too, so that a capture before the first display gives
  // back what was applied.
  map.map_rect = tab.map_rect;
  map.pending_rect = tab.map_rect;
  // The slip sign came with the car and slip settings: a record without it keeps the new
  // map's own choice of all three.
  if (tab.map_slip_sign) {
    map.map_car = tab.map_car;
    map.map_slip = tab.map_slip;
    map.map_slip_sign = *tab.map_slip_sign;
  }
  if (tab.map_color_auto) {
    map.map_color_auto = *tab.map_color_auto;
    map.map_color_lo = tab.map_color_lo.value_or(0.0);
    map.map_color_hi = tab.map_color_hi.value_or(1.0);
    map.map_color.reset();
    if (tab.map_color && find_channel_exact(session, *tab.map_color)) map.map_color = tab.map_color;
    refresh_map_track(map, session);
  }
  map.map_corners = tab.map_corners.value_or(false);
  if (tab.map_corner_cfg) map.map_corner_cfg = *tab.map_corner_cfg;
  map.map_background = tab.map_background.value_or(MapBackground::Plan);
  return map;
}

std::vector<PanelTab> build_layout_tabs(const WindowKinds& kinds, const Dataset& session,
                                        const LayoutConfig& layout, std::uint64_t& counter) {
  std::vector<TabConfig> descriptions;
  if (!layout.tabs.empty()) {
    descriptions = tab_from_config(layout.tabs);
  } else {
    TabConfig single;
    single.name = default_tab_name(1);
    single.windows = layout.windows;
    single.map_open = layout.map_open;
    descriptions.push_back(std::move(single));
  }
  std::vector<PanelTab> tabs;
  tabs.reserve(descriptions.size());
  for (TabConfig& description : descriptions) {
    PanelTab tab = new_panel_tab(std::move(description.name));
    for (const WindowKind& kind : kinds.all()) {
      if (kind.apply) kind.apply(session, description, counter, tab);
    }
    // A pane of a kind this program does not know has nothing to draw it.
    for (const PaneConfig& p : description.panes) {
      if (p.kind <= 0xff && kinds.find(static_cast<std::uint8_t>(p.kind))) {
        tab.panes.push_back(KindPane{PaneRef{static_cast<std::uint8_t>(p.kind), p.id}, p.rect});
      }
    }
    tabs.push_back(std::move(tab));
  }
  if (tabs.empty()) tabs.push_back(new_panel_tab(default_tab_name(1)));
  return tabs;
}

}  // namespace vexo
