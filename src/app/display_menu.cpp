/*
 * Fills the display and help menus and applies each choice straight to the application state. The
 * display menu opens three submenus, for theme, language and interface scale, whose changes are
 * written to the preferences at once. Its other rows change the view state or hand over to the
 * layout file commands. Rows that complete a choice close the menu, while the lap bar switch
 * leaves it open.
 */
#include <imgui.h>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/zoom.h"
#include "app/command_availability.h"
#include "app/layout_file_commands.h"
#include "app/menu_bodies.h"
#include "app/menu_rows.h"
#include "app/prefs_store.h"
#include "app/title_language.h"
#include "windows/i18n.h"

namespace vexo {

void display_menu(AppState& state, bool session_loaded) {
  // EndMenu belongs inside the branch: ImGui expects it only for a submenu that is open.
  if (submenu_row("sun-moon", translate("Thème", "Theme"))) {
    theme_menu(state);
    ImGui::EndMenu();
  }
  if (submenu_row("languages", translate("Langue", "Language"))) {
    language_menu(state);
    ImGui::EndMenu();
  }
  if (submenu_row("zoom-in", translate("Échelle de l'interface", "Interface scale"))) {
    interface_scale_menu(state);
    ImGui::EndMenu();
  }
  ImGui::Separator();
  if (menu_check_row(
          "flag", translate("Barre de tours", "Lap bar"), state.view.lap_strip_shown, true,
          {translate("Bande permanente des tours (chrono, secteurs, Δ) sous la zone centrale",
                     "Permanent lap strip (time, sectors, Δ) below the central area")})) {
    // Only the flag is flipped; the menu stays open, so the effect can be seen and undone with a
    // second click.
    state.view.lap_strip_shown = !state.view.lap_strip_shown;
  }
  ImGui::Separator();
  fw::menu_section_label(translate("Agencement", "Arrangement"));
  // Read once before the rows, so both check marks and the grid row below agree within a frame
  // even when a click changes the arrangement.
  const bool floating = state.view.arrangement == WindowArrangement::Floating;
  if (menu_check_row("app-window", translate("Fenêtres flottantes", "Floating windows"), floating,
                     true)) {
    state.view.arrangement = WindowArrangement::Floating;
    close_menu();
  }
  if (menu_check_row("layout-grid", translate("Tuiles (grille)", "Tiles (grid)"), !floating, true,
                     {translate("Alt+flèches : focus · Alt+Entrée : agrandir",
                                "Alt+arrows: focus · Alt+Enter: maximize")})) {
    state.view.arrangement = WindowArrangement::Tiles;
    close_menu();
  }
  // Needs both a loaded session and the floating arrangement, since the tiles are already a grid;
  // the second text gives that reason.
  if (menu_row("grid-2x2", translate("Mosaïque", "Tile windows"), session_loaded && floating,
               {translate("Répartit les fenêtres flottantes du panneau en grille",
                          "Arranges the panel's floating windows in a grid"),
                translate("En mode tuiles, les fenêtres sont déjà rangées en grille",
                          "In tiles mode the windows are already in a grid")})) {
    // Leaves a request in the view state; nothing is moved here.
    state.view.central.arrange_grid_request = 3;
    close_menu();
  }
  ImGui::Separator();
  fw::menu_section_label(translate("Disposition", "Layout"));
  if (menu_row("save", translate("Sauver la disposition…", "Save layout…"), session_loaded)) {
    save_layout_command(state);
    close_menu();
  }
  if (menu_row("folder-open", translate("Charger une disposition…", "Load layout…"),
               session_loaded)) {
    load_layout_command(state);
    close_menu();
  }
}

void theme_menu(AppState& state) {
  constexpr fw::Theme kThemes[] = {fw::Theme::System,       fw::Theme::Paper, fw::Theme::Night,
                                   fw::Theme::Oscilloscope, fw::Theme::Lab,   fw::Theme::Draft};
  for (const fw::Theme theme : kThemes) {
    const std::string name(fw::theme_display_name(theme));
    // The theme's value serves as the ID, so rows stay distinct even if two display names were
    // equal.
    ImGui::PushID(static_cast<int>(theme));
    if (ImGui::Selectable(name.c_str(), state.prefs.settings.theme == theme)) {
      state.prefs.settings.theme = theme;
      store_prefs(state);
      close_menu();
    }
    ImGui::PopID();
  }
}

void language_menu(AppState& state) {
  const auto choose = [&](Lang lang) {
    // Must come before the assignment below: it takes the old language from the preferences along
    // with the new one.
    retitle_for_language(state.view, state.prefs.lang, lang);
    state.prefs.lang = lang;
    // The preference and the language used by the translations are separate states, so both are
    // set, or the menu's check mark and the displayed texts would disagree.
    set_language(lang);
    store_prefs(state);
    close_menu();
  };
  if (ImGui::Selectable("Français", state.prefs.lang == Lang::Fr)) choose(Lang::Fr);
  if (ImGui::Selectable("English", state.prefs.lang == Lang::En)) choose(Lang::En);
}

void interface_scale_menu(AppState& state) {
  // Preferences are written only when the zoom entries report a change, not on each frame the
  // submenu is open.
  if (fw::zoom_menu_entries(state.prefs.settings)) store_prefs(state);
}

void help_menu(AppState& state) {
  menu_row("book-open", translate("Guide d'utilisation", "User guide"), user_guide_available());
  if (menu_row("info", translate("À propos", "About"), true)) {
    state.dialogs.about.open = true;
    close_menu();
  }
}

}  // namespace vexo
