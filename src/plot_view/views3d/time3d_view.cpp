/*
 * Draws one frame of a 3D view of curves against time and handles its input. time_plot_3d first
 * applies drag, wheel and page keys to the window, then builds the projection and the scene from
 * the changed values, so a movement shows in the same frame. Painting goes through one
 * Time3dFrame, which carries the projection, the scene and the palette to the helpers. The front
 * plane also leaves its screen points there, and a click is tested against them, so picking has to
 * follow painting. The settings menu comes last and writes straight into the window.
 */
#include "plot_view/views3d/time3d_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/context.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/plot/plot.h"
#include "VexoFramework/plot_background.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_report_model.h"
#include "plot_model/views3d/time3d_model.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/common/view_region.h"
#include "plot_view/common/weak_text.h"
#include "plot_view/reports/report_cells.h"

namespace vexo {
namespace {

using fw::Align;

constexpr const char* kTime3dRegion = "time3d_view";
constexpr fw::FontId kTime3dFont{11.0f, fw::Family::Monospace};
constexpr fw::FontId kTime3dFrontLabelFont{12.0f, fw::Family::Monospace};
constexpr fw::FontId kTime3dLegendFont{12.5f, fw::Family::Monospace};

ImU32 time3d_u32(CurveColor c) {
  return fw::to_im_u32(report_colour(c));
}
ImVec2 time3d_im(Vec2f p) {
  return {p.x, p.y};
}

// Holds what the paint helpers share for one frame. The scene and palette pointers are borrowed
// from time_plot_3d, so they must be set before a plane is painted and the frame must not outlive
// that call. The picks pair a screen position with a time and stay empty until the front plane is
// painted.
struct Time3dFrame {
  ImDrawList* painter = nullptr;
  ImRect rect;
  Time3dProjection projection;
  const Time3dScene* scene = nullptr;
  std::vector<ImVec2> line;  // reused from plane to plane
  std::vector<Time3dPick> picks;
  const fw::Palette* palette = nullptr;  // the frame's

  ImVec2 at(float x, float y, float z) const {
    return time3d_im(time3d_project(projection, x, y, z));
  }
};

// [SECTION] Input

void time3d_input(PlotWindow& window, const ViewRegion& region, std::size_t visible) {
  // A drag counts while the view is held, even if the pointer has left it, whereas the wheel and
  // the keys below need the pointer over the view.
  if (region.active && (region.drag.x != 0.0f || region.drag.y != 0.0f))
    time3d_drag(window, region.drag.x, region.drag.y);
  if (!region.hovered) return;
  // The wheel zooms the view rather than scrolling the window around it.
  ImGui::SetItemUsingMouseWheel();
  time3d_wheel(window, ImGui::GetIO().MouseWheel * fw::plot::kPointsPerWheelNotch);
  // With one curve or none there is no other plane to bring forward, so the page keys are left
  // unconsumed for other users of the keyboard.
  if (visible <= 1) return;
  fw::Keyboard& keys = fw::context().keyboard;
  if (keys.consume_key(fw::Key::PageDown))
    window.fx3d_front = time3d_page_down(window.fx3d_front, visible);
  if (keys.consume_key(fw::Key::PageUp))
    window.fx3d_front = time3d_page_up(window.fx3d_front, visible);
}

// [SECTION] Planes

void paint_time3d_plane(Time3dFrame& f, const PlotCurve& curve, const Time3dPlane& plane,
                        bool front) {
  // The plane stands at one depth y, with x running along time and z along the value. Fill,
  // outline, curve, cursor and texts are laid over one another in that order, so moving a step
  // changes what covers what.
  const fw::Palette& pal = *f.palette;
  const float y = plane.depth;
  const float X = kTime3dHalfWidth, Z = kTime3dHalfHeight;
  const ImVec2 corners[4] = {f.at(-X, y, -Z), f.at(X, y, -Z), f.at(X, y, Z), f.at(-X, y, Z)};
  f.painter->AddQuadFilled(corners[0], corners[1], corners[2], corners[3],
                           time3d_u32(time3d_with_alpha(curve.color, front ? 20 : 12)));
  f.painter->AddPolyline(corners, 4, time3d_u32(time3d_with_alpha(curve.color, front ? 150 : 70)),
                         ImDrawFlags_Closed, front ? 1.4f : 0.8f);

  // Clearing keeps the vector's capacity, so later planes and their curves reuse the memory of the
  // first one.
  f.line.clear();
  // The same projected point serves the drawn line and, on the front plane, the pick list. A click
  // therefore matches exactly what is on screen, and the curves behind cannot be picked.
  for (const Time3dLinePoint& p : plane.points) {
    f.line.push_back(f.at(p.x, y, p.z));
    if (front) f.picks.push_back({{f.line.back().x, f.line.back().y}, p.time});
  }
  // A line needs two points. A front curve with a single point draws no line here, yet that point
  // is already in the picks and can be clicked.
  if (f.line.size() >= 2) {
    const ImU32 colour =
        front ? time3d_u32(curve.color) : time3d_u32(scaled_curve_colour(curve.color, 0.75));
    f.painter->AddPolyline(f.line.data(), static_cast<int>(f.line.size()), colour, ImDrawFlags_None,
                           front ? 2.2f : 1.2f);
  }

  // The cursor has the same x on each plane, so its vertical lines mark one moment through the
  // whole stack. Behind the front plane it is darker and thinner.
  const float xc = f.scene->cursor_x;
  const ImU32 cursor = fw::to_im_u32(pal.cursor);
  f.painter->AddLine(f.at(xc, y, -Z), f.at(xc, y, Z),
                     front ? cursor : fw::to_im_u32(fw::scaled(pal.cursor, 0.45f)),
                     front ? 1.6f : 0.9f);
  // The dot is optional: without a value in dot_z the cursor line is drawn alone.
  if (plane.dot_z)
    f.painter->AddCircleFilled(f.at(xc, y, *plane.dot_z), front ? 3.4f : 2.2f, cursor);

  fw::paint_localized_text(
      f.painter, f.at(-X, y, 0.43f), {Align::Min, Align::Max}, std::string_view(plane.label),
      front ? kTime3dFrontLabelFont : kTime3dFont,
      front ? time3d_u32(curve.color) : time3d_u32(scaled_curve_colour(curve.color, 0.7)));
  // Range and period texts belong to the front plane alone; on the planes behind they would
  // overlap its labels.
  if (!front) return;
  const Time3dFrontTexts texts = time3d_front_texts(plane.range, f.scene->period);
  const ImU32 text = fw::to_im_u32(pal.plot_text);
  fw::paint_localized_text(f.painter, f.at(-0.63f, y, Z), {Align::Max, Align::Center},
                           std::string_view(texts.range_max), kTime3dFont, text);
  fw::paint_localized_text(f.painter, f.at(-0.63f, y, -Z), {Align::Max, Align::Center},
                           std::string_view(texts.range_min), kTime3dFont, text);
  fw::paint_localized_text(f.painter, f.at(-X, y, -0.43f), {Align::Center, Align::Min},
                           std::string_view(texts.start), kTime3dFont, text);
  fw::paint_localized_text(f.painter, f.at(X, y, -0.43f), {Align::Center, Align::Min},
                           std::string_view(texts.end), kTime3dFont, text);
}

// Stacks the legend lines from the top of the view, on the left for ValueMode::Left and on the
// right for the other modes. The right-hand lines are aligned by their end, so texts of different
// lengths share the right edge.
void paint_time3d_legend(const Time3dFrame& f, ValueMode mode) {
  const bool left = mode == ValueMode::Left;
  for (std::size_t i = 0; i < f.scene->legend.size(); ++i) {
    const Time3dLegendLine& line = f.scene->legend[i];
    // Lines are 17 pixels apart, starting 6 below the top edge: the third line, i = 2, starts at 6
    // + 34 = 40 pixels.
    const float top = f.rect.Min.y + 6.0f + 17.0f * static_cast<float>(i);
    const ImVec2 at = left ? ImVec2{f.rect.Min.x + 8.0f, top} : ImVec2{f.rect.Max.x - 8.0f, top};
    fw::paint_localized_text(f.painter, at, {left ? Align::Min : Align::Max, Align::Min},
                             std::string_view(line.text), kTime3dLegendFont,
                             time3d_u32(line.color));
  }
}

}  // namespace

std::optional<double> time_plot_3d(PlotWindow& window, const FrameContext& ctx,
                                   const Dataset& session) {
  const ViewRegion region = take_view_region(kTime3dRegion, window.id);
  const std::size_t visible = time3d_visible_curves(window.curves).size();
  // Input comes before the projection and the scene are computed, since both read the yaw, pitch,
  // zoom and front curve it may change. It also has to follow take_view_region closely, because
  // the wheel claim applies to the item submitted last.
  time3d_input(window, region, visible);

  Time3dFrame f;
  f.painter = region.painter;
  f.rect = region.rect;
  f.projection = time3d_projection(
      window.settings.time3d.fx3d_yaw, window.settings.time3d.fx3d_pitch,
      window.settings.time3d.fx3d_zoom, {f.rect.Min.x, f.rect.Min.y}, {f.rect.Max.x, f.rect.Max.y});
  // The scene lives in this function, and the frame keeps just a pointer to it.
  const Time3dScene scene = time3d_scene(window, ctx, session, ctx.cursor_s);
  f.scene = &scene;

  f.painter->PushClipRect(f.rect.Min, f.rect.Max, true);
  fw::paint_plot_background(f.painter, f.rect.Min, f.rect.Max);
  const fw::Palette& pal = frame_palette(ctx);
  f.palette = &pal;
  if (scene.planes.empty()) {
    fw::paint_localized_text(f.painter, f.rect.GetCenter(), {Align::Center, Align::Center},
                             translate("Aucune courbe visible — glissez des canaux ici.",
                                       "No visible curve — drop channels here."),
                             kTime3dFont, fw::to_im_u32(pal.plot_text));
  }
  // Back to front, so that the front plane covers the others.
  for (std::size_t k = scene.planes.size(); k-- > 0;) {
    // Plane 0 is the front one and is painted last. plane.curve is an index into window.curves,
    // not a position among the visible curves.
    const Time3dPlane& plane = scene.planes[k];
    paint_time3d_plane(f, window.curves[plane.curve], plane, k == 0);
  }
  paint_time3d_legend(f, window.settings.time.value_mode);

  std::optional<double> moved;
  // ImGui reports a position far outside the screen when there is no mouse, hence the validity
  // test. An empty scene leaves no picks, so a click there moves nothing.
  if (region.clicked && ImGui::IsMousePosValid() && !f.picks.empty()) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (const auto t = time3d_pick(f.picks, {mouse.x, mouse.y})) {
      moved = *t;
      // This frame was painted with the old cursor, so another one is needed to show the new
      // position.
      fw::context().request_repaint();
    }
  }

  fw::paint_localized_text(
      f.painter, {f.rect.Min.x + 6.0f, f.rect.Max.y - 4.0f}, {Align::Min, Align::Max},
      time3d_info_text(window.settings.time3d.fx3d_yaw, window.settings.time3d.fx3d_pitch,
                       window.settings.time3d.fx3d_zoom),
      kTime3dFont, fw::to_im_u32(pal.plot_text));
  f.painter->PopClipRect();

  // The menu comes after the clip rectangle is popped and the view is painted, so a setting
  // changed in it shows from the next frame.
  if (begin_view_popup(kTime3dRegion, window.id, region.right_clicked)) {
    time_plot_3d_settings(window, session);
    end_view_popup();
  }
  return moved;
}

void time_plot_3d_settings(PlotWindow& window, const Dataset& session) {
  menu_caption(translate("Vue 3D (plans par courbe)", "3D view (per-curve planes)"));
  ImGui::Checkbox(translate("Vue 3D active", "3D view enabled"), &window.settings.time3d.fx3d);
  hover_text(translate("Décocher pour revenir au tracé 2D classique",
                       "Uncheck to return to the classic 2D plot"));
  const std::vector<std::size_t> visible = time3d_visible_curves(window.curves);
  const std::size_t n = visible.size();
  if (n > 1 && begin_submenu(translate("Courbe au premier plan", "Front curve"))) {
    // The stored front index can exceed the number of curves now visible, so it is wrapped: a
    // stored 4 with 3 visible curves marks row 1.
    const std::size_t front = window.fx3d_front % n;
    for (std::size_t i = 0; i < n; ++i) {
      const PlotCurve& curve = window.curves[visible[i]];
      const std::string row = "● " + curve_label(session, curve);
      // Two curves may have the same label, and ImGui would then give their rows the same
      // identifier. The row number keeps them apart.
      ImGui::PushID(static_cast<int>(i));
      ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(report_colour(curve.color)));
      // What is stored is the position in the visible list, not the index in window.curves,
      // matching the count the page keys work with.
      if (ImGui::Selectable(row.c_str(), i == front)) window.fx3d_front = i;
      ImGui::PopStyleColor();
      ImGui::PopID();
    }
    ImGui::EndMenu();
  }
  // Restores the angles and the zoom; the front curve and the 3D switch stay as they are.
  if (ImGui::Button(translate("Réinitialiser la vue", "Reset view"))) {
    window.settings.time3d.fx3d_yaw = kTime3dYaw;
    window.settings.time3d.fx3d_pitch = kTime3dPitch;
    window.settings.time3d.fx3d_zoom = kTime3dZoom;
  }
  small_weak_text(translate("Période = zoom des fenêtres temps (axe lié).",
                            "Period = the time windows' linked zoom."));
}

}  // namespace vexo
