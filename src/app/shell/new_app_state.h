#pragma once
#include <memory>
#include <optional>
#include <string>

#include "VexoFramework/platform/file_dialogs.h"
#include "session/shell/app_state.h"

namespace vexo {

// The state with every default, the preferences' language and appearance, one tab, the
// placeholder aliases and the circuit library; then the start-up file is opened, or else
// the preferences' last file when it still exists.
AppState new_app_state(std::optional<std::string> startup_file,
                       std::unique_ptr<fw::FileDialogs> dialogs);

// The four placeholder aliases the user fills in the alias editor.
std::vector<AliasConfig> default_aliases();

}  // namespace vexo
