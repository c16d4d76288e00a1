/*
 * Draws a tile tree into a rectangle of the current ImGui window and turns mouse input into edits
 * of that tree. One call per frame lays the tree out, applies a drop, separator drags and tab
 * presses, and only then draws, so the picture shows the tree as already edited. A layout is a
 * snapshot, so each step that reports a change is followed by a new layout before later steps use
 * its rectangles. What the pointer touches passes from the input steps to the drawing steps in one
 * small struct, while a drag or grab lives in the tree between frames.
 */
#include "VexoFramework/tiling/tiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo::fw {
namespace {

// How far beyond a separator's gap the pointer can grab it, on each side (points): the gap
// itself is a single point wide.
constexpr float kGrabRadius = 4;

// The window's id for the role seeds the hash, so a tab and a separator with the same numbers get
// different ids. That seed also includes the pushed tree id, which keeps two trees in one window
// apart.
ImGuiID item_id(ImGuiWindow* window, const char* role, TileId tile, std::uint64_t index = 0) {
  const std::uint64_t data[2] = {tile, index};
  return ImHashData(data, sizeof data, window->GetID(role));
}

// Titles asked for once per frame, in the order the layout needs them.
class Titles {
 public:
  // Only references are kept, so the tree and the behavior must outlive this object.
  Titles(const TileTree& tree, const TileBehavior& behavior) : tree_(tree), behavior_(behavior) {}
  // Measuring and drawing a tab get the same string, because the first answer is kept. The
  // returned reference survives later insertions, as an unordered_map does not move its elements
  // when it grows. A pane without a title callback gets an empty title.
  const std::string& of(TileId tile) {
    auto it = cache_.find(tile);
    if (it != cache_.end()) return it->second;
    std::string text;
    if (const PaneKey* key = tree_.pane(tile)) {
      if (behavior_.tile_title) text = behavior_.tile_title(*key);
    } else if (const Container* c = tree_.container(tile)) {
      text = container_kind_name(c->kind);
    }
    return cache_.emplace(tile, std::move(text)).first->second;
  }

 private:
  const TileTree& tree_;
  const TileBehavior& behavior_;
  std::unordered_map<TileId, std::string> cache_;
};

// What the pointer is over or holds in this frame: `separator` is an index into the layout's
// separator list, `tab` is a tile id. Both start empty each frame.
struct Hot {
  std::optional<std::size_t> separator;
  std::optional<TileId> tab;
};

// A grabbed separator follows the pointer; a free one under it can be grabbed. True when a
// share changed.
bool handle_separators(TileTree& tree, const TileLayout& layout, const TileMetrics& m,
                       bool host_hovered, Hot& hot) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* window = g.CurrentWindow;
  const ImVec2 mouse = g.IO.MousePos;
  bool resized = false;
  for (std::size_t i = 0; i < layout.separators.size(); ++i) {
    const SeparatorLayout& s = layout.separators[i];
    // Index and set are packed into one number, which stays unique while the set is below 3: index
    // 2 with set 1 gives 7, index 2 with set 2 gives 8.
    const ImGuiID id =
        item_id(window, "separator", s.container, s.index * 3 + static_cast<unsigned>(s.set));
    // Separators are not submitted as ImGui items, so ImGui has to be told that the id still
    // exists; otherwise it would drop the active id and end the drag.
    ImGui::KeepAliveID(id);
    // Only the direction across the gap is widened: a gap 1 point wide can be grabbed over 9
    // points.
    ImRect zone = s.gap;
    const float grab = pt(kGrabRadius);
    if (s.along_x) {
      zone.Min.x -= grab;
      zone.Max.x += grab;
    } else {
      zone.Min.y -= grab;
      zone.Max.y += grab;
    }
    const float boundary = s.along_x ? s.gap.Min.x : s.gap.Min.y;
    const float pointer = s.along_x ? mouse.x : mouse.y;
    // The widened zones of neighbours can overlap; the first one in layout order wins, because
    // `hot.separator` is then set.
    if (g.ActiveId == 0 && !hot.separator && !tree.drag && host_hovered && zone.Contains(mouse)) {
      hot.separator = i;
      if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        ImGui::SetActiveID(id, window);
        tree.grab = SeparatorGrab{pointer - boundary};
      }
    }
    // This also runs in the frame of the grab, since the id has just become active; the requested
    // position is then the boundary itself.
    if (g.ActiveId == id) {
      hot.separator = i;
      if (g.IO.MouseDown[ImGuiMouseButton_Left]) {
        // The grab can be empty while the id is still active, for instance after the tree was
        // rebuilt with the button down. Taking a new offset keeps the boundary from jumping to the
        // pointer.
        if (!tree.grab) tree.grab = SeparatorGrab{pointer - boundary};
        // With the boundary at 100 and the grab at 103 the offset is 3, so a pointer at 150 asks
        // for a boundary at 147.
        resized |= drag_separator(tree, s, pointer - tree.grab->offset, m.min_size);
      } else {
        ImGui::ClearActiveID();
        tree.grab.reset();
      }
    }
    if (hot.separator == i) {
      ImGui::SetMouseCursor(s.along_x ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    }
  }
  return resized;
}

// Tab presses show their tile and start drags. True when a group's shown tab changed.
bool handle_tabs(TileTree& tree, const TileLayout& layout, Hot& hot, TilesFrame& out) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  bool switched = false;
  for (const TabBarLayout& bar : layout.tab_bars) {
    for (const TabLayout& tab : bar.tabs) {
      const ImGuiID id = item_id(window, "tab", tab.tile);
      if (!ImGui::ItemAdd(tab.rect, id)) continue;
      bool hovered = false, held = false;
      // PressedOnClick reports the press when the button goes down, so the tab is shown before a
      // drag can begin, and `held` stays true while the button is down.
      const bool pressed =
          ImGui::ButtonBehavior(tab.rect, id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
      if (hovered) hot.tab = tab.tile;
      if (pressed) {
        Container* group = tree.container(bar.group);
        // Compared with the child really shown, not with `active`: in a group with children 5 and
        // 7 and `active` 0, a press on 5 changes nothing.
        if (group && shown_child(*group) != tab.tile) {
          group->active = tab.tile;
          switched = true;
        }
        // The tab of a container can be switched to and dragged, but only panes are reported as
        // clicked.
        if (const PaneKey* key = tree.pane(tab.tile)) {
          out.clicked_tile = tab.tile;
          out.clicked_pane = *key;
        }
      }
      // ImGui counts a drag only after the pointer has moved past its threshold, so a plain press
      // does not start one.
      if (held && !tree.drag && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        tree.drag = TileDrag{tab.tile};
      }
    }
  }
  return switched;
}

void draw_tab_bars(const TileTree& tree, const TileLayout& layout, const TileMetrics& m,
                   const Hot& hot, Titles& titles) {
  const Palette& pal = current_palette();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImFont* f = font(TextStyle::Body);
  const float rounding = context().visuals.inactive.corner_radius;
  ImGui::PushFont(f);
  for (const TabBarLayout& bar : layout.tab_bars) {
    dl->AddRectFilled(bar.bar.Min, bar.bar.Max, widget_color(pal.faint_fill));
    dl->AddLine({bar.bar.Min.x, bar.bar.Max.y - 0.5f}, {bar.bar.Max.x, bar.bar.Max.y - 0.5f},
                widget_color(pal.border_faint));
    const Container* group = tree.container(bar.group);
    const TileId shown = group ? shown_child(*group) : 0;
    for (const TabLayout& tab : bar.tabs) {
      const bool active = tab.tile == shown;
      if (active || hot.tab == tab.tile) {
        dl->AddRectFilled(tab.rect.Min, tab.rect.Max,
                          widget_color(active ? pal.panel_fill : pal.hover_fill), rounding,
                          ImDrawFlags_RoundCornersTop);
      }
      if (active) {
        // The outline reaches one corner radius below the tab, so with a radius of 4 its bottom
        // edge lies 4 pixels under the tab's foot instead of closing it off.
        dl->AddRect(tab.rect.Min, tab.rect.Max + ImVec2(0, rounding),
                    widget_color(pal.border_faint), rounding, ImDrawFlags_RoundCornersTop);
      }
      const std::string& title = titles.of(tab.tile);
      // Limited to half the tab, so the room for text never turns negative: a tab 10 wide with a
      // spacing of 8 gets a pad of 5 and no text room.
      const float pad = std::min(m.tab_title_spacing, tab.rect.GetWidth() * 0.5f);
      const ImVec2 size = text_size(f, title);
      const ImVec2 min{tab.rect.Min.x + pad, tab.rect.GetCenter().y - size.y * 0.5f};
      const ImVec2 max{tab.rect.Max.x - pad, min.y + size.y};
      ImGui::PushStyleColor(ImGuiCol_Text, widget_color(active ? pal.text : pal.text_muted));
      ImGui::RenderTextEllipsis(dl, min, max, max.x, max.x, title.c_str(),
                                title.c_str() + title.size(), &size);
      ImGui::PopStyleColor();
    }
  }
  ImGui::PopFont();
}

void draw_separators(const TileLayout& layout, const Hot& hot) {
  const Palette& pal = current_palette();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < layout.separators.size(); ++i) {
    const SeparatorLayout& s = layout.separators[i];
    const bool lit = hot.separator == i;
    // A lit separator is widened around the centre of its gap without moving any tile; an unlit
    // one stays at least one pixel thick at small zooms.
    const float thick =
        lit ? pt(2) : std::max(1.0f, s.along_x ? s.gap.GetWidth() : s.gap.GetHeight());
    const ImVec2 c = s.gap.GetCenter();
    const ImRect r =
        s.along_x ? ImRect({c.x - thick * 0.5f, s.gap.Min.y}, {c.x + thick * 0.5f, s.gap.Max.y})
                  : ImRect({s.gap.Min.x, c.y - thick * 0.5f}, {s.gap.Max.x, c.y + thick * 0.5f});
    dl->AddRectFilled(r.Min, r.Max, widget_color(lit ? pal.accent : pal.border_faint));
  }
}

void draw_bodies(TileTree& tree, const TileLayout& layout, const TileBehavior& behavior) {
  for (TileId tile : layout.panes) {
    const auto it = tree.rects.find(tile);
    const PaneKey* key = tree.pane(tile);
    if (it == tree.rects.end() || !key) continue;
    const ImRect rect = im_rect(it->second);
    // ImGui reads a child size of 0 or less as "the rest of the window".
    if (rect.GetWidth() < 1 || rect.GetHeight() < 1) continue;
    // A copy, so the key given to the callback stays valid even if the callback edits the tree and
    // removes this tile.
    const PaneKey pane = *key;
    ImGui::SetCursorScreenPos(rect.Min);
    // The name depends on the tile and not on its position, so a pane keeps its child window, and
    // with it the scroll position, when it moves within the tree.
    if (ImGui::BeginChild(fmt::format("tile_{}", tile).c_str(), rect.GetSize(), false)) {
      // The area around the tiles has no margins; the menus, tooltips and framed children a
      // pane opens keep the theme's, as they have in a floating window.
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, theme_window_padding());
      if (behavior.tile_pane_ui) behavior.tile_pane_ui(rect, tile, pane);
      ImGui::PopStyleVar();
    }
    // ImGui requires EndChild even when BeginChild returned false.
    ImGui::EndChild();
  }
}

// Call only while `tree.drag` is set. The foreground list lies above the pane child windows, which
// would otherwise cover the preview.
void draw_drag(const TileTree& tree, const TileLayout& layout, const ImRect& area,
               const TileOptions& options, const TileMetrics& m, Titles& titles) {
  const Palette& pal = current_palette();
  ImDrawList* fg = ImGui::GetForegroundDrawList();
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  if (area.Contains(mouse)) {
    if (const auto target = drop_target_at(tree, layout, mouse)) {
      TileTree trial = tree;  // shown only where the drop would change something
      // The move runs on the copy; the preview rectangle comes from the untouched tree, which the
      // layout and the target describe.
      if (move_tile(trial, tree.drag->tile, *target, options.simplify)) {
        const ImRect r = drop_preview_rect(tree, layout, *target);
        fg->AddRectFilled(r.Min, r.Max, widget_color(scaled(pal.accent, 0.25f)));
        fg->AddRect(r.Min, r.Max, widget_color(pal.accent), 0, 0, pt(2));
      }
    }
  }
  ImFont* f = font(TextStyle::Body);
  const std::string& title = titles.of(tree.drag->tile);
  const ImVec2 size = text_size(f, title);
  const ImVec2 min = mouse + pt(12, 12);
  const ImVec2 max = min + ImVec2(size.x + 2 * m.tab_title_spacing, m.tab_bar_height);
  fg->AddRectFilled(min, max, widget_color(pal.panel_fill), pt(4));
  fg->AddRect(min, max, widget_color(pal.accent), pt(4));
  draw_text(fg, f, {min.x + m.tab_title_spacing, (min.y + max.y - size.y) * 0.5f},
            widget_color(pal.text), title);
}

}  // namespace

// The values are matched to the fields of TileMetrics by position, so their order here must follow
// the struct.
TileMetrics tile_metrics(const TileOptions& o) {
  return {pt(o.tab_bar_height), pt(o.gap_width), pt(o.min_size), pt(o.tab_title_spacing)};
}

TilesFrame draw_tiles(TileTree& tree, const ImRect& area, const TileBehavior& behavior,
                      const TileOptions& options) {
  TilesFrame out;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) {
    tree.rects.clear();  // nothing of it is on screen
    return out;
  }
  ImGuiIO& io = ImGui::GetIO();
  // Copied before the tree is tidied, so a change made by `simplify` is reported too. Rectangles,
  // drag and grab are left out of the comparison.
  const auto start_tiles = tree.tiles;
  const auto start_root = tree.root;
  ImGui::PushID(tree.id.c_str());

  const TileMetrics m = tile_metrics(options);
  simplify(tree, options.simplify);
  Titles titles(tree, behavior);
  ImFont* f = font(TextStyle::Body);
  // Includes the padding that draw_tab_bars takes off again: a title 50 wide with a spacing of 8
  // asks for 66.
  const auto tab_width = [&](TileId t) {
    return text_size(f, titles.of(t)).x + 2 * m.tab_title_spacing;
  };
  const auto relayout = [&] { return layout_tiles(tree, area, m, tab_width); };
  TileLayout layout = relayout();
  // The pane bodies are child windows, so the flag is needed for the pointer to count as inside
  // while it is over a body.
  const bool host_hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);

  // The dragged tile may be gone since the last frame, by tidying or by the caller.
  if (tree.drag && !tree.find(tree.drag->tile)) tree.drag.reset();
  // Tests that the button is up, not that it was released in this frame, so a release missed while
  // the tiles were not drawn still ends the drag. Outside the area nothing is moved.
  if (tree.drag && !io.MouseDown[ImGuiMouseButton_Left]) {
    if (area.Contains(io.MousePos)) {
      if (const auto target = drop_target_at(tree, layout, io.MousePos)) {
        if (move_tile(tree, tree.drag->tile, *target, options.simplify)) layout = relayout();
      }
    }
    tree.drag.reset();
  }

  Hot hot;
  // Separators go first, so a press where a grab zone overlaps a tab or a body belongs to the
  // separator. The change of the active id shows that it took the press, which is then not
  // reported as a pane click.
  const bool grabbed_before = GImGui->ActiveId != 0;
  if (handle_separators(tree, layout, m, host_hovered, hot)) layout = relayout();
  const bool separator_took_click = !grabbed_before && GImGui->ActiveId != 0;
  if (handle_tabs(tree, layout, hot, out)) layout = relayout();

  if (host_hovered && !separator_took_click && !out.clicked_tile) {
    // Any of the three buttons counts, but at most one click is reported: the lowest pressed
    // button decides.
    for (int button = 0; button < 3; ++button) {
      if (!ImGui::IsMouseClicked(button)) continue;
      for (TileId pane : layout.panes) {
        if (im_rect(tree.rects[pane]).Contains(io.MousePos)) {
          out.clicked_tile = pane;
          out.clicked_pane = *tree.pane(pane);
          break;
        }
      }
      break;
    }
  }

  // Keeps bars and lit separators inside the area; the clip is popped before the bodies, which
  // clip through their own child windows.
  window->DrawList->PushClipRect(area.Min, area.Max, true);
  draw_tab_bars(tree, layout, m, hot, titles);
  draw_separators(layout, hot);
  window->DrawList->PopClipRect();
  draw_bodies(tree, layout, behavior);
  if (tree.drag) {
    out.dragging = true;
    draw_drag(tree, layout, area, options, m, titles);
  }

  // The bodies moved the cursor, so it is put back and the whole area is submitted as one item;
  // what the caller draws next starts below it.
  ImGui::SetCursorScreenPos(area.Min);
  ImGui::ItemSize(area.GetSize());
  ImGui::PopID();
  // Edits made by a pane's callback during the draw count as well, since the comparison comes
  // last.
  out.changed = start_root != tree.root || start_tiles != tree.tiles;
  return out;
}

}  // namespace vexo::fw
