/*
 * Draws the settings popup of an X/Y window and writes the choices straight into that window. The
 * top-level function opens and closes the popup, and the settings function lays out its submenus:
 * X axis, Y channels, mode, points, layout and zoom. Two actions are held back as requests during
 * the drawing, the removal of a curve and a calibration, and are carried out once the channel
 * submenus are closed off. View changes are left as a pending view or a reset request rather than
 * applied here.
 */
#include "plot_view/xy/xy_settings_popup.h"

#include <fmt/format.h>
#include <imgui.h>

#include <string>
#include <utility>
#include <variant>

#include "VexoFramework/color.h"
#include "VexoFramework/kept_inside.h"
#include "VexoFramework/palette.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/view_history.h"
#include "plot_view/common/channel_picker.h"
#include "plot_view/common/curve_rows.h"
#include "plot_view/common/menu_helpers.h"

namespace vexo {
namespace {

// What one drawing of the popup defers until the Y channels submenu is drawn, so that no
// curve list changes while it is being walked.
struct XyPopupRequests {
  // An index into the Y curves as they stood during the walk. A channel added in the same drawing
  // goes to the end of the list, so the index still names the same curve.
  std::optional<std::size_t> removal;
  std::optional<CalibrationRequest> calibration;
};

// Colours repeat after eight: series 7 has the last one and series 8 takes the first again.
CurveColor xy_series_colour(std::size_t k) {
  const fw::Color c = fw::current_palette().series[k % 8];
  return {c.r, c.g, c.b, c.a};
}

// A submenu whose button text is drawn in a curve's colour; the content keeps the menu's.
bool xy_coloured_menu(const std::string& label, CurveColor colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4({colour.r, colour.g, colour.b, colour.a}));
  // The colour is popped straight after the submenu is begun, open or not, which keeps it off the
  // content and the style stack balanced. The caller owes an EndMenu only when this returns true.
  const bool open = begin_submenu(label.c_str());
  ImGui::PopStyleColor();
  return open;
}

// Needs an X curve to exist, since it takes the front of the list; the caller tests for it.
void xy_x_axis_menu(PlotWindow& w, const Dataset& session, XyPopupRequests& requests) {
  curve_channel_menu(session, translate("Canal →", "Channel →"), w.xy_x_curves, 0);
  // Taken only after the channel menu, which is handed the whole list, so that this reference
  // reads the list as that menu left it.
  PlotCurve& x = w.xy_x_curves.front();
  curve_menu_head_rows(session, x, requests.calibration);
}

void xy_x_channel_pick(PlotWindow& w, const Dataset& session) {
  if (const auto picked = channel_picker_menu(session, std::nullopt))
    w.xy_x_curves.push_back(new_plot_curve(*picked, xy_series_colour(0), session));
}

void xy_y_curve_menu(PlotWindow& w, std::size_t index, std::size_t count, const Dataset& session,
                     XyPopupRequests& requests) {
  PlotCurve& c = w.curves[index];
  curve_menu_head_rows(session, c, requests.calibration);
  ImGui::Separator();
  if (keep_open_selectable(translate("Cacher  (H)", "Hide  (H)"), c.hidden)) c.hidden = !c.hidden;
  curve_best_fit_row(c);
  if (std::holds_alternative<YLayoutManual>(w.y_layout)) curve_band_row(c);
  // The last Y curve stays: an X/Y window without one has nothing to draw.
  if (count >= 2 && ImGui::Button(translate("Supprimer", "Remove"))) {
    requests.removal = index;
    ImGui::CloseCurrentPopup();
  }
}

std::optional<std::size_t> xy_add_y_channel_pick(const Dataset& session) {
  return channel_picker_menu(session, std::nullopt);
}

void xy_y_channels_menu(PlotWindow& w, const Dataset& session, XyPopupRequests& requests) {
  // The count stays valid for the whole loop because nothing is added or erased before it ends.
  const std::size_t count = w.curves.size();
  for (std::size_t i = 0; i < count; ++i) {
    ImGui::PushID(static_cast<int>(i));
    const PlotCurve& c = w.curves[i];
    // ImGui makes the ID from the part after ### alone, so a new channel name does not close an
    // open submenu. As every curve shares that part, the pushed index is what tells them apart.
    if (xy_coloured_menu("● " + curve_label(session, c) + "###xy_y_curve", c.color)) {
      xy_y_curve_menu(w, i, count, session, requests);
      ImGui::EndMenu();
    }
    ImGui::PopID();
  }
  ImGui::Separator();
  std::optional<std::size_t> picked;
  if (begin_submenu(translate("Ajouter un canal Y…", "Add a Y channel…"))) {
    picked = xy_add_y_channel_pick(session);
    ImGui::EndMenu();
  }
  if (picked) {
    // The X curve counts as well, having taken colour 0: with one X and two Y curves the new one
    // gets colour 3.
    const std::size_t colour = w.curves.size() + w.xy_x_curves.size();
    w.curves.push_back(new_plot_curve(*picked, xy_series_colour(colour), session));
  }
}

void xy_mode_menu(PlotWindow& w) {
  const std::pair<XyMode, const char*> modes[] = {
      {XyMode::Graph, translate("Graphe", "Graph")},
      {XyMode::Smooth, translate("Lissé (densité)", "Smooth (density)")},
      {XyMode::Percent, translate("Pourcent", "Percent")},
  };
  for (const auto& [mode, text] : modes) {
    // The Selectable stands first because it draws the row; the second test makes a click on the
    // current mode do nothing.
    if (ImGui::Selectable(text, w.settings.xy.xy_mode == mode) && w.settings.xy.xy_mode != mode) {
      // The Graph mode's vertical axis is the band space, the grids' the Y values: the
      // view held by one mode would show the other's content off screen.
      const bool graph_before = w.settings.xy.xy_mode == XyMode::Graph;
      w.settings.xy.xy_mode = mode;
      // Going from Graph to Smooth or back resets the view, whereas going between Smooth and
      // Percent keeps it.
      if (graph_before != (mode == XyMode::Graph)) w.reset_view_request = true;
    }
  }
  menu_caption(translate("Lissé/Pourcent : 1er couple X/Y uniquement",
                         "Smooth/Percent: first X/Y pair only"));
}

void xy_marker_picker(PlotWindow& w) {
  // With the points off, the rows below stay visible but greyed. The checkbox is drawn before this
  // call, so ticking it enables them in the same frame.
  ImGui::BeginDisabled(!w.settings.xy.xy_points);
  ImGui::Separator();
  ImGui::TextUnformatted(translate("Forme", "Shape"));
  const std::pair<XyMarker, const char*> markers[] = {
      {XyMarker::Circle, translate("● Cercle", "● Circle")},
      {XyMarker::Diamond, translate("♦ Diamant", "♦ Diamond")},
      {XyMarker::Square, translate("■ Carré", "■ Square")},
      {XyMarker::Cross, translate("✖ Croix", "✖ Cross")},
      {XyMarker::Plus, "+ Plus"},
      {XyMarker::Asterisk, translate("✳ Astérisque", "✳ Asterisk")},
  };
  for (const auto& [marker, text] : markers) {
    if (keep_open_selectable(text, w.settings.xy.xy_marker == marker))
      w.settings.xy.xy_marker = marker;
  }
  ImGui::Separator();
  marker_diameter_row(w.settings.xy.xy_point_radius);
  ImGui::Checkbox(translate("Plein", "Filled"), &w.settings.xy.xy_point_filled);
  ImGui::EndDisabled();
}

void xy_points_menu(PlotWindow& w) {
  ImGui::Checkbox(translate("Nuage de points", "Scatter (points)"), &w.settings.xy.xy_points);
  hover_text(translate("Trace les couples (x, y) en points non connectés",
                       "Draws the (x, y) pairs as unconnected points"));
  xy_marker_picker(w);
}

void xy_y_layout_menu(PlotWindow& w) {
  // Only the type of the argument counts, not its value: the test is whether the layout currently
  // holds that alternative.
  const auto is = [&](auto tag) { return std::holds_alternative<decltype(tag)>(w.y_layout); };
  if (ImGui::Selectable(translate("Parallèle", "Parallel"), is(YLayoutLanes{})))
    w.y_layout = YLayoutLanes{};
  if (ImGui::Selectable(translate("Superposé", "Overlay"), is(YLayoutOverlay{})))
    w.y_layout = YLayoutOverlay{};
  if (ImGui::Selectable(translate("Manuel", "Manual"), is(YLayoutManual{})))
    w.y_layout = YLayoutManual{};
}

void xy_zoom_menu(PlotWindow& w, double x_lower, double x_upper, const PlotBounds& current) {
  if (ImGui::Selectable(translate("Tout afficher  (Début)", "Zoom max  (Home)"))) {
    // The current view is recorded before the new one is set pending, so that the undo row has
    // something to return to.
    record_view_step(w.view_undo, w.view_redo, current);
    w.pending_view = PlotBounds{x_lower, x_upper, -0.02, 1.02};
  }
  const ImGuiSelectableFlags no_undo = w.view_undo.empty() ? ImGuiSelectableFlags_Disabled : 0;
  if (ImGui::Selectable(translate("Annuler le zoom  (Ctrl+Z)", "Zoom undo  (Ctrl+Z)"), false,
                        no_undo)) {
    // When there is no step to take, the pending view is left as it was.
    if (auto back = step_view_back(w.view_undo, w.view_redo, current)) w.pending_view = *back;
  }
  const ImGuiSelectableFlags no_redo = w.view_redo.empty() ? ImGuiSelectableFlags_Disabled : 0;
  if (ImGui::Selectable(translate("Rétablir le zoom  (Ctrl+Y)", "Zoom redo  (Ctrl+Y)"), false,
                        no_redo)) {
    if (auto forward = step_view_forward(w.view_undo, w.view_redo, current))
      w.pending_view = *forward;
  }
  menu_caption(
      translate("Cadre : glisser bouton droit — +/− : zoom", "Box: right-drag — +/−: zoom"));
}

}  // namespace

void xy_context_menu(PlotWindow& window, bool open, const Dataset& session, double x_lower,
                     double x_upper, std::optional<PlotBounds> bounds) {
  char id[48];
  // One byte is kept back for the terminator written below, as format_to_n adds none. Even a
  // 20-digit id makes only 31 characters, so ids are not cut into equal names.
  const auto end = fmt::format_to_n(id, sizeof id - 1, "xy_settings{}", window.id).out;
  *end = '\0';
  // Opening is asked for only on the frame where `open` is true, but the function must go on being
  // called on later frames for the popup to stay drawn.
  if (open) ImGui::OpenPopup(id);
  if (!fw::begin_popup_inside_display(id)) return;
  xy_plot_settings(window, session, x_lower, x_upper, bounds);
  ImGui::EndPopup();
}

// Without `bounds` the Zoom submenu is left out, as its rows need a current view to record.
void xy_plot_settings(PlotWindow& w, const Dataset& session, double x_lower, double x_upper,
                      std::optional<PlotBounds> bounds) {
  XyPopupRequests requests;
  menu_caption(translate("Fenêtre X/Y", "X/Y window"));

  if (!w.xy_x_curves.empty()) {
    const PlotCurve& x = w.xy_x_curves.front();
    // The fixed part after ### keeps this submenu open while the channel name in its label
    // changes, as it does when another X channel is picked.
    const std::string label = std::string(translate("Axe X —", "X axis —")) + " " +
                              curve_label(session, x) + "###xy_x_axis";
    if (xy_coloured_menu(label, x.color)) {
      xy_x_axis_menu(w, session, requests);
      ImGui::EndMenu();
    }
  } else if (begin_submenu(
                 translate("Axe X — choisir…###xy_x_pick", "X axis — pick…###xy_x_pick"))) {
    xy_x_channel_pick(w, session);
    ImGui::EndMenu();
  }

  if (begin_submenu(translate("Canaux Y###xy_y_channels", "Y channels###xy_y_channels"))) {
    xy_y_channels_menu(w, session, requests);
    ImGui::EndMenu();
  }
  // Both the selected and the single curve are indices, and an erase moves the later curves down:
  // with curve 1 gone, curve 2 becomes curve 1. They are dropped rather than left to name a
  // neighbour.
  if (requests.removal && *requests.removal < w.curves.size()) {
    w.curves.erase(w.curves.begin() + static_cast<std::ptrdiff_t>(*requests.removal));
    w.selected_curve.reset();
    w.single_curve.reset();
  }
  // Moved only when there is one, so that an ordinary frame does not wipe a calibration still
  // pending in the window.
  if (requests.calibration) w.pending_calibration = std::move(requests.calibration);

  ImGui::Separator();
  if (begin_submenu("Mode")) {
    xy_mode_menu(w);
    ImGui::EndMenu();
  }
  // The mode is read after its own submenu has run, so leaving Graph removes this entry in the
  // same frame.
  if (w.settings.xy.xy_mode == XyMode::Graph && begin_submenu("Points")) {
    xy_points_menu(w);
    ImGui::EndMenu();
  }
  if (begin_submenu(translate("Disposition Y###xy_y_layout", "Y layout###xy_y_layout"))) {
    xy_y_layout_menu(w);
    ImGui::EndMenu();
  }
  if (bounds && begin_submenu("Zoom")) {
    xy_zoom_menu(w, x_lower, x_upper, *bounds);
    ImGui::EndMenu();
  }
  ImGui::Separator();
  if (ImGui::Selectable("Best Fit — coefficients…", w.fit_window_open))
    w.fit_window_open = !w.fit_window_open;
}

}  // namespace vexo
