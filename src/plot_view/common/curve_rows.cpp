/*
 * Draws menu rows that edit a curve or a marker radius in place and return true in the frame
 * something changed. The colour, band and diameter rows lend a widget a copy in the unit shown and
 * write back on a change alone, so drawing an untouched row never rounds the stored value.
 */
#include "plot_view/common/curve_rows.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "VexoFramework/color.h"
#include "i18n/i18n.h"
#include "plot_view/common/drag_value.h"

namespace vexo {

std::pair<float, float> band_edges_from_percent(double top_percent, double bottom_percent,
                                                float old_top, float old_bottom) {
  const double top = std::isfinite(top_percent)
                         ? std::clamp(top_percent / 100.0, 0.0, 0.98)
                         : std::clamp(static_cast<double>(old_top), 0.0, 0.98);
  const double bottom_raw =
      std::isfinite(bottom_percent) ? bottom_percent / 100.0 : static_cast<double>(old_bottom);
  // When neither the given bottom nor the old one is finite, the band reaches down to 1.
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
  // Each channel is multiplied by the alpha before rounding: full red at alpha 0.5 is stored as
  // 128, 0, 0, 128.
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
  changed |=
      drag_value("band_bottom", bottom, {.speed = 1.0, .min = 2.0, .max = 100.0, .decimals = 0});
  // The two fields' ranges overlap, so the edges are put in order here: top dragged to 90 over a
  // bottom of 80 stores 0.9 and 0.92.
  if (changed) {
    const auto [t, b] = band_edges_from_percent(top, bottom, curve.man_top, curve.man_bottom);
    curve.man_top = t;
    curve.man_bottom = b;
  }
  return changed;
}

bool curve_best_fit_row(PlotCurve& curve) {
  bool enabled = curve.best_fit.has_value();
  const unsigned stored = curve.best_fit.value_or(2u);
  bool changed = false;
  if (ImGui::Checkbox("Best Fit", &enabled)) {
    curve.best_fit = enabled ? std::optional<unsigned>(stored) : std::nullopt;
    curve.fit_coeffs.reset();
    changed = true;
  }
  ImGui::SameLine();
  // The degree is whole while the drag moves a quarter per pixel: the fraction dragged so
  // far is kept beside the field until the button is released.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID fraction_key = ImGui::GetID("best_fit_degree_fraction");
  const double fraction = enabled ? storage->GetFloat(fraction_key, 0.0f) : 0.0;
  double shown = static_cast<double>(enabled ? stored : 2u) + fraction;
  const bool dragged = drag_value(
      "best_fit_degree", shown,
      {.speed = 0.25, .min = 1.0, .max = 6.0, .suffix = "° ", .decimals = 0, .width = 60.0f});
  // This asks about the last item drawn, so it has to follow the degree field directly.
  const bool held = ImGui::IsItemActive();
  if (dragged && enabled) {
    // Whole steps go to the degree and the rest waits for the next frame: from 2, a drag pixel by
    // pixel reaches 2.25, 2.5 and 2.75 with the degree still 2, then 3.0 makes it 3 and leaves 0.
    // A typed 4.6 gives 4.
    const double moved = shown - static_cast<double>(stored);
    const double steps = std::trunc(moved);
    storage->SetFloat(fraction_key, held ? static_cast<float>(moved - steps) : 0.0f);
    const auto degree =
        static_cast<unsigned>(std::clamp(static_cast<double>(stored) + steps, 1.0, 6.0));
    if (degree != stored) {
      curve.best_fit = degree;
      curve.fit_coeffs.reset();
      changed = true;
    }
  } else if (!held) {
    storage->SetFloat(fraction_key, 0.0f);
  }
  return changed;
}

bool marker_diameter_row(float& point_radius) {
  double diameter = static_cast<double>(point_radius) * 2.0;
  if (!drag_value_row(translate("Diamètre", "Diameter"), "marker_diameter", diameter,
                      {.speed = 0.2, .min = 1.0, .max = 40.0, .suffix = " px", .decimals = 1}))
    return false;
  point_radius = static_cast<float>(std::max(diameter * 0.5, 0.5));
  return true;
}

}  // namespace vexo
