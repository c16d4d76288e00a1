#include "app/shell/new_app_state.h"

#include <filesystem>
#include <system_error>

#include "app/ui/ui_state.h"
#include "session/circuits/neighbours.h"
#include "session/install/session_install.h"
#include "session/layout/layout_file.h"
#include "session/layout/map_key_store.h"
#include "session/view/tabs.h"
#include "settings/prefs.h"

namespace vexo {

std::vector<AliasConfig> default_aliases() {
  std::vector<AliasConfig> out;
  for (const char* target : {"gps_lat", "gps_lng", "acc_y", "acc_x"})
    out.push_back(AliasConfig{target, {}});
  return out;
}

AppState new_app_state(std::optional<std::string> startup_file,
                       std::unique_ptr<fw::FileDialogs> dialogs) {
  // Without a preferences file the automatic layout's language and legacy theme name choose
  // the start.
  const Prefs prefs = load_prefs([]() -> std::optional<LayoutPrefs> {
    auto layout = read_layout_file(layout_file_path());
    if (!layout) return std::nullopt;
    return LayoutPrefs{layout->lang, layout->theme};
  });
  set_language(prefs.user.lang);
  AppState state;
  state.view.tabs.push_back(new_panel_tab(default_tab_name(1)));
  state.view.active_tab = 0;
  state.view.arrangement = WindowArrangement::Tiles;
  state.analysis.lap_config.lap0 = prefs.lap0;
  state.prefs.user = prefs.user;
  // The state's last file is the one open: the remembered one becomes it again once its
  // opening succeeds, and until then a save of the preferences forgets it.
  state.prefs.user.last_file.reset();
  state.dialogs.about.open = !prefs.user.hide_about_on_startup;
  state.view.lap_strip_shown = true;
  state.analysis.aliases = default_aliases();
  state.analysis.circuits = load_circuit_library();
  // The MapTiler key lives in the user's key file, never in a layout; counted as handed to
  // the store already, so that the first save does not write it back.
  if (auto key = read_stored_map_key()) state.analysis.maptiler_key = std::move(*key);
  state.view.layout_save.last_handed_map_key = state.analysis.maptiler_key;
  state.ui->file_dialogs = std::move(dialogs);
  // Both opens read in the background: the first frame is drawn while the file is read.
  if (startup_file) {
    open_path(state.opening, state.analysis.aliases, std::filesystem::path(*startup_file));
  } else if (prefs.user.last_file) {
    std::error_code ec;
    const std::filesystem::path last(*prefs.user.last_file);
    if (std::filesystem::exists(last, ec) && !ec)
      open_path(state.opening, state.analysis.aliases, last);
  }
  return state;
}

}  // namespace vexo
