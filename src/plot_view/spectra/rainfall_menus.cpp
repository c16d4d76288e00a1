/*
 * Fills the settings popup of a spectrogram window, working on references to the curves, settings
 * and caches instead of the window itself. Settings are written in place as the user edits them. A
 * curve's submenu only records that it should be removed; rainfall_plot_settings erases it after
 * the loop and drops the cached images along with it.
 */
#include "plot_view/spectra/rainfall_menus.h"

#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <string>

#include "VexoFramework/color.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_view/common/channel_picker.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/common/weak_text.h"

namespace vexo {

namespace {

constexpr std::array<unsigned, 5> kRainfallOfferedFft = {128, 256, 512, 1024, 2048};

}  // namespace

// A stored length outside the offered ones marks no row and stays until a click; the view passes
// the setting through rainfall_fft_length before using it.
void rainfall_fft_length_menu(unsigned& rain_nfft) {
  for (const unsigned n : kRainfallOfferedFft) {
    const std::string text = fmt::format("{}", n);
    if (ImGui::Selectable(text.c_str(), rain_nfft == n)) {
      rain_nfft = n;
      ImGui::CloseCurrentPopup();
    }
  }
}

void rainfall_curve_menu(std::vector<PlotCurve>& curves, std::size_t index, const Dataset& session,
                         std::optional<CalibrationRequest>& calibration_edit,
                         std::optional<std::size_t>& removal) {
  // Guards the reference below; the curve list itself is not resized in here, so that reference
  // holds to the end.
  if (index >= curves.size()) return;
  PlotCurve& curve = curves[index];
  curve_filter_button(session, curve);
  if (auto request = channel_calibration_menu(session, curve.channel))
    calibration_edit = std::move(request);
  if (ImGui::Button(translate("Supprimer", "Remove"))) {
    removal = index;
    ImGui::CloseCurrentPopup();
  }
}

void rainfall_plot_settings(std::vector<PlotCurve>& curves, unsigned& rain_nfft, bool& rain_follow,
                            float& rain_db, std::vector<RainfallCache>& rain_caches,
                            const Dataset& session,
                            std::optional<CalibrationRequest>& calibration_edit) {
  small_weak_text(translate("Rainfall (spectrogramme)", "Rainfall (spectrogram)"));
  // The id is only what follows ###, so a new length in the title doesn't turn this into another
  // submenu.
  const std::string fft_title =
      fmt::format("{} : {}###rain_fft", translate("Longueur FFT", "FFT length"), rain_nfft);
  if (begin_submenu(fft_title.c_str())) {
    rainfall_fft_length_menu(rain_nfft);
    ImGui::EndMenu();
  }
  // The drag field edits a double while the setting is a float, so a copy is edited and written
  // back only on a change.
  double range = rain_db;
  if (drag_value_row(translate("plage dynamique", "dynamic range"), "rain_db", range,
                     {.speed = 0.5,
                      .min = static_cast<double>(kRainfallMinDb),
                      .max = static_cast<double>(kRainfallMaxDb),
                      .suffix = " dB",
                      .decimals = 0,
                      .width = 80.0f}))
    rain_db = static_cast<float>(range);
  ImGui::Checkbox(translate("Suivre le zoom des fenêtres temps", "Follow time-window zoom"),
                  &rain_follow);
  ImGui::Separator();
  small_weak_text(translate("Canaux", "Channels"));

  std::optional<std::size_t> removal;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    // Keeps apart submenus that all end in ###rain_curve.
    ImGui::PushID(static_cast<int>(i));
    const PlotCurve& c = curves[i];
    if (coloured_submenu("● " + curve_label(session, c) + "###rain_curve",
                         {c.color.r, c.color.g, c.color.b, c.color.a})) {
      rainfall_curve_menu(curves, i, session, calibration_edit, removal);
      ImGui::EndMenu();
    }
    ImGui::PopID();
  }
  // Entries are matched to curves by index, and erasing curve 0 moves curve 1 into its place,
  // where it would meet the wrong image. rainfall_plot sizes the emptied list again before its
  // next use.
  if (removal && *removal < curves.size()) {
    curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(*removal));
    rain_caches.clear();
  }
}

}  // namespace vexo
