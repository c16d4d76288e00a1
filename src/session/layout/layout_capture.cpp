#include "session/layout/layout_capture.h"

#include <algorithm>
#include <string_view>

#include "base/unicode.h"
#include "session/layout/curve_config.h"
#include "session/layout/layout_session_file.h"
#include "session/view/window_kinds.h"
#include "video_model/video_config.h"

namespace vexo {

namespace {

// Every capture writes into the records of the previous one: the automatic save captures the
// whole layout each frame, and records made afresh cost more in allocations and page faults
// than the copying itself.
void curve_configs_into(std::vector<CurveConfig>& out, const std::vector<PlotCurve>& curves,
                        const Dataset& session) {
  out.resize(curves.size());
  for (std::size_t i = 0; i < curves.size(); ++i)
    curve_config_into(out[i], curves[i], session.channels);
}

// The next element of a list being refilled: an existing one when there is one.
template <class T>
T& next_slot(std::vector<T>& list, std::size_t& used) {
  if (used == list.size()) list.emplace_back();
  return list[used++];
}

MinimapConfig minimap_config_of(const MinimapState& minimap) {
  MinimapConfig out{.open = minimap.open, .transparent = minimap.transparent};
  if (minimap.last_rect) {
    const CornerRect& r = *minimap.last_rect;
    out.rect = std::array<float, 4>{r[0], r[1], r[2] - r[0], r[3] - r[1]};
  }
  return out;
}

void sorted_pins_into(std::vector<std::string>& out,
                      const std::unordered_map<std::string, bool>& pins) {
  std::size_t used = 0;
  for (const auto& [name, pinned] : pins) {
    if (pinned) next_slot(out, used) = name;
  }
  out.resize(used);
  // std::string compares as unsigned bytes, so upper case sorts before lower case.
  std::sort(out.begin(), out.end());
}

void sorted_glossary_into(std::vector<GlossaryEntry>& out,
                          const std::unordered_map<std::string, std::string>& glossary) {
  std::size_t used = 0;
  for (const auto& [channel, description] : glossary) {
    if (unicode::trim(description).empty()) continue;
    GlossaryEntry& e = next_slot(out, used);
    e.channel = channel;
    e.description = description;
  }
  out.resize(used);
  std::sort(out.begin(), out.end(),
            [](const GlossaryEntry& a, const GlossaryEntry& b) { return a.channel < b.channel; });
}

void channel_lists_into(LayoutConfig& out, const Dataset& session) {
  std::size_t cals = 0, filters = 0, formulas = 0;
  for (const Channel& ch : session.channels) {
    if (ch.cal) {
      ChannelCalConfig& c = next_slot(out.channel_cals, cals);
      c.channel = ch.name;
      c.scale = ch.cal->scale;
      c.offset = ch.cal->offset;
      c.unit = ch.cal->unit;
    }
  }
  for (const Channel& ch : session.channels) {
    if (!std::holds_alternative<FilterNone>(ch.filter)) {
      ChannelFilterConfig& f = next_slot(out.channel_filters, filters);
      f.channel = ch.name;
      f.filter = ch.filter;
    }
  }
  for (const Channel& ch : session.channels) {
    if (ch.formula) {
      VirtualChannelConfig& v = next_slot(out.virtual_channels, formulas);
      v.channel = ch.name;
      v.formula = *ch.formula;
    }
  }
  out.channel_cals.resize(cals);
  out.channel_filters.resize(filters);
  out.virtual_channels.resize(formulas);
}

// A pane's place in its tiled area as last drawn, [left, top, width, height] as fractions of
// the area; none when the pane is not in the tree or was never laid out.
std::optional<StoredRect> tile_fraction(const fw::TileTree& tree, const fw::PaneKey& key) {
  const auto tile = fw::find_pane(tree, key);
  if (!tile || !tree.root) return std::nullopt;
  const auto whole = tree.rects.find(*tree.root);
  const auto pane = tree.rects.find(*tile);
  if (whole == tree.rects.end() || pane == tree.rects.end()) return std::nullopt;
  const fw::TileRect& a = whole->second;
  const fw::TileRect& r = pane->second;
  if (a.width() <= 0 || a.height() <= 0) return std::nullopt;
  return StoredRect{(r.min_x - a.min_x) / a.width(), (r.min_y - a.min_y) / a.height(),
                    r.width() / a.width(), r.height() / a.height()};
}

// The panes of kinds without records of their own, with their places.
void kind_panes_into(std::vector<PaneConfig>& out, const std::vector<KindPane>& panes,
                     const TilePlaceOf& place) {
  out.resize(panes.size());
  for (std::size_t i = 0; i < panes.size(); ++i) {
    const KindPane& p = panes[i];
    std::optional<StoredRect> rect = place ? place(p.pane) : std::nullopt;
    out[i] = PaneConfig{p.pane.kind, p.pane.id, rect ? rect : p.rect};
  }
}

const Dataset& session_or_empty(const AppState& state) {
  static const Dataset kNoSession;
  return state.loaded.session ? *state.loaded.session : kNoSession;
}

}  // namespace

WindowConfig window_config_from_window(const Dataset& session, const PlotWindow& w) {
  WindowConfig c;
  window_config_into(c, session, w);
  return c;
}

void window_config_into(WindowConfig& c, const Dataset& session, const PlotWindow& w) {
  c.title = w.title;
  c.y_layout = w.y_layout;
  curve_configs_into(c.curves, w.curves, session);
  c.kind = w.kind;
  c.rect = w.current_rect;
  c.settings = w.settings;
  curve_configs_into(c.xy_x_curves, w.xy_x_curves, session);
}

TabConfig tab_to_config(const AppState& state, std::size_t index) {
  TabConfig out;
  tab_config_into(out, state, index);
  return out;
}

void tab_config_into(TabConfig& out, const AppState& state, std::size_t index) {
  const ViewState& view = state.view;
  if (index >= view.tabs.size()) {
    out = TabConfig{};
    return;
  }
  const PanelTab& tab = view.tabs[index];
  const bool live = index == view.active_tab;
  const std::vector<PlotWindow>& windows = live ? view.windows : tab.windows;
  const std::optional<GpsMapState>& map = live ? view.map_state : tab.map_state;
  const Dataset& session = session_or_empty(state);
  out.name = tab.name;
  const TabPanesOf records{windows, map, live ? view.panes : tab.panes};
  // Tiled, the rectangles saved are the panes' shares of the area, so a dragged separator
  // changes what is saved.
  TilePlaceOf place;
  if (view.arrangement == WindowArrangement::Tiles && tab.tile_tree) {
    place = [&tree = *tab.tile_tree, &kinds = state.kinds](const PaneRef& pane) {
      return tile_fraction(tree, fw::PaneKey{pane.kind, pane_key_id(kinds, pane)});
    };
  }
  for (const WindowKind& kind : state.kinds.all()) {
    if (kind.capture) kind.capture(session, records, place, out);
  }
  kind_panes_into(out.panes, records.panes, place);
}

void map_config_into(TabConfig& out, const std::optional<GpsMapState>& map) {
  out.map_open = map.has_value();
  out.map = map ? map->settings : MapSettings{};
}

LayoutConfig capture_layout(const AppState& state) {
  LayoutConfig out;
  capture_layout_into(out, state);
  return out;
}

void capture_layout_into(LayoutConfig& out, const AppState& state) {
  if (!state.loaded.session) {
    out = LayoutConfig{};
    return;
  }
  const Dataset& session = *state.loaded.session;
  out.tabs.resize(state.view.tabs.size());
  for (std::size_t i = 0; i < state.view.tabs.size(); ++i) tab_config_into(out.tabs[i], state, i);
  channel_lists_into(out, session);
  out.active_tab = state.view.active_tab;
  out.mode = state.view.arrangement;
  out.lang = state.prefs.user.lang;
  out.theme.reset();
  out.fusion = state.analysis.fusion;
  out.vehicle = state.analysis.vehicle;
  if (state.media.video) {
    out.video = video_window_to_config(*state.media.video);
  } else {
    out.video.reset();
  }
  out.maptiler_key.clear();
  out.laps = LapConfig{};
  out.channel_sort_az = state.channel_list.channel_sort_az;
  out.minimap = minimap_config_of(state.analysis.minimap);
  out.analyseur_son = state.analysis.analyseur;
  sorted_pins_into(out.pins, state.channel_list.pins);
  out.aliases = state.analysis.aliases;
  sorted_glossary_into(out.glossary, state.channel_list.glossary);
  // The key, the lap settings and the single-panel members never travel with a layout.
  out.windows.clear();
  out.map_open = false;
  out.session_file = session_file_of(session);
}

}  // namespace vexo
