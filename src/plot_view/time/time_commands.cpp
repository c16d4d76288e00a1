/*
 * Turns key presses and menu entries of a time plot into changes of its window: zoom, cursor step,
 * reference time, curve selection and display settings. Keys and menus share the same zoom
 * functions, which save the frame's bounds in the history and then post a pending x range instead
 * of changing the view directly. Arrow keys do not move the cursor either; the time they ask for
 * is returned to the caller. The frame supplies the cursor, bounds, extent and step that the
 * commands start from.
 */
#include "plot_view/time/time_commands.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"
#include "i18n/i18n.h"
#include "plot_model/common/view_history.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/letter_keys.h"
#include "plot_view/common/menu_helpers.h"

namespace vexo {
namespace {

// The cursor is a time while the zoom bounds are x-axis values, so it goes through the mapping
// before it can serve as a zoom centre.
double centre_of(const TimeCommandFrame& f) {
  return time_to_x(f.mapping, f.cursor);
}

}  // namespace

// 250 ms gives 0.25 s. Zero, negative, NaN and infinite steps all give 0.0001 s, so the result is
// finite and above zero and an arrow key has a step to move by.
double cursor_step_seconds(double step_ms) {
  const double s = step_ms / 1000.0;
  return std::isfinite(s) ? std::max(s, 0.0001) : 0.0001;
}

// Scales the distance from the centre to each bound, so the centre keeps its relative place.
// Bounds 10 to 20 around 12 with factor 0.5 give 11 to 16; with factor 2 they give 8 to 28, cut to
// 25 if the extent ends there. A centre outside the bounds is first brought to the nearer edge: 30
// acts as 20, and factor 0.5 then gives 15 to 20.
XRange zoomed_range(XRange bounds, XRange extent, double centre, double factor) {
  const double c = std::clamp(centre, bounds.lo, bounds.hi);
  double lo = std::max(c - (c - bounds.lo) * factor, extent.lo);
  double hi = std::min(c + (bounds.hi - c) * factor, extent.hi);
  // A NaN passes through the max and min above because it is their first argument and compares
  // false. Each side then falls back to the extent, so a NaN centre shows the whole of it.
  if (std::isnan(lo)) lo = extent.lo;
  if (std::isnan(hi)) hi = extent.hi;
  return {lo, hi};
}

// Goes through the history like the other zooms, so an undo can bring back the bounds seen before
// the jump to the full extent.
void zoom_show_all(PlotWindow& window, const TimeCommandFrame& frame) {
  record_view_step(window.zoom_undo, window.zoom_redo, frame.bounds);
  window.pending_x_range = frame.extent;
}

void zoom_by_factor(PlotWindow& window, const TimeCommandFrame& frame, double factor) {
  record_view_step(window.zoom_undo, window.zoom_redo, frame.bounds);
  window.pending_x_range = zoomed_range(frame.bounds, frame.extent, centre_of(frame), factor);
}

void undo_zoom(PlotWindow& window, XRange current) {
  // With no step to go back to, the result is empty and a range already pending stays as it is.
  if (auto r = step_view_back(window.zoom_undo, window.zoom_redo, current))
    window.pending_x_range = *r;
}

void redo_zoom(PlotWindow& window, XRange current) {
  // Redo puts the current range back without the history limit, as the undo list holds at
  // most one more entry than before the matching undo.
  if (window.zoom_redo.empty()) return;
  // Copied, since pop_back would leave a reference into the list dangling. With undo [A], redo [B]
  // and current range C, the result is undo [A, C], an empty redo list and B pending.
  const XRange target = window.zoom_redo.back();
  window.zoom_redo.pop_back();
  window.zoom_undo.push_back(current);
  window.pending_x_range = target;
}

void open_move_to(PlotWindow& window, double cursor) {
  window.moveto_open = true;
  // Rounded to the millisecond: a cursor at 12.3456 opens the field on 12.346.
  window.moveto_text = localize_numbers(fmt::format("{:.3f}", cursor));
}

std::optional<double> time_plot_keys(PlotWindow& window, const TimeCommandFrame& frame) {
  // While a text field has the focus the keys belong to it; otherwise typing a D or an H would
  // also place the reference or hide a curve.
  if (fw::text_field_has_focus()) return std::nullopt;
  fw::Keyboard& keys = fw::context().keyboard;
  const std::uint8_t ctrl = fw::command_modifier();
  std::optional<double> request;
  // Both arrows start from the frame's cursor, so if both arrive in one frame they do not add up
  // and Right wins. The time is not limited to the extent here.
  if (keys.consume_key_without(fw::Key::Left, kNotPlain)) request = frame.cursor - frame.step_s;
  if (keys.consume_key_without(fw::Key::Right, kNotPlain)) request = frame.cursor + frame.step_s;
  if (keys.consume_key_without(kKeyD, kNotPlain)) window.ref_time = frame.cursor;
  if (keys.consume_key(kKeyD, ctrl)) window.ref_time.reset();
  if (keys.consume_key(kKeyM, ctrl)) window.minmax_open = !window.minmax_open;
  if (keys.consume_key(kKeyM, fw::kShift))
    window.settings.time.show_minmax = !window.settings.time.show_minmax;
  if (keys.consume_key_without(kKeyInsert, kNotPlain)) open_move_to(window, frame.cursor);
  // The zoom commands below all work from the same frame.bounds, so when several keys arrive in
  // one frame the last range posted is the one that stays.
  if (keys.consume_key_without(fw::Key::Home, kNotPlain)) zoom_show_all(window, frame);
  // On layouts where + needs Shift, the bare key types =, so either character zooms in. The ||
  // stops at the first match, which keeps it to one zoom step per call.
  if (keys.consume_shortcut({0, -1, U'+'}) || keys.consume_shortcut({0, -1, U'='}))
    zoom_by_factor(window, frame, kZoomInFactor);
  if (keys.consume_shortcut({0, -1, U'-'})) zoom_by_factor(window, frame, kZoomOutFactor);
  if (keys.consume_key(kKeyZ, ctrl)) undo_zoom(window, frame.bounds);
  if (keys.consume_key(kKeyY, ctrl)) redo_zoom(window, frame.bounds);
  if (keys.consume_key_without(fw::Key::Tab, kNotPlain) && !window.curves.empty()) {
    const std::size_t n = window.curves.size();
    // Cycles in curve order: with three curves, none goes to 0, then 1, 2 and back to 0. A
    // selection past the end also restarts at 0. Hidden curves are not skipped, so H can show them
    // again.
    window.selected_curve =
        window.selected_curve && *window.selected_curve + 1 < n ? *window.selected_curve + 1 : 0;
  }
  // The selection is an index that may outlive its curve, hence the bounds test. Hiding keeps the
  // curve selected, so a second H brings it back.
  if (keys.consume_key_without(kKeyH, kNotPlain) && window.selected_curve &&
      *window.selected_curve < window.curves.size()) {
    PlotCurve& c = window.curves[*window.selected_curve];
    c.hidden = !c.hidden;
  }
  if (keys.consume_key_without(fw::Key::Escape, kNotPlain)) {
    // Escape undoes one thing at a time: the first press ends the placing and keeps the selected
    // curve, the next one clears the selection.
    if (window.ref_placing) {
      window.ref_placing = false;
    } else {
      window.selected_curve.reset();
    }
  }
  return request;
}

// The 0.1 ms minimum matches the 0.0001 s floor in cursor_step_seconds, so that floor does not
// alter a value set here; change the two together.
bool cursor_step_row(double& step_ms) {
  return drag_value_row(translate("pas ←/→", "step ←/→"), "cursor_step", step_ms,
                        {.speed = 1.0, .min = 0.1, .max = 60000.0, .suffix = " ms", .decimals = 1});
}

// Writes each choice into the window as soon as it is clicked. The label arrays are rebuilt on
// each call, so they follow the current language and must not become static.
void time_cursor_menu(PlotWindow& w, double cursor) {
  menu_caption(translate("Aspect", "Style"));
  const std::pair<CursorMode, const char*> modes[] = {
      {CursorMode::Vertical, "Vertical"},
      {CursorMode::Horizontal, "Horizontal"},
      {CursorMode::Intersection, "Intersection"},
      {CursorMode::MultipleCross, translate("Croix multiples", "Multiple cross")},
      {CursorMode::SingleCross, translate("Croix (sélection)", "Single cross")},
  };
  for (const auto& [mode, text] : modes) {
    if (keep_open_selectable(text, w.settings.time.cursor_mode == mode))
      w.settings.time.cursor_mode = mode;
  }
  ImGui::Separator();
  menu_caption(translate("Valeurs", "Values"));
  const std::pair<ValueMode, const char*> places[] = {
      {ValueMode::Right, translate("À droite", "Right")},
      {ValueMode::Left, translate("À gauche", "Left")},
      {ValueMode::Follow, translate("Suivre le curseur", "Follow cursor")},
  };
  for (const auto& [mode, text] : places) {
    if (keep_open_selectable(text, w.settings.time.value_mode == mode))
      w.settings.time.value_mode = mode;
  }
  ImGui::Separator();
  ImGui::Checkbox(translate("Bandeaux tours / secteurs", "Lap / sector bands"),
                  &w.settings.time.lap_bands);
  hover_text(translate(
      "Deux rubans en haut du graphique : les tours, puis les secteurs. Ils disent où l'on se "
      "trouve dans la séance sans avoir à compter les traits. Sans objet en Comparaison, où "
      "chaque sélection est un tour.",
      "Two ribbons at the top of the graph: laps, then sectors. They say where you are in the "
      "session without counting separators. Moot in Comparison, where each selection is a "
      "lap."));
  ImGui::Checkbox(translate("Écart remis à zéro en zoomant", "Delta re-zeroed when zooming"),
                  &w.settings.time.delta_rezero);
  hover_text(translate(
      "Un écart au tour de référence se cumule depuis le départ du tour : zoomé sur un virage, "
      "il y arrive déjà chargé de tout ce qui précède. Le remettre à zéro à l'entrée de la "
      "portion répond à la seule question qui vaille ici : combien ai-je pris ou perdu dans CE "
      "virage ?",
      "A delta to the reference lap accumulates from the lap's start: zoomed on a corner, it "
      "arrives already loaded with everything before it. Re-zeroing it at the portion's entry "
      "answers the only question that matters here: how much did I gain or lose in THIS "
      "corner?"));
  ImGui::Separator();
  menu_caption(translate("Ce qu'on lit", "What is read"));
  struct StatEntry {
    ReadoutStat stat;
    const char* text;
    const char* hover;
  };
  const StatEntry stats[] = {
      {ReadoutStat::Current, translate("Curseur", "Current"),
       translate("La valeur à l'instant du curseur.", "The value at the cursor's instant.")},
      {ReadoutStat::Min, "Min",
       translate("La plus petite valeur de la portion affichée.",
                 "The smallest value in the displayed portion.")},
      {ReadoutStat::Max, "Max",
       translate("La plus grande valeur de la portion affichée — la vitesse de pointe d'un "
                 "virage, par exemple.",
                 "The largest value in the displayed portion — a corner's peak speed, for "
                 "instance.")},
      {ReadoutStat::Range, translate("Étendue", "Range"),
       translate("Max moins min : l'amplitude parcourue sur la portion.",
                 "Max minus min: the amplitude covered over the portion.")},
      {ReadoutStat::Delta, "Δ",
       translate("Dernier point moins premier : ce que le canal a gagné ou perdu d'un bout à "
                 "l'autre, signe compris.",
                 "Last point minus first: what the channel gained or lost end to end, sign "
                 "included.")},
      {ReadoutStat::Average, translate("Moyenne", "Average"),
       translate("La moyenne des points affichés.", "The mean of the displayed points.")},
  };
  for (const StatEntry& e : stats) {
    // Stored on the window itself, not in settings.time like the choices above.
    if (keep_open_selectable(e.text, w.readout_stat == e.stat)) w.readout_stat = e.stat;
    hover_text(e.hover);
  }
  ImGui::Separator();
  cursor_step_row(w.settings.time.step_ms);
  ImGui::Checkbox(translate("Accrocher aux échantillons", "Snap to samples"),
                  &w.settings.time.snap_auto);
  icon_before("link");
  ImGui::Checkbox(translate("Axe X lié à l'espace", "X axis linked to space"),
                  &w.settings.time.linked);
  hover_text(translate("Décoché : la tuile garde son propre zoom X (vue contrôle qualité)",
                       "Unchecked: this tile keeps its own X zoom (quality-control view)"));
  menu_caption(translate("Axe horizontal", "Horizontal axis"));
  // Read once, before the entries, so a click on Time or Distance moves their mark on the next
  // frame.
  const XAxisMode mode = effective_x_mode(w);
  if (keep_open_selectable(translate("Temps", "Time"), mode == XAxisMode::Time)) {
    // x_axis and x_dist describe the same choice and are written together in the three entries;
    // x_dist is true for Distance alone.
    w.settings.time.x_axis = XAxisMode::Time;
    w.settings.time.x_dist = false;
  }
  hover_text(
      translate("Chaque tour depuis son départ. Bon pour juger un rythme, mauvais pour "
                "comparer un virage : un tour plus lent y arrive plus tard.",
                "Each lap from its own start. Good to judge a pace, poor to compare a "
                "corner: a slower lap gets there later."));
  if (keep_open_selectable("Distance", mode == XAxisMode::Distance)) {
    w.settings.time.x_axis = XAxisMode::Distance;
    w.settings.time.x_dist = true;
  }
  hover_text(
      translate("La distance parcourue depuis le départ du tour. Bien meilleur que le "
                "temps, mais elle dépend de la trajectoire : une ligne plus large "
                "allonge le tour.",
                "Distance travelled from the lap's start. Far better than time, but it "
                "depends on the line: a wider one lengthens the lap."));
  // Marked from the stored setting and not from mode, so Position stays marked even when
  // effective_x_mode resolves to another axis.
  if (keep_open_selectable("Position", w.settings.time.x_axis == XAxisMode::Position)) {
    w.settings.time.x_axis = XAxisMode::Position;
    w.settings.time.x_dist = false;
  }
  hover_text(translate(
      "L'endroit du tracé où l'on se trouve, par le point le plus proche au sol. Insensible à "
      "la trajectoire, c'est la méthode que Racelogic emploie par défaut. Demande du GPS "
      "propre, et la Comparaison.",
      "Where on the path you are, by the nearest point on the ground. Immune to the line "
      "taken, and Racelogic's default method. Needs clean GPS, and Comparison mode."));
  ImGui::Separator();
  if (ImGui::Button(translate("Aller à…  (Inser)", "Go to…  (Ins)"))) {
    open_move_to(w, cursor);
    // An ImGui button leaves its popup open, so the buttons that finish the user's task close it
    // themselves.
    ImGui::CloseCurrentPopup();
  }
  if (ImGui::Button(translate("Poser le datum  (D)", "Set datum  (D)"))) {
    w.ref_time = cursor;
    // The reference is now set, so a placement still waiting for a click in the graph is dropped.
    w.ref_placing = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::Separator();
  menu_caption(translate("Temps de référence", "Reference time"));
  icon_before("crosshair");
  // A plain Selectable closes the popup when clicked, which leaves the graph free for the click
  // that places the reference. Choosing it again cancels the placing.
  if (ImGui::Selectable(translate("Placer au clic…", "Place by click…"), w.ref_placing))
    w.ref_placing = !w.ref_placing;
  hover_text(
      translate("Cliquez ensuite dans le graphe pour poser la référence (trait rouge) ; "
                "le curseur affiche l'écart de temps et de valeur. Échap annule.",
                "Then click in the graph to set the reference (red line); the cursor "
                "shows the time and value delta. Esc cancels."));
  // The test comes first so that the button is drawn only while there is a reference to remove.
  if (w.ref_time && ImGui::Button(translate("Retirer le temps de référence  (Ctrl+D)",
                                            "Remove reference time  (Ctrl+D)"))) {
    w.ref_time.reset();
    w.ref_placing = false;
    ImGui::CloseCurrentPopup();
  }
}

void time_zoom_menu(PlotWindow& w, const TimeCommandFrame& frame) {
  if (ImGui::Selectable(translate("Tout afficher  (Début)", "Zoom max  (Home)")))
    zoom_show_all(w, frame);
  if (ImGui::Selectable(translate("Zoom avant  (+)", "Zoom in  (+)")))
    zoom_by_factor(w, frame, kZoomInFactor);
  if (ImGui::Selectable(translate("Zoom arrière  (−)", "Zoom out  (−)")))
    zoom_by_factor(w, frame, kZoomOutFactor);
  ImGui::Separator();
  // A disabled selectable cannot be clicked, so undo is not called on an empty list. The redo
  // entry tests its own list after this one has run and already sees the effect of an undo made in
  // the same frame.
  if (ImGui::Selectable(translate("Annuler le zoom  (Ctrl+Z)", "Zoom undo  (Ctrl+Z)"), false,
                        w.zoom_undo.empty() ? ImGuiSelectableFlags_Disabled : 0))
    undo_zoom(w, frame.bounds);
  if (ImGui::Selectable(translate("Rétablir le zoom  (Ctrl+Y)", "Zoom redo  (Ctrl+Y)"), false,
                        w.zoom_redo.empty() ? ImGuiSelectableFlags_Disabled : 0))
    redo_zoom(w, frame.bounds);
  ImGui::Separator();
  menu_caption(translate("Cadre : glisser bouton droit (Ctrl = aussi l'axe Y)",
                         "Box: drag right button (Ctrl = also Y axis)"));
}

}  // namespace vexo
