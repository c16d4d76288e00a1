#include "app/merge/browse_folder_step.h"

#include <imgui.h>

#include <string>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/theme.h"
#include "app/merge/folder_browser.h"
#include "i18n/i18n.h"
#include "session/install/session_install.h"
#include "session/merge/folder_scan.h"

namespace vexo {

void scan_run_folder(BrowseState& browse, fw::FileDialogs* dialogs) {
  if (!dialogs) return;
  // The native dialog is modal and belongs to the UI thread; only the reading moves off it.
  const auto chosen = dialogs->choose_folder();
  if (!chosen) return;
  // The previous reading stops before the new one starts, so two never interleave rows.
  browse.scan.reset();
  browse.folder = *chosen;
  browse.entries.clear();
  browse.scan = start_folder_scan(*chosen);
}

void open_folder_browser(BrowseState& browse, fw::FileDialogs* dialogs) {
  browse.open = true;
  if (!browse.folder) scan_run_folder(browse, dialogs);
}

void browse_folder_step(BrowseState& browse, fw::FileDialogs* dialogs, SessionOpens& opening,
                        const std::vector<AliasConfig>& aliases) {
  // A reading goes on while the window is closed, so reopening shows the whole folder.
  poll_folder_scan(browse);
  if (!browse.open) return;

  const std::string header = browse_header_text(browse.folder);
  bool open = true;
  bool pick = false;
  std::optional<std::filesystem::path> chosen;
  ImGui::SetNextWindowSize(fw::pt(820, 460), ImGuiCond_FirstUseEver);
  const std::string title =
      std::string(translate("Parcourir un dossier", "Browse a folder")) + "###vexo_browse_folder";
  if (fw::begin_dialog(title.c_str(), &open, ImGuiWindowFlags_NoCollapse)) {
    folder_browser_body(pick, header, browse.entries, chosen, browse.scan.has_value());
  }
  ImGui::End();

  if (pick) scan_run_folder(browse, dialogs);
  if (chosen) {
    open_path(opening, aliases, *chosen);
    open = false;
  }
  browse.open = open;
}

}  // namespace vexo
