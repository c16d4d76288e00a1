#pragma once
// The automatic layout file and user layout files: where they live, reading and writing
// them whole, and the save at the end of every frame.

#include <filesystem>
#include <optional>

#include "app/app_state.h"
#include "base/result.h"
#include "settings/layout_config.h"

namespace vexo {

// `USERPROFILE`, else `HOME`, joined with ".vexo3d_viewer_layout.json"; the bare
// "vexo3d_layout.json" when neither is set.
std::filesystem::path layout_file_path();

// None when the file cannot be read or is not a layout document.
std::optional<LayoutConfig> read_layout_file(const std::filesystem::path& path);
// The pretty text, written whole through a temporary file.
Result<void> write_layout_file(const LayoutConfig& layout, const std::filesystem::path& path);

// The last step of every frame while a session is loaded: writes the automatic file when the
// captured layout's compact text differs from the last written one.
void autosave_layout(AppState& state);
// The same once more when the program is told to quit, without the pacing of drags and
// retries: a change held back for a later frame would otherwise be lost.
void autosave_layout_before_close(AppState& state);

}  // namespace vexo
