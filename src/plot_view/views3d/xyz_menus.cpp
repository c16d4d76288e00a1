/*
 * Builds the menus that choose which channels an XYZ plot shows and how it is viewed. The X axis
 * is the first entry of xy_x_curves, while Y and Z are entries 0 and 1 of curves, so adding or
 * removing a curve changes which axes exist. xyz_plot_settings opens one submenu per axis, and
 * these share the same rows for channel, filter and calibration. Changes are written directly into
 * the window, except a calibration edit, which is left in pending_calibration.
 */
#include "plot_view/views3d/xyz_menus.h"

#include <imgui.h>

#include <string>
#include <string_view>

#include "VexoFramework/palette.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_stats.h"
#include "plot_model/views3d/xyz_model.h"
#include "plot_view/common/channel_picker.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/common/weak_text.h"

namespace vexo {
namespace {

CurveColor xyz_series_colour(std::size_t k) {
  // The modulo keeps the index within the eight series colours, so k = 9 takes colour 1 again.
  const fw::Color c = fw::current_palette().series[k % 8];
  return {c.r, c.g, c.b, c.a};
}

// The channel, filter and calibration rows of the curve `index` of `curves`.
void xyz_axis_rows(PlotWindow& w, const Dataset& session, std::vector<PlotCurve>& curves,
                   std::size_t index) {
  if (index >= curves.size()) return;
  curve_channel_menu(session, translate("Canal…", "Channel…"), curves, index);
  // The index is tested again because the channel menu was handed the list itself, and the rows
  // below refer to an entry of it.
  if (index >= curves.size()) return;
  curve_filter_button(session, curves[index]);
  if (auto edit = channel_calibration_menu(session, curves[index].channel))
    w.pending_calibration = std::move(edit);
}

// A first curve on channel 0 for an axis whose list is empty, so the rows have one to change.
void xyz_first_curve(std::vector<PlotCurve>& curves, const Dataset& session, std::size_t colour) {
  if (curves.empty()) curves.push_back(new_plot_curve(0, xyz_series_colour(colour), session));
}

// Joins the axis name, the curve's label or a "none" text, and the identifier. ImGui takes the
// identity of a label from the "###" part on, so an open submenu stays open when the channel or
// the language changes its visible text.
std::string xyz_axis_title(const char* fr, const char* en, const Dataset& session,
                           const std::vector<PlotCurve>& curves, std::size_t index,
                           const char* id) {
  std::string title = translate(fr, en);
  title += " — ";
  title += index < curves.size() ? curve_label(session, curves[index])
                                 : std::string(translate("(aucun)", "(none)"));
  title += id;
  return title;
}

void xyz_add_z_menu(PlotWindow& w, const Dataset& session) {
  if (!begin_submenu(translate("Ajouter un axe Z…###xyz_add_z", "Add a Z axis…###xyz_add_z")))
    return;
  if (const auto picked = channel_picker_menu(session, std::nullopt)) {
    // Without any curve the new one is the first of the list: the Y axis.
    w.curves.push_back(new_plot_curve(*picked, xyz_series_colour(2), session));
    // Closes the menu once a channel is picked, so one opening adds one curve.
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndMenu();
}

}  // namespace

// Opening this menu is enough to create the X curve when the list is empty. The submenu title was
// built before that, so it names the new curve from the next frame.
void xyz_x_axis_menu(PlotWindow& w, const Dataset& session) {
  xyz_first_curve(w.xy_x_curves, session, 0);
  xyz_axis_rows(w, session, w.xy_x_curves, 0);
}

void xyz_y_axis_menu(PlotWindow& w, const Dataset& session) {
  xyz_first_curve(w.curves, session, 1);
  xyz_axis_rows(w, session, w.curves, 0);
}

void xyz_z_axis_menu(PlotWindow& w, const Dataset& session) {
  xyz_axis_rows(w, session, w.curves, 1);
  // Removes each curve after the first, not just entry 1: with three curves, removing entry 1
  // alone would move the third into its place and make it the Z axis. Going from the end leaves
  // the remaining indices unchanged.
  if (ImGui::Button(translate("Retirer l'axe Z", "Remove Z axis"))) {
    while (w.curves.size() > 1) remove_window_curve(w, w.curves.size() - 1);
    ImGui::CloseCurrentPopup();
  }
}

void xyz_plot_settings(PlotWindow& w, const Dataset& session) {
  ImGui::TextUnformatted(translate("Fenêtre XYZ (3D)", "XYZ window (3D)"));
  small_weak_text(translate("Glisser : pivoter · molette : zoom · clic : curseur",
                            "Drag: rotate · wheel: zoom · click: cursor"));
  ImGui::Separator();
  ImGui::TextUnformatted("Axes");
  if (begin_submenu(
          xyz_axis_title("Axe X", "X axis", session, w.xy_x_curves, 0, "###xyz_x_axis").c_str())) {
    xyz_x_axis_menu(w, session);
    ImGui::EndMenu();
  }
  if (begin_submenu(
          xyz_axis_title("Axe Y", "Y axis", session, w.curves, 0, "###xyz_y_axis").c_str())) {
    xyz_y_axis_menu(w, session);
    ImGui::EndMenu();
  }
  // The second curve is the Z axis, so its menu needs two entries; with fewer, the entry for
  // adding one takes its place.
  if (w.curves.size() < 2) {
    xyz_add_z_menu(w, session);
  } else if (begin_submenu(xyz_axis_title("Axe Z", "Z axis", session, w.curves, 1, "###xyz_z_axis")
                               .c_str())) {
    xyz_z_axis_menu(w, session);
    ImGui::EndMenu();
  }
  ImGui::Separator();
  ImGui::Checkbox(
      translate("Perspective (sinon orthographique)", "Perspective (else orthographic)"),
      &w.settings.xyz.xyz_persp);
  ImGui::Checkbox(translate("Relier les points (chronologie)", "Connect points (time order)"),
                  &w.settings.xyz.xyz_connect);
  ImGui::Checkbox(translate("Suivre le zoom (période visible)", "Follow zoom (visible period)"),
                  &w.settings.xyz.xyz_follow);
  // Resets the angles and the zoom, leaving the projection, joining and period choices alone.
  if (ImGui::Button(translate("Réinitialiser la vue", "Reset view"))) {
    w.settings.xyz.xyz_yaw = kXyzDefaultYaw;
    w.settings.xyz.xyz_pitch = kXyzDefaultPitch;
    w.settings.xyz.xyz_zoom = kXyzDefaultZoom;
  }
}

}  // namespace vexo
