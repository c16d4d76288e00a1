#include "app/layout/central_area.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/tiling/tile_rects.h"
#include "VexoFramework/tiling/tiles.h"
#include "app/layout/central_placeholder.h"
#include "app/layout/kind_windows.h"
#include "app/layout/plot_panes.h"
#include "i18n/i18n.h"
#include "map_view/gps_map_window.h"
#include "plot_view/common/plot_host.h"
#include "session/layout/central_panes.h"
#include "session/layout/floating_layout.h"
#include "session/layout/window_kinds.h"

namespace vexo {

namespace {

fw::PaneKey to_key(const WindowKinds& kinds, const PaneRef& p) {
  return fw::PaneKey{p.kind, pane_key_id(kinds, p)};
}
PaneRef to_ref(const fw::PaneKey& k) {
  return PaneRef{static_cast<std::uint8_t>(k.kind), k.id};
}

std::string tile_title(const AppState& state, const PaneRef& pane) {
  const WindowKind* kind = state.kinds.find(pane.kind);
  return kind && kind->title ? kind->title(state, pane.id) : std::string();
}

// Maximise shows the pane alone; clicked again on the pane shown alone, it brings the
// tiling back.
void toggle_maximized_pane(std::optional<PaneRef>& maximized, const PaneRef& pane) {
  if (maximized) {
    maximized.reset();
  } else {
    maximized = pane;
  }
}

// Where a layout put a pane: its kind's record, or the tab's place for kinds without one.
std::optional<RelativeRect> saved_place(const AppState& state, const PaneRef& pane) {
  for (const KindPane& p : state.view.panes) {
    if (p.pane == pane) return p.rect;
  }
  const WindowKind* kind = state.kinds.find(pane.kind);
  return kind && kind->saved_place ? kind->saved_place(state, pane.id) : std::nullopt;
}

// A pane the tiles show, with what its kind tells of it, read before any pane is drawn.
struct TilePane {
  PaneRef pane;
  std::string title;
  std::optional<RelativeRect> saved_place;  // where a layout put it
};

std::vector<TilePane> tile_panes(const AppState& state) {
  std::vector<TilePane> out;
  for (const PaneRef& p : preset_panes(state.kinds, tab_panes(state), state.view.layout_preset)) {
    out.push_back(TilePane{p, tile_title(state, p), saved_place(state, p)});
  }
  return out;
}

// None unless every pane has a saved place and the places tile the area.
std::optional<fw::TileTree> tree_from_saved_places(const WindowKinds& kinds,
                                                   std::span<const TilePane> panes,
                                                   const std::string& id) {
  if (panes.size() < 2) return std::nullopt;
  std::vector<fw::PlacedPane> placed;
  for (const TilePane& p : panes) {
    if (!p.saved_place) return std::nullopt;
    placed.push_back(fw::PlacedPane{to_key(kinds, p.pane), *p.saved_place});
  }
  return fw::tree_from_pane_rects(id, placed);
}

void show_tiles(AppState& state, std::span<const TilePane> tiles, const ImRect& area,
                const FrameContext& frame) {
  ViewState& view = state.view;
  const WindowKinds& kinds = state.kinds;
  std::vector<PaneRef> panes;
  for (const TilePane& t : tiles) panes.push_back(t.pane);
  std::optional<PaneRef> alone;
  if (view.maximized_pane) {
    const auto it = std::find(panes.begin(), panes.end(), *view.maximized_pane);
    if (it != panes.end()) {
      alone = *it;
    } else {
      view.maximized_pane.reset();
    }
  }
  PanelTab& tab = view.tabs[view.active_tab];
  const std::string id = fmt::format("tiles{}", view.active_tab);
  if (!tab.tile_tree || !same_panes(panes, tab.pane_keys)) {
    std::vector<fw::PaneKey> keys;
    for (const PaneRef& p : panes) keys.push_back(to_key(kinds, p));
    // A tab fresh from a saved layout gets its panes back where they were saved.
    std::optional<fw::TileTree> placed;
    if (!tab.tile_tree) placed = tree_from_saved_places(kinds, tiles, id);
    tab.tile_tree = placed ? std::move(*placed) : fw::tree_from_panes(id, keys);
    tab.pane_keys = panes;
  }
  PaneActions actions;
  // Each pane sees the cursor where the panes drawn before it in this frame moved it; the last
  // one to move it wins.
  FrameContext live = frame;
  fw::TileBehavior behavior;
  behavior.tile_title = [&](const fw::PaneKey& k) {
    const PaneRef pane = to_ref(k);
    const auto it =
        std::find_if(tiles.begin(), tiles.end(), [&](const TilePane& t) { return t.pane == pane; });
    return it == tiles.end() ? std::string() : it->title;
  };
  const bool outline = !alone && panes.size() >= 2;
  behavior.tile_pane_ui = [&](const ImRect& region, fw::TileId, const fw::PaneKey& k) {
    const PaneRef pane = to_ref(k);
    if (const WindowKind* kind = kinds.find(pane.kind); kind && kind->draw) {
      kind->draw(state, live, pane.id, actions);
      if (actions.cursor) live.cursor_s = *actions.cursor;
    }
    // The pane windows lie above the host, so the focus outline is drawn from inside.
    if (outline && view.central.focused_pane == pane) {
      ImGui::PushClipRect(region.Min, region.Max, false);
      fw::draw_focus_outline(ImGui::GetWindowDrawList(), region);
      ImGui::PopClipRect();
    }
  };
  // The tree is taken out while drawn: a pane body may not reach the tab's records. A pane
  // shown alone gets a tree of its own, so the tab's keeps the splits the user dragged for
  // when the tiling comes back.
  const fw::PaneKey alone_key[] = {to_key(kinds, alone.value_or(PaneRef{}))};
  fw::TileTree tree = alone ? fw::tree_from_panes(id, alone_key) : std::move(*tab.tile_tree);
  fw::draw_tiles(tree, area, behavior);

  // Keyboard focus between the visible panes.
  std::vector<PaneRect> visible;
  for (const fw::VisiblePane& v : fw::visible_panes(tree)) {
    visible.push_back(
        PaneRect{to_ref(v.key), v.rect.Min.x, v.rect.Min.y, v.rect.Max.x, v.rect.Max.y});
  }
  auto& focus = view.central.focused_pane;
  if (focus && std::none_of(visible.begin(), visible.end(),
                            [&](const PaneRect& r) { return r.pane == *focus; })) {
    focus.reset();
  }
  if (!focus && !visible.empty()) focus = visible.front().pane;
  if (!visible.empty() && !fw::text_field_has_focus()) {
    fw::Keyboard& keys = fw::context().keyboard;
    if (keys.consume_key(fw::Key::Enter, fw::kAlt)) {
      if (focus) toggle_maximized_pane(view.maximized_pane, *focus);
    } else {
      const std::pair<fw::Key, std::pair<int, int>> moves[] = {{fw::Key::Right, {1, 0}},
                                                               {fw::Key::Left, {-1, 0}},
                                                               {fw::Key::Down, {0, 1}},
                                                               {fw::Key::Up, {0, -1}}};
      for (const auto& [key, d] : moves) {
        if (!keys.consume_key(key, fw::kAlt)) continue;
        if (focus) {
          if (auto next = move_pane_focus(visible, *focus, d.first, d.second)) focus = next;
        }
        break;
      }
    }
  }
  if (!alone) tab.tile_tree = std::move(tree);
  if (actions.cursor) state.loaded.cursor_time = *actions.cursor;
  if (actions.maximize) {
    toggle_maximized_pane(view.maximized_pane, *actions.maximize);
    fw::context().request_repaint();
  }
  apply_pane_closes(state, actions);
  std::erase_if(view.windows, [](const PlotWindow& w) { return !w.open; });
}

WindowMargins window_margins() {
  const ImVec2 pad = ImGui::GetStyle().WindowPadding;
  return WindowMargins{pad.x * 2, pad.y * 2};
}

// Windows never shown floating (new ones, or all of them after the tiles) open one cascade
// step from the window before them in the list rather than all at one spot.
void cascade_new_windows(std::vector<PlotWindow>& windows, const ScreenRect& area,
                         WindowMargins margins) {
  std::optional<OuterRect> last;
  for (PlotWindow& w : windows) {
    if (w.current_rect) {
      last = outer_from_relative(*w.current_rect, area);
    } else if (w.placement) {
      const Vec2f at = w.placement->position;
      const Vec2f size = w.placement->force_size ? Vec2f{w.placement->size.x + margins.x,
                                                         w.placement->size.y + margins.y}
                                                 : kNewPlotWindowSize;
      last = OuterRect{at.x, at.y, at.x + size.x, at.y + size.y};
    } else {
      const Vec2f at = cascade_position(last, kNewPlotWindowSize, area);
      w.placement = PlotWindowPlacement{at, false, {}};
      last = OuterRect{at.x, at.y, at.x + kNewPlotWindowSize.x, at.y + kNewPlotWindowSize.y};
    }
  }
}

void show_floating(ViewState& view, LoadedSession& loaded, const Comparison& compare,
                   const ScreenRect& area, const FrameContext& frame) {
  const WindowMargins margins = window_margins();
  // Resizing: pending rectangles from a restore, and every window when the area changed.
  if (area.width >= 1 && area.height >= 1) {
    const bool changed = area_changed(view.central.last_central_rect, area);
    for (PlotWindow& w : view.windows) {
      if (w.restore_rect) {
        w.current_rect = *std::exchange(w.restore_rect, std::nullopt);
        w.placement = placement_from_relative(*w.current_rect, area, margins);
      } else if (changed && w.current_rect) {
        w.placement = placement_from_relative(*w.current_rect, area, margins);
      }
    }
    if (GpsMapState* map = view.map_state ? &*view.map_state : nullptr) {
      if (map->pending_rect) {
        map->settings.map_rect = *std::exchange(map->pending_rect, std::nullopt);
        map->placement = placement_from_relative(*map->settings.map_rect, area, margins);
      } else if (changed && map->settings.map_rect) {
        map->placement = placement_from_relative(*map->settings.map_rect, area, margins);
      }
    }
    view.central.last_central_rect = area;
  }
  // Arrange in grid.
  if (view.central.arrange_grid_request > 0) {
    const std::size_t n = view.windows.size() + (view.map_state ? 1 : 0);
    const auto cells = grid_placements(n, area, margins);
    for (std::size_t i = 0; i < view.windows.size() && i < cells.size(); ++i) {
      view.windows[i].placement = cells[i];
    }
    if (view.map_state && cells.size() > view.windows.size()) {
      view.map_state->placement = cells[view.windows.size()];
    }
    --view.central.arrange_grid_request;
    fw::context().request_repaint();
  }
  // The windows.
  const Dataset* ds = shown_dataset(loaded);
  if (!ds) return;
  cascade_new_windows(view.windows, area, margins);
  struct Shown {
    std::size_t index;
    OuterRect rect;
    bool dragging;
  };
  std::vector<Shown> shown;
  // Each window sees the cursor where the windows drawn before it in this frame moved it;
  // the last one to move it wins.
  FrameContext live = frame;
  std::optional<double> moved;
  for (std::size_t i = 0; i < view.windows.size(); ++i) {
    if (auto r = show_floating_plot(view.windows[i], live, *ds, area, view.decimation_share,
                                    view.frame_copies)) {
      shown.push_back(Shown{i, r->rect, r->dragging});
      if (r->cursor) {
        moved = r->cursor;
        live.cursor_s = *moved;
      }
    }
  }
  if (moved) loaded.cursor_time = *moved;
  // Magnetic edges against the other shown windows.
  for (const Shown& s : shown) {
    std::vector<OuterRect> others;
    for (const Shown& o : shown) {
      if (o.index != s.index) others.push_back(o.rect);
    }
    const SnapEdges edges = snap_edges(area, others);
    PlotWindow& w = view.windows[s.index];
    if (s.dragging) {
      if (auto corner = snap_dragged(s.rect, edges)) {
        w.placement = PlotWindowPlacement{*corner, false, {}};
      }
    } else if (w.current_rect) {
      const OuterRect expected = outer_from_relative(*w.current_rect, area);
      if (auto p = snap_resized(s.rect, expected, edges, margins)) w.placement = *p;
    }
  }
  for (const Shown& s : shown)
    view.windows[s.index].current_rect = relative_from_outer(s.rect, area);
  std::erase_if(view.windows, [](const PlotWindow& w) { return !w.open; });
  // The map floats above the plot windows; a closed map is dropped with the frame's requests.
  if (GpsMapState* map = view.map_state ? &*view.map_state : nullptr) {
    const ImRect central(area.left, area.top, area.left + area.width, area.top + area.height);
    const double t = map_time(loaded, compare, live.cursor_s);
    if (const auto outer = show_gps_map_window(*map, live, central, *ds, t)) {
      map->settings.map_rect = relative_from_outer(
          OuterRect{outer->Min.x, outer->Min.y, outer->Max.x, outer->Max.y}, area);
    }
  }
}

}  // namespace

ImRect show_central_area(AppState& state, fw::PanelStack& panels, const FrameContext& frame) {
  ScreenRect area;
  const ImRect inner = panels.central(
      "vexo_central", fw::PanelStyle{.fill = fw::current_palette().window_fill}, [&] {
        const ImRect whole = ImGui::GetCurrentWindow()->Rect();
        const ImRect content(ImGui::GetCursorScreenPos(),
                             ImVec2(whole.Max.x - ImGui::GetStyle().WindowPadding.x,
                                    whole.Max.y - ImGui::GetStyle().WindowPadding.y));
        if (state.view.arrangement == WindowArrangement::Floating) {
          central_placeholder(state.loaded.session, whole);
        } else if (!state.loaded.session) {
          // The tree of panes needs a session; without one the panel tells where to open a file.
          empty_workspace_hint(whole);
        } else {
          show_tiles(state, tile_panes(state), content, frame);
        }
      });
  area = ScreenRect{inner.Min.x, inner.Min.y, inner.GetWidth(), inner.GetHeight()};
  // Floating windows are windows of their own, above the central panel.
  if (state.view.arrangement == WindowArrangement::Floating) {
    show_floating(state.view, state.loaded, state.compare, area, frame);
  } else {
    // Tiles are already a grid: a request made before the switch has nothing left to arrange.
    state.view.central.arrange_grid_request = 0;
  }
  return inner;
}

}  // namespace vexo
