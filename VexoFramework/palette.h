#pragma once
// The five fixed colour palettes. Every view takes its colours from `current_palette()`
// by slot name, so a theme change restyles everything.

#include <array>
#include <cstdint>

#include "VexoFramework/color.h"

namespace vexo::fw {

enum class PlotStyle : std::uint8_t { Plain = 0, Graticule = 1, GraphPaper = 2, Ruled = 3 };

// The slots in table order: the numbers by which the palette table lists its colours.
enum class Slot : std::uint8_t {
  // clang-format off
  series_0, series_1, series_2, series_3, series_4, series_5, series_6, series_7,
  panel_fill, bar_fill, window_fill, field_fill, faint_fill, hover_fill, spare_14,
  border_faint, border, border_strong, spare_18, text, icon, text_muted, spare_22, accent,
  spare_24, spare_25, accent_tint, spare_27, spare_28, danger, danger_tint, spare_31, spare_32,
  success, success_tint, warning, warning_tint, spare_37, shadow, plot_fill, plot_text,
  title_text, cursor, grid_major, grid_minor, zero_line, gain, loss,
  // clang-format on
};
inline constexpr int kSlotCount = 48;

struct Palette {
  std::array<Color, 8> series;
  Color panel_fill, bar_fill, window_fill, field_fill, faint_fill, hover_fill, spare_14,
      border_faint, border, border_strong, spare_18, text, icon, text_muted, spare_22, accent,
      spare_24, spare_25, accent_tint, spare_27, spare_28, danger, danger_tint, spare_31, spare_32,
      success, success_tint, warning, warning_tint, spare_37, shadow, plot_fill, plot_text,
      title_text, cursor, grid_major, grid_minor, zero_line, gain, loss;
  PlotStyle plot_style;
  std::uint8_t dark;

  // The colour of a slot by its number, for code that walks the whole table; views name
  // their colour by member.
  const Color& slot(Slot s) const;
};

inline constexpr int kPaletteCount = 5;
extern const std::array<Palette, kPaletteCount> kPalettes;

// The process-wide palette index, written only by `apply_theme` on the UI thread.
const Palette& current_palette();
std::uint8_t current_palette_index();
void set_current_palette_index(std::uint8_t index);

}  // namespace vexo::fw
