/*
 * Builds the window's number texts in two steps: a fixed-precision format with translated words,
 * then `localize_numbers` over the whole finished string.
 */
#include "session/rtk/rtk_summary.h"

#include <fmt/format.h>

#include "i18n/i18n.h"

namespace vexo {

std::string rtk_position_text(double lat, double lon) {
  // The semicolon keeps the two values apart where decimals are written with a comma.
  return localize_numbers(is_english() ? fmt::format("{:.5f}°, {:.5f}°", lat, lon)
                                       : fmt::format("{:.5f}° ; {:.5f}°", lat, lon));
}

std::string rtk_distance_text(double km) {
  return localize_numbers(fmt::format("{:.1f} km", km));
}

std::string rtk_summary_text(const rtk::RtkResult& r) {
  return localize_numbers(fmt::format(
      "{} {} ({}, {:.1f} km) — {} {} — {}", translate("Recalé sur", "Aligned on"), r.base_id,
      r.network_label, r.distance_km, r.valid_count, translate("époques", "epochs"),
      r.absolute ? translate("correction absolue", "absolute correction")
                 : translate("correction relative (dérive)", "relative correction (drift)")));
}

std::string rtk_shift_text(const rtk::RtkResult& r) {
  // The shifts carry their sign even when positive, so 0.5 reads +0.50; the deviations are written
  // without one.
  return localize_numbers(
      fmt::format("{} E/N/U : {:+.2f} / {:+.2f} / {:+.2f} m — σ {:.2f} / {:.2f} / {:.2f} m",
                  translate("Décalage moyen", "Mean shift"), r.mean_east, r.mean_north, r.mean_up,
                  r.std_east, r.std_north, r.std_up));
}

}  // namespace vexo
