#pragma once
// Themes: the appearance settings, the theme → palette choice, and the installing of a
// palette, text sizes, button style and zoom into ImGui's style.
//
// Call flow: `install_framework` once when the window is made, then every frame
// `apply_theme_if_changed` with the application's settings; it does the full `apply_theme`
// only when something changed (or the desktop switched between dark and light).

#include <cstdint>
#include <optional>
#include <string_view>

#include "VexoFramework/appearance.h"
#include "VexoFramework/color.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/palette.h"

namespace vexo::fw {

class FrameworkContext;

// What was last installed into a context (kept unclamped, as in the settings).
struct AppliedTheme {
  float font_size = 0;
  float scale = 0;
  std::uint8_t palette = 0;
  ButtonStyle buttons = ButtonStyle::Filled;
};

// `System` follows the desktop's report: dark gives Night, light or no answer Paper.
std::uint8_t palette_index_for(Theme theme, std::optional<bool> system_dark);

std::string_view theme_display_name(Theme theme);

// One widget state's look.
struct WidgetVisuals {
  Color fill;
  Color weak_fill;
  Color outline;
  Color foreground;
  float outline_width = 1.0f;
  float foreground_width = 1.0f;
  float corner_radius = 4.0f;
  float expansion = 0.0f;
};

struct Shadow {
  float offset_x = 0, offset_y = 0, blur = 0, spread = 0;
  Color color;
};

// The visual settings a palette gives, named as the theme describes them; `install_visuals`
// maps them onto ImGui's colour table.
struct Visuals {
  bool dark = false;
  Color weak_text, text_edit_fill, panel_fill, window_fill, window_outline, faint_fill,
      extreme_fill, code_fill, hyperlink, warning_text, error_text, selection_fill,
      selection_outline;
  float window_outline_width = 1.0f;
  float window_rounding = 10.0f;
  float menu_rounding = 6.0f;
  Shadow window_shadow, popup_shadow;
  bool indent_line = false;
  bool striped_rows = false;
  bool slider_trailing_fill = true;
  WidgetVisuals noninteractive, inactive, hovered, active, open;
};

Visuals visuals_from_palette(const Palette& palette, ButtonStyle buttons);

enum class TextStyle : std::uint8_t { Small, Body, Button, Heading, Monospace, Micro };

struct TextStyles {
  FontId small{11.0f, Family::Proportional};
  FontId body{13.0f, Family::Proportional};
  FontId button{13.0f, Family::Proportional};
  FontId heading{16.0f, Family::GeistSemiBold};
  FontId monospace{12.0f, Family::Monospace};
  FontId micro{10.0f, Family::GeistSemiBold};
  FontId of(TextStyle style) const;
};

// The text styles for a base size (clamped to 9..24).
TextStyles text_styles_for(float font_size);

// The zoom factor a scale installs: clamped to 0.5..2, a non-finite scale as 1.
float zoom_for_scale(float scale);

void install_framework(FrameworkContext& ctx, const Settings& settings);
void apply_theme_if_changed(FrameworkContext& ctx, const Settings& settings);
void apply_theme(FrameworkContext& ctx, const Settings& settings);

// Colours and font lookups for widgets, in the current context.
ImFont* font(FontId id);
ImFont* font(TextStyle style);
// Points to pixels under the interface zoom.
float pt(float points);
ImVec2 pt(float x, float y);
// The margins of a window as the theme installs them, whatever a panel pushed around it.
ImVec2 theme_window_padding();

}  // namespace vexo::fw
