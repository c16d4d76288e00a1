/*
 * Lays out the map's menus with ImGui and writes the choices straight into the map's settings.
 * Heavier follow-up work is left to others: a new position or colour channel raises a flag in
 * MapMenuFlags, and an edited corner setting empties corners_key in the state. The channel
 * submenus share one pattern: mark the current channel by its exact name, show the picker, store
 * the name of the channel picked. The rows are rebuilt each frame the menu is open, so a choice
 * made in an upper row already shapes the rows below it.
 */
#include "map_view/map_settings_menu.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "VexoFramework/widgets/labels.h"
#include "data/position_source.h"
#include "i18n/i18n.h"
#include "plot_view/common/channel_picker.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/menu_helpers.h"

namespace vexo {
namespace {

// The live map holds every setting set; a field edits the value in place.
template <class T>
T& set_value(std::optional<T>& setting) {
  // An unset setting becomes a value-initialised T, 0 for a number or an empty string, and stays
  // set afterwards, so merely showing a row can fill it.
  return setting ? *setting : setting.emplace();
}

// "{} : {}" in both languages: an entry's name and its current value.
std::string entry_text(std::string_view name, std::string_view value, std::string_view id) {
  // ImGui takes the identity from the part starting at ###, so the entry stays the same item when
  // its value or the language changes the visible text.
  return fmt::format("{} : {}###{}", name, value, id);
}

// How many decimals a drag field shows: enough for a step of its drag speed, and up to two
// more when the value needs them to read back exactly (a typed 12.5 stays 12.5).
int map_field_decimals(double value, double speed) {
  // Speed 0.5 gives log10(2) = 0.30, rounded up to 1 decimal; speed 5 gives a negative logarithm,
  // clamped to 0. The speed must not be zero.
  const int base =
      std::clamp(static_cast<int>(std::ceil(std::log10(1.0 / std::abs(speed)))), 0, 15);
  // NaN and infinity would fail the read-back test below at any precision and end up with two
  // pointless extra decimals.
  if (!std::isfinite(value)) return base;
  // Only base and base + 1 are tested; base + 2 is the fallback. With speed 1, 12.5 prints as "12"
  // at 0 decimals and fails, then as "12.5" at 1 decimal and passes.
  for (int d = base; d < base + 2; ++d) {
    const std::string text = fmt::format("{:.{}f}", value, d);
    double back = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    // The tolerance is relative above 1 and absolute below it, which absorbs floating-point noise
    // left by dragging.
    if (std::abs(back - value) <= 1e-9 * std::max(1.0, std::abs(value))) return d;
  }
  return base + 2;
}

bool map_drag_field(std::string_view id, double& value, DragOptions options) {
  // Replaces whatever decimals the caller set, and is worked out again on each call because the
  // value may have changed.
  options.decimals = map_field_decimals(value, options.speed);
  return drag_value(id, value, options);
}

// One drag field of the corner section. The member pointer says which CornerConfig field it edits,
// so a single loop serves all the rows.
struct CornerRow {
  const char* label_fr;
  const char* label_en;
  const char* hover_fr;
  const char* hover_en;
  const char* id;
  double CornerConfig::*value;
  DragOptions drag;
};

// Shown in this order. A row added for another CornerConfig field also needs that field in
// same_corner_settings, or its edits would leave corners_key untouched.
const CornerRow kCornerRows[] = {
    {"Rayon max", "Max radius", "On est en virage au-dessous de ce rayon de courbure.",
     "Below this radius of curvature, the car is cornering.", "map_r_enter", &CornerConfig::r_enter,
     DragOptions{.speed = 5.0, .min = 20.0, .max = 1000.0, .suffix = " m"}},
    {"Angle min", "Min angle", "Une courbe qui tourne moins que cela n'est pas un virage.",
     "A bend turning less than this is not a corner.", "map_min_angle",
     &CornerConfig::min_angle_deg,
     DragOptions{.speed = 1.0, .min = 5.0, .max = 120.0, .suffix = "°"}},
    {"Fusion", "Merge",
     "Deux virages séparés de moins que cela n'en font qu'un (enchaînements, épingles doubles).",
     "Two corners closer than this count as one (esses, double hairpins).", "map_merge_gap",
     &CornerConfig::merge_gap_m,
     DragOptions{.speed = 1.0, .min = 0.0, .max = 200.0, .suffix = " m"}},
};

// A NaN on either side counts as a change.
bool same_corner_settings(const CornerConfig& a, const CornerConfig& b) {
  // Exact equality is enough: a field nobody edited holds the same double on both sides.
  return a.r_enter == b.r_enter && a.min_angle_deg == b.min_angle_deg &&
         a.merge_gap_m == b.merge_gap_m;
}

void corner_rows(GpsMapState& state) {
  // Must be a copy taken before set_value: cfg refers to the stored setting, so the fields below
  // change it in place and nothing would be left to compare with.
  const CornerConfig before = map_corner_config(state.settings);
  CornerConfig& cfg = set_value(state.settings.map_corner_cfg);
  for (const CornerRow& row : kCornerRows) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(translate(row.label_fr, row.label_en));
    hover_text(translate(row.hover_fr, row.hover_en));
    ImGui::SameLine();
    map_drag_field(row.id, cfg.*row.value, row.drag);
  }
  // Runs every frame the menu is open, so the key is cleared only on a real change; clearing it
  // unconditionally would throw it away each frame.
  if (!same_corner_settings(before, cfg)) state.corners_key.clear();
}

void position_rows(GpsMapState& state, const Dataset& ds, MapMenuFlags& flags) {
  fw::menu_section_label(translate("Canaux de position (degrés)", "Position channels (degrees)"));
  // The source is judged from the latitude channel alone; when none is found the entry shows "?".
  const auto source = position_source_of(ds, map_lat(state.settings));
  // The format string depends on the language, hence fmt::runtime, which gives up the compile-time
  // check: both translations must keep exactly one {}.
  const std::string automatic =
      fmt::format(fmt::runtime(translate("Automatique : la plus fiable (ici {})",
                                         "Automatic: the most reliable (here {})")),
                  source ? position_source_label(*source) : "?") +
      "###map_auto_positions";
  // Clicking this while already automatic still looks up the best pair again and asks for a track
  // rebuild.
  if (keep_open_selectable(automatic, !state.settings.map_gps_manual)) {
    state.settings.map_gps_manual = false;
    auto [lat, lng] = best_position_channel_names(ds);
    state.settings.map_lat = std::move(lat);
    state.settings.map_lng = std::move(lng);
    flags.positions_changed = true;
  }
  hover_text(translate(
      "Ordre de préférence : boîtier Vexo3D recalé en RTK, boîtier Vexo3D, autre enregistreur, "
      "VBOX, GoPro. Suit un recalage RTK calculé après coup. Choisir un canal à la main arrête "
      "le choix automatique.",
      "Order of preference: Vexo3D box RTK-corrected, Vexo3D box, other logger, VBOX, GoPro. "
      "Follows an RTK correction computed later. Picking a channel by hand stops the automatic "
      "choice."));
  // The tuples carry pointers to the two optional settings, so the loop edits the settings
  // themselves and not copies.
  for (auto [word, channel, id] :
       {std::tuple{"Latitude", &state.settings.map_lat, "map_lat_menu"},
        std::tuple{"Longitude", &state.settings.map_lng, "map_lng_menu"}}) {
    std::string& name = set_value(*channel);
    // EndMenu may be called only when the submenu did open.
    if (begin_submenu(entry_text(word, name, id).c_str())) {
      position_channel_submenu(ds, name, flags);
      ImGui::EndMenu();
    }
  }
}

void car_rows(GpsMapState& state, const Dataset& ds) {
  fw::menu_section_label(translate("Voiture", "Car"));
  const std::string silhouette =
      std::string(translate("Silhouette (sinon point)", "Silhouette (else dot)")) + "###map_car";
  ImGui::Checkbox(silhouette.c_str(), &state.settings.map_car);
  const std::string slip =
      entry_text(translate("Dérive", "Slip"),
                 state.settings.map_slip ? std::string_view(*state.settings.map_slip)
                                         : translate("(aucun)", "(none)"),
                 "map_slip_menu");
  const bool slip_open = begin_submenu(slip.c_str());
  // The hint belongs to the closed entry; once the submenu is open its own items take over.
  if (!slip_open) {
    hover_text(translate(
        "Canal d'angle de dérive β (degrés) : oriente la silhouette par rapport à la trajectoire",
        "Slip angle channel β (degrees): rotates the silhouette relative to the trajectory"));
  } else {
    slip_channel_submenu(state.settings.map_slip, ds);
    ImGui::EndMenu();
  }
  // The box shows just the sign of the setting. A stored -0.5 appears ticked and stays -0.5 until
  // the box is clicked, which then writes exactly 1 or -1.
  bool inverted = map_slip_sign(state.settings) < 0.0;
  const std::string invert =
      std::string(translate("Inverser la dérive", "Invert slip")) + "###map_slip_sign";
  if (ImGui::Checkbox(invert.c_str(), &inverted))
    state.settings.map_slip_sign = inverted ? -1.0 : 1.0;
  hover_text(translate("Selon la convention du canal (route−cap ou cap−route)",
                       "Depending on the channel convention (course−heading or heading−course)"));
}

void colour_rows(GpsMapState& state, const Dataset& ds, MapMenuFlags& flags) {
  fw::menu_section_label(translate("Couleur de la trace", "Track colour"));
  icon_before("palette");
  const std::string shown =
      std::string(state.settings.map_color ? std::string_view(*state.settings.map_color)
                                           : translate("(uniforme)", "(uniform)")) +
      "###map_colour_menu";
  if (!begin_submenu(shown.c_str())) {
    hover_text(translate(
        "Colore le trajet selon un canal (bleu = bas, rouge = haut) : vitesse, freinage, dérive, "
        "écart de temps…",
        "Colour the track by a channel (blue = low, red = high): speed, braking, slip, time "
        "delta…"));
  } else {
    colour_channel_submenu(state.settings.map_color, flags, ds);
    ImGui::EndMenu();
  }
  // Read after the submenu, so choosing the uniform colour hides the scale rows in the same frame.
  if (!state.settings.map_color) return;
  const std::string automatic =
      std::string(translate("Échelle auto", "Auto scale")) + "###map_colour_auto";
  bool automatic_scale = map_color_auto(state.settings);
  if (ImGui::Checkbox(automatic.c_str(), &automatic_scale)) {
    state.settings.map_color_auto = automatic_scale;
    // Switching back to automatic overwrites the manual bounds with the state's automatic ones.
    // Switching it off copies nothing: the fields below start from the stored bounds.
    if (automatic_scale) {
      state.settings.map_color_lo = state.color_auto_lo;
      state.settings.map_color_hi = state.color_auto_hi;
    }
  }
  if (automatic_scale) return;
  // Sets no min or max, since the channel's unit and range can be anything. A speed of 0.5 shows
  // at least one decimal.
  const DragOptions scale{.speed = 0.5, .width = 70.0f};
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("min");
  ImGui::SameLine();
  map_drag_field("map_colour_lo", set_value(state.settings.map_color_lo), scale);
  ImGui::SameLine();
  ImGui::TextUnformatted("max");
  ImGui::SameLine();
  map_drag_field("map_colour_hi", set_value(state.settings.map_color_hi), scale);
}

// The channel of exactly that name, marked in a picker.
std::optional<std::size_t> marked_channel(const Dataset& ds, std::string_view name) {
  // Gives an index into ds.channels, or nothing when the dataset lacks that name, in which case
  // the picker marks no channel.
  return find_channel_exact(ds, name);
}

}  // namespace

void map_background_menu(MapBackground& background) {
  struct Entry {
    MapBackground value;
    const char* fr;
    const char* en;
    const char* hover_fr;
    const char* hover_en;
  };
  static constexpr Entry kEntries[] = {
      {MapBackground::Plan, "Plan", "Map", "Plan OpenStreetMap", "OpenStreetMap map"},
      {MapBackground::Satellite, "Satellite", "Satellite", "Vue aérienne (Esri)",
       "Aerial view (Esri)"},
      {MapBackground::Aucun, "Aucun fond", "No background",
       "Pas de fond de carte : la trace seule, sur le fond de fenêtre du thème",
       "No map background: the track alone, on the theme's window background"},
  };
  for (const Entry& e : kEntries) {
    ImGui::PushID(static_cast<int>(e.value));
    // A plain Selectable closes its popup on click, unlike the keep-open entries of the settings
    // menu.
    if (ImGui::Selectable(translate(e.fr, e.en), background == e.value)) background = e.value;
    hover_text(translate(e.hover_fr, e.hover_en));
    ImGui::PopID();
  }
}

// Flags are only ever raised here, never lowered, so the caller must pass a fresh set each frame
// or the track would be rebuilt again and again.
void map_settings_menu(GpsMapState& state, const Dataset& ds, MapMenuFlags& flags) {
  position_rows(state, ds, flags);
  ImGui::Separator();
  car_rows(state, ds);
  ImGui::Separator();
  fw::menu_section_label(translate("Découpage par virage", "Corner detection"));
  corner_rows(state);
  ImGui::Separator();
  colour_rows(state, ds, flags);
}

void position_channel_submenu(const Dataset& ds, std::string& channel, MapMenuFlags& flags) {
  // The two flags work together: the title row switches the automatic choice off for
  // picked_by_hand and rebuilds the track for positions_changed.
  if (const auto picked = channel_picker_menu(ds, marked_channel(ds, channel))) {
    channel = ds.channels[*picked].name;
    flags.picked_by_hand = true;
    flags.positions_changed = true;
  }
}

void slip_channel_submenu(std::optional<std::string>& slip, const Dataset& ds) {
  if (keep_open_selectable(std::string(translate("(aucun)", "(none)")) + "###map_no_slip", !slip)) {
    slip.reset();
  }
  // Looked up after the "(none)" entry, so a reset made just above is already seen. A name missing
  // from the dataset marks nothing but stays in the setting.
  const auto current = slip ? marked_channel(ds, *slip) : std::nullopt;
  if (const auto picked = channel_picker_menu(ds, current)) slip = ds.channels[*picked].name;
}

void colour_channel_submenu(std::optional<std::string>& colour, MapMenuFlags& flags,
                            const Dataset& ds) {
  // Dropping the colour needs the flag as much as picking one does; the title row then rebuilds
  // the track but keeps the current view.
  if (keep_open_selectable(std::string(translate("(uniforme)", "(uniform)")) + "###map_uniform",
                           !colour)) {
    colour.reset();
    flags.colour_changed = true;
  }
  const auto current = colour ? marked_channel(ds, *colour) : std::nullopt;
  if (const auto picked = channel_picker_menu(ds, current)) {
    colour = ds.channels[*picked].name;
    flags.colour_changed = true;
  }
}

}  // namespace vexo
