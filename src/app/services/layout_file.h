#pragma once
// The automatic layout file. Its records and their stored form come with the layout
// feature; until then no layout is read, applied or written, and a session always starts
// with the single default tab.

#include <filesystem>
#include <optional>

#include "app/app_state.h"

namespace vexo {

struct LayoutConfig {};

// `USERPROFILE`, else `HOME`, joined with ".vexo3d_viewer_layout.json"; the bare
// "vexo3d_layout.json" when neither is set.
std::filesystem::path layout_file_path();

std::optional<LayoutConfig> read_layout_file(const std::filesystem::path& path);
void apply_layout(AppState& state, const LayoutConfig& layout);

}  // namespace vexo
