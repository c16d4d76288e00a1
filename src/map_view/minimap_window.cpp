// The frame of the circuit miniature, in order: the window placed (default rectangle, corner
// rule) and styled after its mode, the header and the drawing, then, once the window ended,
// the bookkeeping of what was shown, the buttons' effects, the click on the thumbnail and the
// revealed frame's timer.
#include "map_view/minimap_window.h"

#include <cmath>
#include <string>
#include <utility>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "i18n/i18n.h"

namespace vexo {
namespace {

// Corner order is left, top, right, bottom; place_minimap_window relies on it when it subtracts
// [0] from [2] for the width and [1] from [3] for the height.
CornerRect corners_of(const ImRect& r) {
  return {r.Min.x, r.Min.y, r.Max.x, r.Max.y};
}
ImVec2 vec(const std::array<float, 2>& p) {
  return {p[0], p[1]};
}

// How the window looks in each mode; pushed for Begin and popped right after it.
PushedStyle push_minimap_style(bool transparent, bool revealed) {
  // An opaque miniature keeps the theme as it is, so there is nothing to pop.
  if (!transparent) return {};
  if (revealed) {
    // The theme's frame, quieter: it floats over the plots only for a moment.
    const fw::Color border = fw::scaled(fw::context().visuals.window_outline, 0.35f);
    ImGui::PushStyleColor(ImGuiCol_Border, fw::to_im_vec4(border));
    // The counts are style variables first, then colours: here no variable and one colour.
    return PushedStyle{0, 1};
  }
  // Practically invisible, yet not fully transparent, so that it still takes clicks.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fw::to_im_vec4(fw::Color{6, 6, 6, 6}));
  ImGui::PushStyleColor(ImGuiCol_Border, ImVec4{0, 0, 0, 0});
  // Three variables and two colours, matching the pushes above. A push added or removed there must
  // change these counts, or ImGui's style stacks end up unbalanced.
  return PushedStyle{3, 2};
}

// A square header button with a 14-point icon in the palette's icon colour, filled while
// selected or hovered; its tooltip while hovered.
bool minimap_header_button(const char* icon, bool selected, const char* tooltip, ImVec2 pos,
                           float side) {
  // The icon name doubles as the ImGui ID, so two buttons with the same icon in one window would
  // clash. The button takes no layout space itself; minimap_header reserves the row.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImGuiID id = window->GetID(icon);
  const ImRect bb(pos, {pos.x + side, pos.y + side});
  // A clipped button is neither drawn nor clickable.
  if (!ImGui::ItemAdd(bb, id)) return false;
  bool hovered = false, held = false;
  const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  if (selected || hovered) {
    // Held wins over hovered, and hovered over selected, so a selected button still answers to the
    // pointer.
    const ImU32 fill = held      ? ImGui::GetColorU32(ImGuiCol_ButtonActive)
                       : hovered ? ImGui::GetColorU32(ImGuiCol_ButtonHovered)
                                 : fw::widget_color(fw::context().visuals.selection_fill);
    window->DrawList->AddRectFilled(bb.Min, bb.Max, fill, ImGui::GetStyle().FrameRounding);
  }
  const fw::Color tint = fw::current_palette().icon;
  fw::Image img = fw::icon_image(icon, 14, tint);
  img.tint = fw::widget_color(tint);
  fw::draw_image(window->DrawList, img,
                 {bb.GetCenter().x - img.size.x * 0.5f, bb.GetCenter().y - img.size.y * 0.5f});
  if (hovered) fw::tooltip(tooltip);
  return pressed;
}

// The title at the left and the buttons laid out from the right edge leftwards.
MinimapClicks minimap_header(const MinimapState& state, const char* title) {
  MinimapClicks b;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float side = std::max(ImGui::GetFrameHeight(), fw::pt(18));
  const float gap = ImGui::GetStyle().ItemInnerSpacing.x;
  const ImVec2 row = ImGui::GetCursorScreenPos();
  // Reserves the height of the row, since the buttons are placed by hand and do not move the
  // cursor. Without it the drawing area would start underneath them.
  ImGui::Dummy({1.0f, side});
  // With a right edge at 300, a side of 20 and a gap of 4, the buttons start at 280, 256 and, in
  // transparent mode, 232; the title is then clipped at 228.
  float x = window->WorkRect.Max.x - side;
  b.close = minimap_header_button(
      "x", false, translate("Fermer la miniature", "Close the thumbnail"), {x, row.y}, side);
  x -= side + gap;
  b.transparency = minimap_header_button(
      "eye-off", state.transparent,
      translate("Fond transparent : seule la trace se voit, par-dessus le reste. Un clic sur "
                "la miniature fait revenir le cadre.",
                "Transparent background: only the track shows, above everything else. A click "
                "on the thumbnail brings the frame back."),
      {x, row.y}, side);
  // Offered in transparent mode alone, because an opaque miniature shows its frame regardless of
  // `frame_revealed`.
  if (state.transparent) {
    x -= side + gap;
    b.hide = minimap_header_button("check", false, translate("Masquer le cadre", "Hide the frame"),
                                   {x, row.y}, side);
  }
  ImFont* f = ImGui::GetFont();
  const ImVec2 size = fw::text_size(f, title);
  // Ends one gap before the leftmost button, so a long title is cut instead of running under the
  // icons.
  window->DrawList->PushClipRect(row, {x - gap, row.y + side}, true);
  fw::draw_text(window->DrawList, f, {row.x, row.y + (side - size.y) * 0.5f},
                ImGui::GetColorU32(ImGuiCol_Text), title);
  window->DrawList->PopClipRect();
  return b;
}

void draw_minimap_track(const MinimapState& state, const std::vector<CarMarker>& markers,
                        const ImRect& area, bool halo) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const bool dark = fw::current_palette().dark != 0;
  // Track and cars share this one projection, which keeps the markers on the line. Without a
  // projection a centred message replaces the drawing, markers included.
  const auto projection = minimap_projection(state.track, corners_of(area));
  if (!projection) {
    const char* text = translate("Pas de trace GPS", "No GPS track");
    ImFont* f = fw::font(fw::FontId{11.0f, fw::Family::Proportional});
    const ImVec2 size = fw::text_size(f, text);
    fw::draw_text(list, f, {area.GetCenter().x - size.x * 0.5f, area.GetCenter().y - size.y * 0.5f},
                  fw::widget_color(fw::context().visuals.weak_text), text);
    return;
  }
  // Each stroke is one path, so the track costs one polyline however it is drawn.
  const auto stroke = [&](ImU32 colour, float width) {
    for (const LatLon& p : state.track)
      list->PathLineTo(vec(minimap_project(*projection, p[0], p[1])));
    list->PathStroke(colour, ImDrawFlags_None, width);
  };
  // Drawn first so that it lies underneath: 5 points against the track's 2 leaves 1.5 points
  // showing on each side, which keeps the line readable over whatever is behind the window.
  if (halo) {
    stroke(fw::to_im_u32(dark ? fw::Color{0, 0, 0, 190} : fw::Color{200, 200, 200, 200}),
           fw::pt(5.0f));
  }
  stroke(fw::to_im_u32(dark ? fw::opaque(225, 225, 225) : fw::opaque(40, 40, 40)), fw::pt(2.0f));
  const float radius = fw::pt(5.5f);
  for (const CarMarker& m : markers) {
    const ImVec2 p = vec(minimap_project(*projection, m.lat, m.lon));
    const ImU32 colour = fw::to_im_u32(fw::Color{m.color.r, m.color.g, m.color.b, m.color.a});
    list->AddCircleFilled(p, radius, colour);
    list->AddCircle(p, radius, IM_COL32_WHITE, 0, fw::pt(1.5f));
    // The heading is in radians, clockwise from the top of the screen: 0 points up and pi/2 points
    // right, since screen y grows downwards. The line starts at the centre, so 4.5 of its 10
    // points show beyond the disc.
    if (m.heading) {
      const float len = fw::pt(10.0f);
      const ImVec2 tip{p.x + len * static_cast<float>(std::sin(*m.heading)),
                       p.y - len * static_cast<float>(std::cos(*m.heading))};
      list->AddLine(p, tip, colour, fw::pt(2.0f));
    }
  }
}

// Placement and contents both ask this, so the window flags and the header agree on whether the
// frame is there.
bool minimap_frame_shown(const MinimapState& state) {
  return !state.transparent || state.frame_revealed;
}

}  // namespace

std::string minimap_window_name(const MinimapState& state) {
  // ImGui takes the ID from the part after ###, so a change of language keeps the same window. A
  // new generation makes a new ID, and the first-use size and position apply again.
  return std::string(translate("Miniature circuit", "Circuit thumbnail")) + "###miniature_circuit" +
         std::to_string(state.generation);
}

ImGuiWindowFlags place_minimap_window(MinimapState& state, const ImRect& area,
                                      PushedStyle& pushed) {
  const CornerRect area_corners = corners_of(area);
  // Taken out of the state, so a restored size is forced for a single frame and the user can
  // resize freely afterwards.
  const std::optional<CornerRect> pending = std::exchange(state.pending_rect, std::nullopt);
  const CornerRect initial = minimap_default_rect(area_corners, pending);
  // A restored rectangle gives its size only; the corner rule below places the window.
  ImGui::SetNextWindowSize({initial[2] - initial[0], initial[3] - initial[1]},
                           pending ? ImGuiCond_Always : ImGuiCond_FirstUseEver);
  // A starting place for a window first shown while the mouse button is down; otherwise the call
  // further down replaces it.
  ImGui::SetNextWindowPos({initial[0], initial[1]}, ImGuiCond_FirstUseEver);
  // The upper bound is raised to the minimum size, so an area smaller than the miniature does not
  // produce a maximum below the minimum.
  ImGui::SetNextWindowSizeConstraints(
      {kMinimapMinWidth, kMinimapMinHeight},
      {std::max(area.GetWidth(), kMinimapMinWidth), std::max(area.GetHeight(), kMinimapMinHeight)});
  // Setting the position on every frame would fight the drag. On release the corner rule takes
  // over again.
  if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    ImGui::SetNextWindowPos(vec(minimap_position(area_corners, state)));
  }
  pushed = push_minimap_style(state.transparent, state.frame_revealed);
  return minimap_frame_shown(state) ? ImGuiWindowFlags_None
                                    : ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize;
}

MinimapClicks minimap_window_contents(const MinimapState& state,
                                      const std::vector<CarMarker>& markers) {
  MinimapClicks clicks;
  clicks.frame_shown = minimap_frame_shown(state);
  if (clicks.frame_shown) {
    clicks = minimap_header(state, translate("Miniature circuit", "Circuit thumbnail"));
    // The header returns a fresh set of clicks, which overwrites the flag set above.
    clicks.frame_shown = true;
  }
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // The floor of 40 by 30 keeps the button's size above zero, which ImGui requires, even when the
  // header has used up the window.
  const ImVec2 size{std::max(avail.x, 40.0f), std::max(avail.y, 30.0f)};
  clicks.thumbnail = ImGui::InvisibleButton("minimap_area", size);
  const ImRect drawing(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // The halo belongs to the bare track; once the frame shows, the window has its own background.
  draw_minimap_track(state, markers, drawing, state.transparent && !clicks.frame_shown);
  return clicks;
}

std::optional<double> finish_minimap_frame(MinimapState& state, const ImRect& area,
                                           const std::optional<ImRect>& shown,
                                           const MinimapClicks& clicks,
                                           MinimapClock::time_point now) {
  // Without a rectangle there is nothing to note, but the clicks and the timer below are still
  // handled.
  if (shown) {
    MinimapPointer pointer;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    pointer.pos = {mouse.x, mouse.y};
    pointer.primary_held = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    pointer.dragging = ImGui::IsMouseDragging(ImGuiMouseButton_Left);
    note_minimap_shown(state, corners_of(area), corners_of(*shown), pointer, now);
  }
  if (clicks.close) state.open = false;
  if (clicks.transparency) toggle_minimap_transparency(state, now);
  if (clicks.hide) hide_minimap_frame(state);
  // Uses the visibility recorded when the contents were drawn, not the current state, which the
  // two lines above may just have changed.
  if (clicks.thumbnail) click_minimap(state, clicks.frame_shown, now);
  // Runs last, so the delay returned takes this frame's clicks into account. The same `now` goes
  // to all the steps, which keeps their times consistent.
  return tick_minimap_reveal(state, now);
}

}  // namespace vexo
