#pragma once
// Interface zoom between 50 % and 200 % in fixed steps: shortcuts, palette commands, menu
// rows and the toolbar control. Each edits `Settings::scale` and says whether it changed;
// the theme step installs the new scale at the next frame.

#include <string>
#include <string_view>
#include <vector>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/command_palette.h"

namespace vexo::fw {

inline constexpr float kZoomSteps[] = {0.5f, 0.67f, 0.75f, 0.8f,  0.9f, 1.0f,
                                       1.1f, 1.25f, 1.5f,  1.75f, 2.0f};

enum class ZoomShortcut { None, ZoomIn, ZoomOut, Reset };

float next_zoom_step(float scale);
float previous_zoom_step(float scale);
std::string zoom_percent_text(float scale);

ZoomShortcut consume_zoom_shortcut();
bool handle_zoom_shortcuts(Settings& settings);
bool run_zoom_command(std::string_view id, Settings& settings);
std::vector<PaletteCommand> zoom_commands(std::string_view category);
bool zoom_menu_entries(Settings& settings);
bool zoom_toolbar(Settings& settings);

}  // namespace vexo::fw
