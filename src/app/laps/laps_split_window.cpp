/*
 * Draws the window that sets how a session is split into laps and lists the laps that result.
 * Settings are edited in place in LapConfig and reported through the changed flag, while a cut at
 * the cursor, drawing a gate, zooming, and erasing or merging a lap are returned as requests in
 * LapsSplitRequests. The session is read-only here, so the list and the lap 0 message show the
 * laps as last computed, and an edit appears in them once the caller has acted on the result.
 */
#include "app/laps/laps_split_window.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/menu.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "i18n/i18n.h"
#include "plot_view/common/channel_picker.h"
#include "plot_view/common/drag_value.h"
#include "session/laps/split_window_laps.h"
#include "session/layout/central_panes.h"

namespace vexo {

namespace {

// Shared by the buttons, the row height and the right alignment, so the three stay in step when it
// changes.
constexpr float kRowButton = 20.0f;  // points, the lap rows' icon buttons

// Refers to the last item submitted, so it has to directly follow its widget. Disabled items count
// as hovered too, which keeps the gate button's hint readable while a gate is being drawn.
void split_tooltip(std::string_view text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    fw::tooltip(text);
  }
}

void wrapped_text(std::string_view text, fw::Color colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(colour));
  // The text goes in as an argument with an explicit length: a percent sign in it is not read as a
  // format, and a string_view need not end in a null character.
  ImGui::TextWrapped("%.*s", static_cast<int>(text.size()), text.data());
  ImGui::PopStyleColor();
}

void plain_label(std::string_view text) {
  // Lowers the text to the baseline of framed widgets, since these labels share their line with
  // buttons and value fields.
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// The label shows the cursor on the views' axis, but the cut handed back is on the session time
// base, and the two can differ. The cut is not added to the manual list here and does not raise
// the changed flag; clearing the list does both its edit and its flag at once.
void cut_at_cursor_row(const LoadedSession& loaded, const Comparison& compare, LapConfig& config,
                       bool& changed, std::optional<double>& cut) {
  const std::string label = localize_numbers(fmt::format(
      "{} (t = {:.3f} s)", translate("Couper au curseur", "Cut at cursor"), loaded.cursor_time));
  if (fw::icon_button("scissors", label).clicked) {
    // The cursor counts on the shown axis: the joined laps, or the comparison's in compare
    // mode.
    cut = shown_to_session_time(loaded, compare, loaded.cursor_time);
  }
  if (!config.manual.empty()) {
    ImGui::SameLine();
    if (ImGui::Button(translate("Tout effacer", "Clear all"))) {
      config.manual.clear();
      changed = true;
    }
  }
}

void manual_cut_chips(LapConfig& config, bool& changed) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  // Only the index is noted inside the loop; erasing there would shift the later cuts under the
  // indices still to be drawn.
  std::optional<std::size_t> removed;
  for (std::size_t k = 0; k < config.manual.size(); ++k) {
    const std::string label = localize_numbers(fmt::format("{:.2f} s ×", config.manual[k]));
    const float width = ImGui::CalcTextSize(label.c_str()).x + style.FramePadding.x * 2;
    // A chip stays on the line when the previous one's right end, the spacing and its own width
    // fit: with the edge at 400, a previous end of 330 and a spacing of 8, a chip of 60 reaches
    // 398 and stays, one of 70 reaches 408 and wraps.
    if (k > 0 && ImGui::GetItemRectMax().x + style.ItemSpacing.x + width <= right) {
      ImGui::SameLine();
    }
    // Labels are rounded to two decimals, so cuts at 12.341 and 12.344 read the same; the index
    // keeps their button ids apart.
    ImGui::PushID(static_cast<int>(k));
    if (ImGui::Button(label.c_str())) removed = k;
    ImGui::PopID();
    split_tooltip(translate("Supprimer cette coupe", "Remove this cut"));
  }
  if (removed) {
    config.manual.erase(config.manual.begin() + static_cast<std::ptrdiff_t>(*removed));
    changed = true;
  }
}

// The presence of config.trigger is the on/off state itself. Unticking the box therefore discards
// the channel, threshold and edge, and ticking it again starts from the defaults: the session's
// first channel, if it has one, a threshold of 1.0 and the rising edge.
void trigger_rows(const Dataset& session, LapConfig& config, bool& changed) {
  bool on = config.trigger.has_value();
  if (ImGui::Checkbox(translate("Trigger : couper au franchissement d'un seuil",
                                "Trigger: cut when a channel crosses a threshold"),
                      &on)) {
    if (on) {
      config.trigger =
          TriggerConfig{session.channels.empty() ? std::string() : session.channels.front().name,
                        1.0, TriggerEdge::Rising};
    } else {
      config.trigger.reset();
    }
    changed = true;
  }
  // Tested after the checkbox, which may have just removed the trigger; the reference below needs
  // one to exist.
  if (!config.trigger) return;
  TriggerConfig& trigger = *config.trigger;

  // ImGui takes the id from the part after ###, so the button remains the same widget when the
  // channel name or the language changes its visible text.
  const std::string button =
      fmt::format("{} : {}###trigger_channel", translate("canal", "channel"), trigger.channel);
  if (ImGui::Button(button.c_str())) ImGui::OpenPopup("trigger_channel_menu");
  if (ImGui::BeginPopup("trigger_channel_menu")) {
    trigger_channel_menu(session, trigger.channel, changed);
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  plain_label(translate("seuil", "threshold"));
  ImGui::SameLine();
  if (drag_value("trigger_threshold", trigger.threshold, DragOptions{.speed = 0.1})) changed = true;

  struct EdgeChoice {
    TriggerEdge edge;
    const char* fr;
    const char* en;
  };
  static constexpr EdgeChoice kEdges[] = {
      {TriggerEdge::Rising, "Front montant", "Rising edge"},
      {TriggerEdge::Falling, "Front descendant", "Falling edge"},
      {TriggerEdge::Both, "Les deux", "Both"},
  };
  for (std::size_t k = 0; k < std::size(kEdges); ++k) {
    if (k > 0) ImGui::SameLine();
    const char* label = translate(kEdges[k].fr, kEdges[k].en);
    // The explicit size limits each choice to its text; a Selectable of width 0 would stretch
    // across the window and leave no room for the next choice on the line.
    if (ImGui::Selectable(label, trigger.edge == kEdges[k].edge, 0, ImGui::CalcTextSize(label))) {
      trigger.edge = kEdges[k].edge;
      changed = true;
    }
  }
}

// Starting a drawing is only a request and leaves the configuration as it is, so it does not raise
// the changed flag; removing the gate edits the configuration and does. Without a map state the
// gate counts as not being drawn.
void gate_rows(const ViewState& view, LapConfig& config, LapsSplitRequests& requests) {
  fw::section_title(translate("Porte GPS", "GPS gate"));
  const bool drawing = view.map_state && view.map_state->placing_gate;
  ImGui::BeginDisabled(drawing);
  const bool clicked =
      fw::icon_button("pencil-ruler", drawing ? translate("Tracé en cours… (2 clics sur la carte)",
                                                          "Drawing… (2 clicks on the map)")
                                              : translate("Tracer la porte sur la carte",
                                                          "Draw the gate on the map"))
          .clicked;
  ImGui::EndDisabled();
  split_tooltip(translate(
      "Deux clics sur la carte GPS définissent le segment ; chaque\nfranchissement par la trace "
      "coupe un lap.",
      "Two clicks on the GPS map define the segment; every crossing\nof the track cuts a lap."));
  if (clicked && !drawing) requests.draw_gate = true;
  if (config.gate) {
    ImGui::SameLine();
    if (ImGui::Button(translate("×  Supprimer la porte", "×  Remove the gate"))) {
      config.gate.reset();
      requests.changed = true;
    }
  }
  // A second test, because the button above may have removed the gate in this very frame and the
  // reference needs a value.
  if (config.gate) {
    const GateConfig& g = *config.gate;
    ImGui::TextUnformatted(
        localize_numbers(fmt::format(fmt::runtime(translate("({:.6f} ; {:.6f}) — ({:.6f} ; {:.6f})",
                                                            "({:.6f}, {:.6f}) — ({:.6f}, {:.6f})")),
                                     g.a[0], g.a[1], g.b[0], g.b[1]))
            .c_str());
  }
}

// As with the trigger, the optional's presence is the setting, so unticking the box loses the
// adjusted thresholds.
void lap0_rows(const LoadedSession& loaded, LapConfig& config, bool& changed) {
  bool on = config.lap0.has_value();
  if (ImGui::Checkbox(
          translate("Mesurer le tour 0 (départ arrêté)", "Measure lap 0 (standing start)"), &on)) {
    config.lap0 = on ? std::optional<Lap0Config>(Lap0Config{2.0, 10.0}) : std::nullopt;
    changed = true;
  }
  split_tooltip(translate(
      "Le premier tour part alors du moment où la voiture s'élance, et non du début de "
      "l'enregistrement : sa durée est ce que coûte le départ arrêté. L'attente avant le départ "
      "n'appartient à aucun tour. Sans départ arrêté dans le fichier — une séance prise en route "
      "—, rien ne change.",
      "The first lap then starts when the car pulls away, not at the beginning of the recording: "
      "its duration is what the standing start costs. The wait before the start belongs to no "
      "lap. With no standing start in the file — a session joined in progress — nothing "
      "changes."));
  if (!config.lap0) return;
  Lap0Config& lap0 = *config.lap0;
  struct Threshold {
    const char* fr;
    const char* en;
    const char* id;
    double* value;
    DragOptions drag;
    const char* hover_fr;
    const char* hover_en;
  };
  // Each entry points straight into config.lap0, so a drag edits the setting itself. The table is
  // rebuilt every frame, after the checkbox has had its chance to reset the optional, so the
  // pointers stay valid for the loop.
  const Threshold thresholds[] = {
      {"À l'arrêt sous", "Stopped below", "lap0_stop", &lap0.stop_kmh,
       DragOptions{.speed = 0.1, .min = 0.1, .max = 20.0, .suffix = " km/h"},
       "Ce seuil **date** le départ : l'instant où la vitesse le quitte. Au-dessus du bruit "
       "d'un GPS immobile.",
       "This threshold **dates** the start: the moment speed leaves it. Above the noise of a "
       "GPS at rest."},
      {"· parti au-delà de", "· away beyond", "lap0_go", &lap0.go_kmh,
       DragOptions{.speed = 0.5, .min = 1.0, .max = 200.0, .suffix = " km/h"},
       "Ce seuil **qualifie** le départ : sans cette vitesse atteinte ensuite, un frémissement "
       "à l'arrêt passerait pour un départ.",
       "This threshold **qualifies** the start: without reaching this speed afterwards, a "
       "twitch at rest would pass for a start."},
  };
  for (std::size_t k = 0; k < std::size(thresholds); ++k) {
    const Threshold& t = thresholds[k];
    if (k > 0) ImGui::SameLine();
    plain_label(translate(t.fr, t.en));
    ImGui::SameLine();
    if (drag_value(t.id, *t.value, t.drag)) changed = true;
    split_tooltip(translate(t.hover_fr, t.hover_en));
  }

  const fw::Palette& p = fw::current_palette();
  // The outcome is read from the laps already computed, not from the thresholds above: a threshold
  // dragged in this frame shows its effect only after the laps have been recomputed.
  if (!loaded.session_laps.empty() && loaded.session_laps.front().standing) {
    const Lap& first = loaded.session_laps.front();
    wrapped_text(localize_numbers(fmt::format(
                     fmt::runtime(translate("Tour 0 mesuré : {:.3f} s, départ à {:.3f} s.",
                                            "Lap 0 measured: {:.3f} s, start at {:.3f} s.")),
                     first.end - first.start, first.start)),
                 p.cursor);
  } else {
    wrapped_text(translate("Aucun départ arrêté trouvé avant la première ligne — le premier tour "
                           "reste « OUT ».",
                           "No standing start found before the first line — the first lap stays "
                           "“OUT”."),
                 p.plot_text);
  }
}

void laps_heading_row(const LoadedSession& loaded, bool& changed) {
  plain_label(fmt::format("{} : {}", "Laps", loaded.session_laps.size()));
  // Without hand edits there is nothing to reset, so the row ends at the count.
  if (!loaded.laps_edited) return;
  ImGui::SameLine();
  fw::label(translate("(édité)", "(edited)"), fw::context().text_styles.body,
            fw::current_palette().cursor);
  ImGui::SameLine();
  // A recomputation from the lap settings drops the hand edits.
  if (fw::icon_button("undo-2", translate("Réinitialiser", "Reset")).clicked) changed = true;
  split_tooltip(
      translate("Recalculer les tours depuis la découpe", "Recompute laps from the split"));
}

// An icon of 14 points in the plain icon colour on a square button of the row's height.
bool row_icon_button(std::string_view icon, std::string_view hover) {
  const ImVec2 size = fw::pt(kRowButton, kRowButton);
  // The invisible button has the same label for every icon, so the icon's name tells the two
  // actions of a row apart; the row's index, pushed by split_window_lap_rows, does the same
  // between rows.
  ImGui::PushID(icon.data(), icon.data() + icon.size());
  const bool clicked = ImGui::InvisibleButton("##row_action", size);
  ImGui::PopID();
  const ImRect bb(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The hover background is painted before the icon, which would otherwise disappear under it.
  if (ImGui::IsItemHovered()) {
    dl->AddRectFilled(bb.Min, bb.Max, ImGui::GetColorU32(ImGuiCol_ButtonHovered),
                      ImGui::GetStyle().FrameRounding);
  }
  const fw::Color tint = fw::current_palette().icon;
  fw::Image img = fw::icon_image(icon, 14, tint);
  img.tint = fw::widget_color(tint);
  fw::draw_image(dl, img, bb.GetCenter() - img.size * 0.5f);
  split_tooltip(hover);
  return clicked;
}

float lap_row_height() {
  // Used both for a row and for the height of the whole list, so the two agree when the monospace
  // text is taller than the buttons.
  return std::max(fw::pt(kRowButton), fw::font(fw::context().text_styles.monospace)->FontSize);
}

}  // namespace

// The trigger stores its channel by name, so the index the picker needs is searched for each time.
// The first match wins when names repeat, and a name absent from the session leaves no entry
// marked as current. The name and the flag change only when a pick falls within the channel list.
void trigger_channel_menu(const Dataset& session, std::string& channel, bool& changed) {
  std::optional<std::size_t> current;
  for (std::size_t k = 0; k < session.channels.size(); ++k) {
    if (session.channels[k].name == channel) {
      current = k;
      break;
    }
  }
  if (const auto picked = channel_picker_menu(session, current)) {
    if (*picked < session.channels.size()) {
      channel = session.channels[*picked].name;
      changed = true;
    }
  }
}

// Offers the same two edits as the row's buttons. Only the lap's index is recorded, so the laps
// stay untouched while their rows are being drawn. The last lap has no merge entry: with 5 laps, i
// = 4 gives 5 < 5, which is false.
void lap_row_menu(std::size_t i, std::size_t lap_count, LapEditRequests& requests) {
  if (fw::menu_item("trash-2", translate("Effacer ce tour", "Erase this lap")).clicked) {
    requests.erase = i;
    ImGui::CloseCurrentPopup();
  }
  if (i + 1 < lap_count &&
      fw::menu_item("merge", translate("Fusionner avec le suivant", "Merge with the next"))
          .clicked) {
    requests.merge = i;
    ImGui::CloseCurrentPopup();
  }
}

void lap_row_actions(std::size_t i, std::size_t lap_count, LapEditRequests& requests) {
  const bool merge = i + 1 < lap_count;
  const float button = fw::pt(kRowButton);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float width = merge ? button * 2 + spacing : button;
  // Right to left from the row's edge: erase there, merge before it, so the erase buttons of
  // all rows line up.
  const float after_text = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + spacing;
  // SameLine counts from the window's left edge, hence the subtraction of its position above. With
  // the content ending at 300, buttons of 20 and a spacing of 8, two buttons start at 252 and put
  // erase at 280, where the last lap's single button also starts. When the lap text reaches
  // further than that, the buttons follow it instead of covering it.
  ImGui::SameLine(std::max(after_text, ImGui::GetWindowContentRegionMax().x - width));
  if (merge) {
    if (row_icon_button("merge", translate("Fusionner avec le suivant", "Merge with the next"))) {
      requests.merge = i;
    }
    ImGui::SameLine();
  }
  if (row_icon_button("trash-2", translate("Effacer ce tour", "Erase this lap"))) {
    requests.erase = i;
  }
}

// The text is the click target for zooming and for the right-click menu, and the buttons come
// after it on the same line. The popup's id depends on the index the caller pushed, so calling
// this without one would make the rows share a menu.
void split_window_lap_row(const Lap& lap, std::size_t i, std::size_t lap_count, fw::Color colour,
                          std::optional<XRange>& zoom, LapEditRequests& requests) {
  ImFont* mono = fw::font(fw::context().text_styles.monospace);
  const std::string text = split_window_lap_text(lap, lap_count);
  // Measured with the font pushed below, and as wide as the text alone, so the selectable does not
  // lie under the row's buttons.
  const ImVec2 size{fw::text_size(mono, text).x, lap_row_height()};
  ImGui::PushFont(mono);
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(colour));
  ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.0f, 0.5f));
  const bool clicked = ImGui::Selectable(text.c_str(), false, 0, size);
  // The style, colour and font are popped before the tooltip and the menu, which would otherwise
  // take on the row's look.
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  ImGui::PopFont();
  if (clicked) zoom = XRange{lap.start, lap.end};
  split_tooltip(translate("Clic : zoomer les fenêtres temps sur ce lap",
                          "Click: zoom the time windows to this lap"));
  if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("lap_row_menu");
  if (ImGui::BeginPopup("lap_row_menu")) {
    lap_row_menu(i, lap_count, requests);
    ImGui::EndPopup();
  }
  lap_row_actions(i, lap_count, requests);
}

void split_window_lap_rows(std::span<const Lap> laps, std::optional<std::size_t> fastest,
                           std::optional<XRange>& zoom, LapEditRequests& requests) {
  const fw::Palette& p = fw::current_palette();
  for (std::size_t i = 0; i < laps.size(); ++i) {
    // An empty optional equals no index, so without a fastest lap nothing is highlighted. A single
    // lap is not highlighted either, having no other to be faster than.
    const bool highlighted = fastest == i && laps.size() >= 2;
    ImGui::PushID(static_cast<int>(i));
    split_window_lap_row(laps[i], i, laps.size(), highlighted ? p.cursor : p.plot_text, zoom,
                         requests);
    ImGui::PopID();
  }
}

// The caller has to act on the returned requests, since only the configuration is modified here.
// Without a session the configuration is left alone and the result is empty.
LapsSplitRequests laps_split_window(const LoadedSession& loaded, const Comparison& compare,
                                    const ViewState& view, LapConfig& config) {
  LapsSplitRequests out;
  if (!loaded.session) {
    ImGui::TextUnformatted(translate("Ouvrez d'abord un fichier.", "Open a file first."));
    return out;
  }
  const Dataset& session = *loaded.session;
  // An alias into the result: the sections below raise it and none lowers it, so one edit anywhere
  // is enough to report a change.
  bool& changed = out.changed;

  fw::section_title(translate("Coupes manuelles", "Manual cuts"));
  cut_at_cursor_row(loaded, compare, config, changed, out.cut);
  manual_cut_chips(config, changed);

  ImGui::Separator();
  trigger_rows(session, config, changed);

  ImGui::Separator();
  gate_rows(view, config, out);

  ImGui::Separator();
  plain_label(translate("Durée minimale d'un lap", "Minimum lap time"));
  ImGui::SameLine();
  if (drag_value("min_lap_s", config.min_lap_s,
                 DragOptions{.speed = 0.5, .min = 0.5, .max = 3600.0, .suffix = " s"})) {
    changed = true;
  }

  ImGui::Separator();
  lap0_rows(loaded, config, changed);

  ImGui::Separator();
  laps_heading_row(loaded, changed);
  wrapped_text(translate("Effacer exclut le tour du .v3d (données retirées) ; fusionner le combine "
                         "avec le suivant.",
                         "Erase excludes the lap from the .v3d (data removed); merge combines it "
                         "with the next."),
               fw::current_palette().text);

  const std::vector<Lap>& laps = loaded.session_laps;
  if (laps.empty()) {
    wrapped_text(
        translate("Aucune coupe : ajoutez une coupe manuelle, un trigger ou une porte GPS.",
                  "No cut: add a manual cut, a trigger, or a GPS gate."),
        fw::current_palette().text);
  } else {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float rows = static_cast<float>(laps.size());
    // The list fits its rows up to 300 points and scrolls beyond that. At one pixel per point,
    // with rows of 20, a spacing of 4 and a padding of 8, 3 laps need 3 * 24 + 16 = 88, while 20
    // laps would need 496 and are held to 300.
    const float height = std::min(
        fw::pt(300), rows * (lap_row_height() + style.ItemSpacing.y) + style.WindowPadding.y * 2);
    if (ImGui::BeginChild("laps_list", {0, height}, true)) {
      // The minimum lap time is taken from the configuration just edited, so the highlight follows
      // a drag at once, even though the laps themselves are still the earlier ones.
      split_window_lap_rows(laps, fastest_counting_lap(laps, laps.size(), config.min_lap_s),
                            out.zoom, out.lap_edits);
    }
    // ImGui requires EndChild whatever BeginChild returned, so it stays outside the condition,
    // unlike EndPopup, which belongs inside.
    ImGui::EndChild();
  }
  return out;
}

}  // namespace vexo
