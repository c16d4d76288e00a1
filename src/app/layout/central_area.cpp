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
#include "i18n/i18n.h"
#include "session/layout/central_panes.h"
#include "session/shell/kind_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

fw::PaneKey to_key(const WindowKinds& kinds, const PaneRef& p) {
  return fw::PaneKey{p.kind, pane_key_id(kinds, p)};
}
PaneRef to_ref(const fw::PaneKey& k) {
  return PaneRef{static_cast<std::uint8_t>(k.kind), k.id};
}

std::string tile_title(const KindReads& state, const PaneRef& pane) {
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
std::optional<RelativeRect> saved_place(const KindReads& state, const PaneRef& pane) {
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

std::vector<TilePane> tile_panes(const KindReads& state) {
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

void show_tiles(KindState& state, std::span<const TilePane> tiles, const ImRect& area,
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
  for (const WindowKind& kind : kinds.all()) {
    if (kind.drop_closed) kind.drop_closed(state);
  }
}

}  // namespace

ImRect show_central_area(KindState state, fw::PanelStack& panels, const FrameContext& frame) {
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
          show_tiles(state, tile_panes(kind_reads(state)), content, frame);
        }
      });
  // Floating windows are windows of their own, above the central panel, which the kinds'
  // host shows next. Tiles are already a grid: a request made before the switch has nothing
  // left to arrange.
  if (state.view.arrangement != WindowArrangement::Floating) {
    state.view.central.arrange_grid_request = 0;
  }
  return inner;
}

}  // namespace vexo
