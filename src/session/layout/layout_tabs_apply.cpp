#include "session/layout/layout_tabs_apply.h"

#include "base/unicode.h"
#include "data/position_source.h"
#include "session/layout/layout_apply.h"
#include "session/view/tabs.h"

namespace vexo {

std::vector<TabConfig> tab_from_config(const std::vector<TabConfig>& tabs) {
  std::vector<TabConfig> out = tabs;
  for (std::size_t i = 0; i < out.size(); ++i) {
    TabConfig& tab = out[i];
    if (unicode::trim(tab.name).empty()) tab.name = default_tab_name(i + 1);
    if (!tab.map.map_gps_manual) {
      tab.map.map_lat.reset();
      tab.map.map_lng.reset();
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
  const MapSettings& saved = tab.map;
  auto [best_lat, best_lng] = best_position_channel_names(session);
  const bool chosen_automatically = !saved.map_lat || !saved.map_lng;
  GpsMapState map =
      new_gps_map_state(session, counter, chosen_name(session, saved.map_lat, best_lat),
                        chosen_name(session, saved.map_lng, best_lng));
  ++counter;
  const MapSettings fresh = map.settings;
  map.settings = saved;
  MapSettings& s = map.settings;
  // The pair as found on this session.
  s.map_lat = fresh.map_lat;
  s.map_lng = fresh.map_lng;
  s.map_gps_manual = !chosen_automatically;
  // Taken as the current rectangle too, so that a capture before the first display gives
  // back what was applied.
  map.pending_rect = saved.map_rect;
  // The slip sign came with the car and slip settings: a record without it keeps the new
  // map's own choice of all three.
  if (!saved.map_slip_sign) {
    s.map_car = fresh.map_car;
    s.map_slip = fresh.map_slip;
    s.map_slip_sign = fresh.map_slip_sign;
  }
  // Likewise the colour channel and its scale came with `map_color_auto`.
  if (!saved.map_color_auto) {
    s.map_color_auto = fresh.map_color_auto;
    s.map_color = fresh.map_color;
    s.map_color_lo = fresh.map_color_lo;
    s.map_color_hi = fresh.map_color_hi;
  } else if (saved.map_color && !find_channel_exact(session, *saved.map_color)) {
    s.map_color.reset();
  }
  fill_unset(s);
  if (saved.map_color_auto) refresh_map_track(map, session);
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
