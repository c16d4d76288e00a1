/*
 * Draws the panes of the window kinds outside the tiles, as panels stacked on an edge or as
 * floating windows. A frame of floating windows runs in order: the area is compared with the last
 * one, kept places are worked out, each kind draws its windows, and the rectangles they ended at
 * are settled back. Bodies leave closes in a PaneActions, applied once the loop over the panes is
 * over, while a cursor moved in a floating window reaches the next one at once.
 */
#include "app/layout/kind_windows.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "plot_view/common/floating_window.h"
#include "session/layout/central_panes.h"
#include "session/layout/floating_panes.h"
#include "session/shell/kind_state.h"
#include "session/video/video_views.h"
#include "session/view/floating_layout.h"

namespace vexo {

namespace {

// A floating-only kind passes even while the windows tile; the others wait for the floating
// arrangement. Callers dereference `kind.floating` on the strength of this test.
bool floats_now(const WindowKind& kind, const ViewState& view) {
  if (!kind.floating || !kind.draw) return false;
  if (kind.arrangements & kArrangeFloatingOnly) return true;
  return (kind.arrangements & kArrangeFloating) != 0 &&
         view.arrangement == WindowArrangement::Floating;
}

// ImGui hashes only what follows "###", so a title that changes with the language or the data
// keeps the same window. Kind 3, pane 7 titled "Speed" gives "Speed###kind3_7".
std::string window_name_of(const WindowKind& kind, const KindReads& state, std::uint64_t id) {
  if (kind.window_name) return kind.window_name(state, id);
  const std::string title = kind.title ? kind.title(state, id) : std::string();
  return fmt::format("{}###kind{}_{}", title, kind.id, id);
}

std::vector<PaneRef> open_panes(const WindowKind& kind, const KindReads& state) {
  std::vector<PaneRef> panes;
  kind_panes(state, kind, panes);
  return panes;
}

// Points into the view's own list so the caller can write the new place back; null when the pane
// has no record there.
KindPane* kind_pane_of(ViewState& view, const PaneRef& pane) {
  const auto it = std::find_if(view.panes.begin(), view.panes.end(),
                               [&](const KindPane& p) { return p.pane == pane; });
  return it == view.panes.end() ? nullptr : &*it;
}

void stack_panel(fw::PanelStack& panels, const PanelPlace& place, const char* id,
                 const std::function<void()>& body) {
  const fw::Palette& palette = fw::current_palette();
  const auto& [left, right, top, bottom] = place.margins;
  const fw::PanelStyle style{.size = place.size,
                             .min_size = place.min_size,
                             .exact = place.exact,
                             .resizable = place.resizable,
                             .fill = place.bar ? palette.bar_fill : palette.panel_fill,
                             .margins = {left, right, top, bottom}};
  switch (place.edge) {
    case PanelPlace::Edge::Left:
      panels.left(id, style, body);
      break;
    case PanelPlace::Edge::Right:
      panels.right(id, style, body);
      break;
    case PanelPlace::Edge::Top:
      panels.top(id, style, body);
      break;
    case PanelPlace::Edge::Bottom:
      panels.bottom(id, style, body);
      break;
  }
}

// One PaneActions gathers what the panels of the stage ask for. They all get the same `frame`, so
// a cursor moved in one panel is stored only after the last is drawn.
std::optional<CommandRequest> show_panels_of_stage(fw::PanelStack& panels, KindState& state,
                                                   PanelStage stage, const FrameContext& frame) {
  PaneActions actions;
  for (const WindowKind& kind : state.kinds.all()) {
    if (!(kind.arrangements & kArrangeSidePanel) || !kind.panel || !kind.draw) continue;
    if (kind.panel->stage != stage) continue;
    for (const PaneRef& pane : open_panes(kind, kind_reads(state))) {
      // Kinds with several panes need distinct panel ids: "notes" with pane 4 becomes "notes4".
      const std::string id = kind.one_per_tab ? std::string(kind.panel->id)
                                              : fmt::format("{}{}", kind.panel->id, pane.id);
      stack_panel(panels, *kind.panel, id.c_str(),
                  [&] { kind.draw(state, frame, pane.id, actions); });
    }
  }
  if (actions.cursor) state.loaded.cursor_time = *actions.cursor;
  apply_pane_closes(state, actions);
  // A member of a local is not moved implicitly on return, hence the explicit move.
  return std::move(actions.command);
}

}  // namespace

// Called after drawing, by the tiles as well, because closing a pane changes the lists being
// walked. A pane whose kind is unknown or cannot close is skipped.
void apply_pane_closes(KindState& state, const PaneActions& actions) {
  for (const PaneRef& pane : actions.close) {
    if (const WindowKind* kind = state.kinds.find(pane.kind); kind && kind->close) {
      kind->close(state, pane.id);
    }
  }
  if (actions.add_video_view && state.media.video) add_video_view(*state.media.video);
}

namespace {

// Counts the padding of both sides: 8 by 6 gives margins of 16 by 12.
WindowMargins window_margins() {
  const ImVec2 pad = ImGui::GetStyle().WindowPadding;
  return WindowMargins{pad.x * 2, pad.y * 2};
}

// The open panes of the kinds that keep their floating place, in the order of the kinds.
std::vector<FloatingPane> floating_panes(KindState& state) {
  std::vector<FloatingPane> out;
  for (const WindowKind& kind : state.kinds.all()) {
    if (!kind.floating_place || !floats_now(kind, state.view)) continue;
    const FloatingFrame& frame = *kind.floating;
    // Sizes given in points are scaled to pixels: with `fw::pt(1.0f)` at 1.5, a width of 300
    // becomes 450.
    const float scale = frame.in_points ? fw::pt(1.0f) : 1.0f;
    for (const PaneRef& pane : open_panes(kind, kind_reads(state))) {
      if (auto place = kind.floating_place(state, pane.id)) {
        // The entry points at the kind's own frame, so the list must not outlive the kinds.
        out.push_back(
            FloatingPane{pane, *place, &frame, Vec2f{frame.width * scale, frame.height * scale}});
      }
    }
  }
  return out;
}

// Where the window of a pane without records of its own stands: given back from the tab's
// place when the area moved or the window is new (a layout restored it).
FloatingRequests kept_place(KindPane* kept, const std::string& name, const ScreenRect& area,
                            bool area_moved) {
  // Left empty outside the two cases below, so the saved rectangle is not imposed again on a
  // window the user is moving.
  FloatingRequests requests;
  if (kept && kept->rect && (area_moved || !ImGui::FindWindowByName(name.c_str()))) {
    const OuterRect r = outer_from_relative(*kept->rect, area);
    requests.outer = ImRect(r.left, r.top, r.right, r.bottom);
  }
  return requests;
}

// `area_moved`: the central area is not the one the windows were last placed over, so the
// places kept in the tab are given again. The windows of kinds that keep their place are
// added to `shown`.
void show_windows_of(const WindowKind& kind, KindState& state, const FrameContext& frame,
                     const ImRect& central, bool area_moved,
                     std::vector<ShownFloatingPane>& shown) {
  if (!floats_now(kind, state.view)) return;
  // Floating-only kinds are drawn even with no dataset shown.
  if (!(kind.arrangements & kArrangeFloatingOnly) && !shown_dataset(state.loaded)) return;
  // The list may not change while its windows are drawn: closes and new panes wait.
  const KindReads reads = kind_reads(state);
  const std::vector<PaneRef> panes = open_panes(kind, reads);
  if (panes.empty()) return;
  const auto body = kind.draw_window ? kind.draw_window : kind.draw;
  // Each window sees the cursor where the windows drawn before it moved it.
  FrameContext live = frame;
  // Kinds drawn earlier in this frame may have moved the cursor since `frame` was built.
  live.cursor_s = state.loaded.cursor_time;
  const ScreenRect area{central.Min.x, central.Min.y, central.GetWidth(), central.GetHeight()};
  PaneActions actions;
  for (const PaneRef& pane : panes) {
    const std::string name = window_name_of(kind, reads, pane.id);
    FloatingRequests requests;
    KindPane* kept = nullptr;
    if (kind.floating_place) {
      const auto place = kind.floating_place(state, pane.id);
      // A pane without a place record gets no window this frame, and the loop goes on to the next.
      if (!place) continue;
      requests = FloatingRequests{place->placement, place->maximize_request};
    } else {
      // A pane the kind keeps no record of keeps its place in the tab, which a layout restores.
      kept = kind_pane_of(state.view, pane);
      requests = kept_place(kept, name, area, area_moved);
    }
    PushedStyle pushed;
    // The hook runs before the window begins; its flags and the styles it pushed are both handed
    // to `framed_window`.
    const int extra =
        kind.framing.before_begin ? kind.framing.before_begin(state, pane.id, area, pushed) : 0;
    const FramedWindow framed = framed_window(
        name, *kind.floating, central, requests,
        [&] {
          body(state, live, pane.id, actions);
          // `actions` is shared by the kind's windows, so a cursor set at 12.5 by the first is
          // written again after the second, unless that one set another.
          if (actions.cursor) {
            state.loaded.cursor_time = *actions.cursor;
            live.cursor_s = *actions.cursor;
          }
        },
        extra, pushed);
    const ImRect& r = framed.outer;
    const OuterRect outer{r.Min.x, r.Min.y, r.Max.x, r.Max.y};
    if (kind.framing.after_end) {
      // Stays empty when the window was not shown, so the hook can tell that from a real
      // rectangle.
      std::optional<std::array<float, 4>> shown_at;
      if (framed.shown)
        shown_at = std::array<float, 4>{outer.left, outer.top, outer.right, outer.bottom};
      if (const auto due =
              kind.framing.after_end(state, pane.id, area, shown_at, FrameClock::now())) {
        fw::context().request_repaint(*due);
      }
    }
    if (kind.floating_place) {
      shown.push_back(ShownFloatingPane{pane, outer, framed.dragged, kind.floating->snaps});
    } else if (kept && area.width >= 1 && area.height >= 1) {
      kept->rect = relative_from_outer(outer, area);
    }
    if (framed.closed) actions.close.push_back(pane);
  }
  apply_pane_closes(state, actions);
  if (kind.drop_closed) kind.drop_closed(state);
}

}  // namespace

// Places must be worked out before the windows are drawn and settled after, since drawing reads
// the records and yields the final rectangles.
void show_kind_windows(KindState state, const FrameContext& frame, const ImRect& central) {
  const ScreenRect area{central.Min.x, central.Min.y, central.GetWidth(), central.GetHeight()};
  std::optional<ScreenRect>& last = state.view.central.kind_windows_area;
  const bool moved = area_changed(last, area);
  // A collapsed area is not remembered: after widths of 800, 0 and 800, the third frame is
  // compared with the first. The comparison above must come before this overwrite.
  if (area.width >= 1 && area.height >= 1) last = area;
  const bool floating = state.view.arrangement == WindowArrangement::Floating;
  const WindowMargins margins = window_margins();
  if (floating) {
    const std::vector<FloatingPane> panes = floating_panes(state);
    if (place_floating_panes(panes, area, margins, state.view.central)) {
      fw::context().request_repaint();
    }
    // New panes are cascaded only with a dataset shown, as their windows are not drawn without
    // one.
    if (shown_dataset(state.loaded)) cascade_new_panes(panes, area, margins);
  }
  std::vector<ShownFloatingPane> shown;
  for (const WindowKind& kind : state.kinds.all()) {
    show_windows_of(kind, state, frame, central, moved, shown);
  }
  // The list is read afresh, because closes applied while drawing may have removed panes from the
  // one placed above.
  if (floating) settle_floating_panes(floating_panes(state), shown, area, margins);
}

std::optional<CommandRequest> show_kind_panels(fw::PanelStack& panels, KindState state,
                                               const FrameContext& frame) {
  return show_panels_of_stage(panels, state, PanelStage::Central, frame);
}

std::optional<CommandRequest> show_kind_panels(fw::PanelStack& panels, KindState state,
                                               PanelStage stage) {
  // Bodies drawn through this overload receive a default FrameContext, so they cannot take the
  // live cursor from it.
  return show_panels_of_stage(panels, state, stage, FrameContext{});
}

}  // namespace vexo
