/*
 * Draws the editing rows for a curve's colour and its vertical band. These two rows copy the
 * curve's fields into widget units, let the user edit them, and write back only on a change, which
 * the return value reports. Band edges go through band_edges_from_percent, which keeps them
 * ordered.
 */
#include "plot_window/curve_rows.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "VexoFramework/color.h"
#include "plot_window/drag_value.h"
#include "windows/i18n.h"

namespace vexo {

std::pair<float, float> band_edges_from_percent(double top_percent, double bottom_percent,
                                                float old_top, float old_bottom) {
  // An entry that is not finite falls back to the old edge.
  const double top = std::isfinite(top_percent)
                         ? std::clamp(top_percent / 100.0, 0.0, 0.98)
                         : std::clamp(static_cast<double>(old_top), 0.0, 0.98);
  const double bottom_raw =
      std::isfinite(bottom_percent) ? bottom_percent / 100.0 : static_cast<double>(old_bottom);
  // The bottom edge stays at least 0.02 past the top, so 95 and 90 percent give 0.95 and 0.97.
  // Capping the top at 0.98 leaves room for this gap.
  const double bottom = std::clamp(std::isfinite(bottom_raw) ? bottom_raw : 1.0, top + 0.02, 1.0);
  return {static_cast<float>(top), static_cast<float>(bottom)};
}

bool curve_color_row(PlotCurve& curve) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate("Couleur", "Color"));
  ImGui::SameLine();
  ImVec4 c = fw::to_im_vec4(fw::Color{curve.color.r, curve.color.g, curve.color.b, curve.color.a});
  if (!ImGui::ColorEdit4("##curve_color", &c.x,
                         ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_AlphaBar |
                             ImGuiColorEditFlags_AlphaPreviewHalf))
    return false;
  // Back to premultiplied bytes, as the palettes hold them.
  const auto byte = [](float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  // Alpha scales each colour component: red 1.0 at alpha 0.5 is stored as 128 with alpha 128.
  curve.color = {byte(c.x * c.w), byte(c.y * c.w), byte(c.z * c.w), byte(c.w)};
  return true;
}

bool curve_band_row(PlotCurve& curve) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate("haut/bas %", "top/bottom %"));
  ImGui::SameLine();
  double top = static_cast<double>(curve.man_top) * 100.0;
  double bottom = static_cast<double>(curve.man_bottom) * 100.0;
  bool changed =
      drag_value("band_top", top, {.speed = 1.0, .min = 0.0, .max = 98.0, .decimals = 0});
  ImGui::SameLine();
  // Unlike ||, the |= draws this field even in a frame where the first one changed.
  changed |=
      drag_value("band_bottom", bottom, {.speed = 1.0, .min = 2.0, .max = 100.0, .decimals = 0});
  if (changed) {
    const auto [t, b] = band_edges_from_percent(top, bottom, curve.man_top, curve.man_bottom);
    curve.man_top = t;
    curve.man_bottom = b;
  }
  return changed;
}

bool curve_best_fit_row(PlotCurve&) { return false; }

bool marker_diameter_row(float&) { return false; }

}  // namespace vexo
