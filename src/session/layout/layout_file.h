#pragma once
// The automatic layout file and user layout files: where they live, reading and writing
// them whole.

#include <filesystem>
#include <optional>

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

}  // namespace vexo
