/*
 * Fills a rectangle with the palette's plot colour, then draws the line pattern its plot style
 * asks for on top. paint_plot_background only supplies the current palette's index;
 * paint_plot_background_with does the drawing and also serves palettes that are not current. The
 * fill has to come first, since a draw list paints in call order.
 */
#include "VexoFramework/plot_background.h"

#include "VexoFramework/palette.h"

namespace vexo::fw {

bool theme_has_plot_decoration() {
  return current_palette().plot_style != PlotStyle::Plain;
}

void paint_plot_background(ImDrawList* painter, ImVec2 min, ImVec2 max) {
  paint_plot_background_with(current_palette_index(), painter, min, max);
}

void paint_plot_background_with(std::uint8_t index, ImDrawList* dl, ImVec2 min, ImVec2 max) {
  // An index past the table falls back to palette 0.
  const Palette& p = kPalettes[index < kPaletteCount ? index : 0];
  const float L = min.x, T = min.y, R = max.x, B = max.y;
  const float W = R - L, H = B - T;
  dl->AddRectFilled(min, max, to_im_u32(p.plot_fill));
  const auto line = [dl](float x0, float y0, float x1, float y1, Color c) {
    dl->AddLine({x0, y0}, {x1, y1}, to_im_u32(c), 1.0f);
  };
  switch (p.plot_style) {
    case PlotStyle::Plain:
      return;
    case PlotStyle::Graticule: {
      // Too small for a readable pattern, so the plain fill stays.
      if (W < 24 || H < 24) return;
      const float dx = W / 10, dy = H / 8;
      for (int k = 1; k <= 9; ++k) line(L + k * dx, T, L + k * dx, B, p.grid_minor);
      for (int k = 1; k <= 7; ++k) line(L, T + k * dy, R, T + k * dy, p.grid_minor);
      const float cx = (L + R) / 2, cy = (T + B) / 2;
      line(cx, T, cx, B, p.grid_major);
      line(L, cy, R, cy, p.grid_major);
      // Counted steps with a hair of tolerance, so float rounding never drops the tick on
      // the far edge.
      for (int k = 0; L + k * (dx / 5) <= R + 1e-3f; ++k) {
        // Five ticks per division: a width of 200 makes dx 20, so ticks stand 4 pixels apart and k
        // runs from 0 to 50.
        const float x = L + k * (dx / 5);
        line(x, cy - 3, x, cy + 3, p.grid_major);
      }
      for (int k = 0; T + k * (dy / 5) <= B + 1e-3f; ++k) {
        const float y = T + k * (dy / 5);
        line(cx - 3, y, cx + 3, y, p.grid_major);
      }
      return;
    }
    case PlotStyle::GraphPaper: {
      if (W < 20 || H < 20) return;
      const Color major = scaled(p.grid_major, 0.75f), medium = p.grid_minor,
                  minor = scaled(p.grid_minor, 0.55f);
      // Lines are 5 pixels apart, so medium ones fall every 25 pixels and major ones every 50,
      // counted from the top left corner.
      const auto pick = [&](int k) { return k % 10 == 0 ? major : k % 5 == 0 ? medium : minor; };
      for (int k = 0; L + 5.0f * k <= R; ++k) line(L + 5.0f * k, T, L + 5.0f * k, B, pick(k));
      for (int n = 0; T + 5.0f * n <= B; ++n) line(L, T + 5.0f * n, R, T + 5.0f * n, pick(n));
      return;
    }
    case PlotStyle::Ruled: {
      if (H < 44) return;
      for (int k = 1; T + 22.0f * k <= B; ++k)
        line(L, T + 22.0f * k, R, T + 22.0f * k, p.grid_minor);
      // Skipped on narrow plots, where the margin line would fall on or past the right edge.
      if (R > L + 38) line(L + 38, T, L + 38, B, scaled(p.cursor, 0.35f));
      return;
    }
  }
}

}  // namespace vexo::fw
