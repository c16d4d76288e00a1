#include <imgui.h>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/zoom.h"
#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "i18n/i18n.h"
#include "session/menus/command_availability.h"
#include "session/menus/title_language.h"

namespace vexo {

std::optional<MenuCommand> display_menu(ViewState& view, PreferenceState& prefs,
                                        bool session_loaded) {
  std::optional<MenuCommand> command;
  if (submenu_row("sun-moon", translate("Thème", "Theme"))) {
    if (const auto chosen = theme_menu(prefs.settings)) command = chosen;
    ImGui::EndMenu();
  }
  if (submenu_row("languages", translate("Langue", "Language"))) {
    if (const auto chosen = language_menu(view, prefs)) command = chosen;
    ImGui::EndMenu();
  }
  if (submenu_row("zoom-in", translate("Échelle de l'interface", "Interface scale"))) {
    if (const auto chosen = interface_scale_menu(prefs.settings)) command = chosen;
    ImGui::EndMenu();
  }
  ImGui::Separator();
  if (menu_check_row(
          "flag", translate("Barre de tours", "Lap bar"), view.lap_strip_shown, true,
          {translate("Bande permanente des tours (chrono, secteurs, Δ) sous la zone centrale",
                     "Permanent lap strip (time, sectors, Δ) below the central area")})) {
    view.lap_strip_shown = !view.lap_strip_shown;
  }
  ImGui::Separator();
  fw::menu_section_label(translate("Agencement", "Arrangement"));
  const bool floating = view.arrangement == WindowArrangement::Floating;
  if (menu_check_row("app-window", translate("Fenêtres flottantes", "Floating windows"), floating,
                     true)) {
    view.arrangement = WindowArrangement::Floating;
    close_menu();
  }
  if (menu_check_row("layout-grid", translate("Tuiles (grille)", "Tiles (grid)"), !floating, true,
                     {translate("Alt+flèches : focus · Alt+Entrée : agrandir",
                                "Alt+arrows: focus · Alt+Enter: maximize")})) {
    view.arrangement = WindowArrangement::Tiles;
    close_menu();
  }
  if (menu_row("grid-2x2", translate("Mosaïque", "Tile windows"), session_loaded && floating,
               {translate("Répartit les fenêtres flottantes du panneau en grille",
                          "Arranges the panel's floating windows in a grid"),
                translate("En mode tuiles, les fenêtres sont déjà rangées en grille",
                          "In tiles mode the windows are already in a grid")})) {
    view.central.arrange_grid_request = 3;
    close_menu();
  }
  ImGui::Separator();
  fw::menu_section_label(translate("Disposition", "Layout"));
  if (menu_row("save", translate("Sauver la disposition…", "Save layout…"), session_loaded)) {
    close_menu();
    command = MenuCommand::SaveLayout;
  }
  if (menu_row("folder-open", translate("Charger une disposition…", "Load layout…"),
               session_loaded)) {
    close_menu();
    command = MenuCommand::LoadLayout;
  }
  return command;
}

std::optional<MenuCommand> theme_menu(fw::Settings& settings) {
  std::optional<MenuCommand> command;
  constexpr fw::Theme kThemes[] = {fw::Theme::System,       fw::Theme::Paper, fw::Theme::Night,
                                   fw::Theme::Oscilloscope, fw::Theme::Lab,   fw::Theme::Draft};
  for (const fw::Theme theme : kThemes) {
    const std::string name(fw::theme_display_name(theme));
    ImGui::PushID(static_cast<int>(theme));
    if (ImGui::Selectable(name.c_str(), settings.theme == theme)) {
      settings.theme = theme;
      command = MenuCommand::StorePrefs;
      close_menu();
    }
    ImGui::PopID();
  }
  return command;
}

std::optional<MenuCommand> language_menu(ViewState& view, PreferenceState& prefs) {
  std::optional<MenuCommand> command;
  const auto choose = [&](Lang lang) {
    retitle_for_language(view, prefs.lang, lang);
    prefs.lang = lang;
    set_language(lang);
    close_menu();
    command = MenuCommand::StorePrefs;
  };
  if (ImGui::Selectable("Français", prefs.lang == Lang::Fr)) choose(Lang::Fr);
  if (ImGui::Selectable("English", prefs.lang == Lang::En)) choose(Lang::En);
  return command;
}

std::optional<MenuCommand> interface_scale_menu(fw::Settings& settings) {
  if (fw::zoom_menu_entries(settings)) return MenuCommand::StorePrefs;
  return std::nullopt;
}

std::optional<MenuCommand> help_menu() {
  std::optional<MenuCommand> command;
  menu_row("book-open", translate("Guide d'utilisation", "User guide"), user_guide_available());
  if (menu_row("info", translate("À propos", "About"), true)) {
    close_menu();
    command = MenuCommand::About;
  }
  return command;
}

}  // namespace vexo
