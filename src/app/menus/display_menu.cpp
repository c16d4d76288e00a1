/*
 * Draws the Display menu: theme, language and interface scale submenus, then the lap bar, window
 * arrangement and layout rows. Themes and languages are commands drawn as selectable lines, handed
 * back for the caller to run. The interface scale differs: its rows edit the settings in place,
 * and the request returned only asks for the preferences to be stored.
 */
#include <imgui.h>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/zoom.h"
#include "app/menus/menu_bodies.h"
#include "app/menus/menu_rows.h"
#include "i18n/i18n.h"

namespace vexo {

MenuAsk display_menu(const CommandState& state, fw::Settings& settings) {
  using C = CommandId;
  MenuAsk asked;
  // Captures by reference: a click in any group of rows writes the same request that the submenus
  // fill.
  const auto rows = [&](std::initializer_list<CommandId> keys) {
    for (const CommandId key : keys) {
      if (command_row(key, state)) asked = key;
    }
  };
  if (submenu_row("sun-moon", translate("Thème", "Theme"))) {
    if (const auto chosen = theme_menu(state)) asked = chosen;
    ImGui::EndMenu();
  }
  if (submenu_row("languages", translate("Langue", "Language"))) {
    if (const auto chosen = language_menu(state)) asked = chosen;
    ImGui::EndMenu();
  }
  if (submenu_row("zoom-in", translate("Échelle de l'interface", "Interface scale"))) {
    if (const auto chosen = interface_scale_menu(settings)) asked = chosen;
    ImGui::EndMenu();
  }
  ImGui::Separator();
  rows({C::LapBar});
  ImGui::Separator();
  fw::menu_section_label(translate("Agencement", "Arrangement"));
  rows({C::FloatingWindows, C::TiledWindows, C::TileWindows});
  ImGui::Separator();
  fw::menu_section_label(translate("Disposition", "Layout"));
  rows({C::SaveLayout, C::LoadLayout});
  return asked;
}

MenuAsk theme_menu(const CommandState& state) {
  struct ThemeRow {
    fw::Theme theme;
    CommandId command;
  };
  // Pairs each theme with the command that selects it, in menu order. A theme missing from this
  // table cannot be chosen from the menu.
  constexpr ThemeRow kThemes[] = {
      {fw::Theme::System, CommandId::ThemeSystem},
      {fw::Theme::Paper, CommandId::ThemePaper},
      {fw::Theme::Night, CommandId::ThemeNight},
      {fw::Theme::Oscilloscope, CommandId::ThemeOscilloscope},
      {fw::Theme::Lab, CommandId::ThemeLab},
      {fw::Theme::Draft, CommandId::ThemeDraft},
  };
  MenuAsk asked;
  for (const ThemeRow& row : kThemes) {
    // Scopes the line's ImGui id by theme, so two themes whose display names happened to match
    // would still be separate items.
    ImGui::PushID(static_cast<int>(row.theme));
    if (command_selectable(row.command, fw::theme_display_name(row.theme), state)) {
      asked = row.command;
    }
    ImGui::PopID();
  }
  return asked;
}

MenuAsk language_menu(const CommandState& state) {
  MenuAsk asked;
  for (const CommandId key : {CommandId::LanguageFr, CommandId::LanguageEn}) {
    // The line shows the command's own label, whereas the theme lines take their names from the
    // toolkit.
    if (command_selectable(key, command(key).label.now(), state)) asked = key;
  }
  return asked;
}

MenuAsk interface_scale_menu(fw::Settings& settings) {
  // True from the toolkit's rows means that something is to be saved, and it becomes a StorePrefs
  // request. No CommandState is taken, so no command rule can dim these rows.
  if (fw::zoom_menu_entries(settings)) return command_request::StorePrefs{};
  return std::nullopt;
}

}  // namespace vexo
