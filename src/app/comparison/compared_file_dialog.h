#pragma once
// Adding a file to the comparison through the native open dialog.

#include <filesystem>
#include <optional>

#include "VexoFramework/platform/file_dialogs.h"

namespace vexo {

// The file the native open dialog gave, for `add_compared_file`; none when it was cancelled
// or there is no dialog.
std::optional<std::filesystem::path> ask_compared_file(fw::FileDialogs* dialogs);

}  // namespace vexo
