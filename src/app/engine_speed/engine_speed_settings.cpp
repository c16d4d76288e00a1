// The window's two settings rows: view, FFT size, level range and depth; then the peak
// search band and the largest jump of the tracking.

#include <fmt/format.h>

#include <array>
#include <cstdint>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/engine_speed/engine_speed_parts.h"
#include "engine_speed_model/sound_spectrum_model.h"
#include "i18n/i18n.h"
#include "plot_view/common/drag_value.h"

namespace vexo {

namespace {

// Samples per transform, all powers of two; a larger one gives finer frequency steps over a longer
// stretch of sound.
constexpr std::array<std::uint64_t, 4> kFftSizeChoices{1024, 2048, 4096, 8192};
// Seconds of sound shown. The combo compares them exactly with the setting, so a value from
// outside this list would show in the preview but highlight no row.
constexpr std::array<double, 5> kRainfallDepthChoices{5, 10, 20, 30, 60};

// Attaches to the item drawn just before, so each call must directly follow its control.
void hover_text(const char* text) {
  fw::item_tooltip(text);
}

// The width is given as the label's own because a Selectable of zero width would take the rest of
// the row and leave no room for what follows on the line.
bool mode_label(const char* text, bool selected) {
  return ImGui::Selectable(text, selected, 0, {ImGui::CalcTextSize(text).x, 0.0f});
}

// Width of the thin separator, its label and a drag value of the default width, with the
// spacing between them.
float labelled_drag_width(const char* label) {
  // At scale 1 with a spacing of 8 and a 60 pixel label, this gives 9 + 8 + 60 + 8 = 85 pixels
  // plus the drag value.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  return fw::pt(9.0f) + spacing + ImGui::CalcTextSize(label).x + spacing +
         fw::pt(DragOptions{}.width);
}

}  // namespace

// Edits the configuration in place. A click on a mode takes effect within the same call, so the
// depth choice at the end of the row appears or goes at once.
void engine_speed_settings_row(AnalyseurConfig& config) {
  if (mode_label(translate("Spectre", "Spectrum"), config.mode == AnalyseurMode::Instantane)) {
    config.mode = AnalyseurMode::Instantane;
  }
  ImGui::SameLine();
  if (mode_label("Rainfall", config.mode == AnalyseurMode::Rainfall)) {
    config.mode = AnalyseurMode::Rainfall;
  }
  ImGui::SameLine();
  fw::thin_separator();
  ImGui::SameLine();

  ImGui::SetNextItemWidth(100.0f);
  if (ImGui::BeginCombo("##analyseur_fft", fmt::format("FFT {}", config.nfft).c_str())) {
    for (const std::uint64_t n : kFftSizeChoices) {
      if (ImGui::Selectable(fmt::format("FFT {}", n).c_str(), n == config.nfft)) config.nfft = n;
    }
    ImGui::EndCombo();
  }
  // The figures in the text correspond to a rate of 22050 samples per second: 2048 / 22050 is
  // about 93 ms and 22050 / 2048 about 11 Hz. At 8192 they become about 372 ms and 2.7 Hz.
  hover_text(translate(
      "Taille de la FFT : plus grande, elle sépare mieux les fréquences mais moyenne sur plus "
      "de temps (2048 ≈ 93 ms, 11 Hz).",
      "FFT size: larger separates frequencies better but averages over more time (2048 ≈ 93 "
      "ms, 11 Hz)."));
  ImGui::SameLine();

  // The drag value works on a double while the setting is a float, so a copy is edited and written
  // back only on a change.
  double range = config.plage_db;
  if (drag_value("analyseur_plage_db", range,
                 {.speed = 1.0, .min = 30.0, .max = 120.0, .suffix = " dB", .decimals = 0})) {
    config.plage_db = static_cast<float>(range);
  }
  hover_text(
      translate("Étendue des niveaux affichés, sous 0 dB", "Range of levels shown, below 0 dB"));

  if (config.mode == AnalyseurMode::Rainfall) {
    constexpr float kDepthWidth = 80.0f;
    ImGui::SameLine();
    // The free width is measured after SameLine, from where the combo would start; if it is too
    // small, NewLine sends the combo to the next row.
    if (ImGui::GetContentRegionAvail().x < kDepthWidth) ImGui::NewLine();
    ImGui::SetNextItemWidth(kDepthWidth);
    if (ImGui::BeginCombo("##analyseur_duree", fmt::format("{:.0f} s", config.duree_s).c_str())) {
      for (const double d : kRainfallDepthChoices) {
        if (ImGui::Selectable(fmt::format("{:.0f} s", d).c_str(), d == config.duree_s)) {
          config.duree_s = d;
        }
      }
      ImGui::EndCombo();
    }
    hover_text(translate("Profondeur du rainfall", "Rainfall depth"));
  }
}

void engine_search_band_row(AnalyseurConfig& config) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate("Plage étudiée", "Studied range"));
  ImGui::SameLine();
  // Both ends are edited as copies and written back together after clamping, because each drag has
  // its own limits and the two ranges overlap: a low end of 3000 Hz and a high end of 1000 Hz
  // could both be entered.
  double low = config.pics_min;
  double high = config.pics_max;
  drag_value("analyseur_pics_min", low,
             {.speed = 1.0, .min = 5.0, .max = 5000.0, .suffix = " Hz", .decimals = 0});
  hover_text(translate(
      "Bas de la bande de recherche des pics : au-dessus du grondement du vent et de la caisse.",
      "Low end of the peak search band: above the rumble of wind and body."));
  ImGui::SameLine();
  ImGui::TextUnformatted("→");
  ImGui::SameLine();
  drag_value("analyseur_pics_max", high,
             {.speed = 1.0, .min = 10.0, .max = 11000.0, .suffix = " Hz", .decimals = 0});
  hover_text(translate("Haut de la bande de recherche des pics : là où s'arrête le son du moteur.",
                       "High end of the peak search band: where the engine sound ends."));
  // Applied on each frame, edited or not, so a band that came in from elsewhere is also passed
  // through the clamp before the views use it.
  const SearchBand band = clamped_search_band(low, high);
  config.pics_min = band.low_hz;
  config.pics_max = band.high_hz;

  // In a narrow window the jump goes under the band instead of running out past the edge.
  const char* jump = translate("Saut max.", "Max. jump");
  // SameLine first, so that the width measured next is what remains after the band's controls.
  ImGui::SameLine();
  if (ImGui::GetContentRegionAvail().x >= labelled_drag_width(jump)) {
    fw::thin_separator();
    ImGui::SameLine();
  } else {
    ImGui::NewLine();
    ImGui::AlignTextToFramePadding();
  }
  ImGui::TextUnformatted(jump);
  ImGui::SameLine();
  // A percentage of the tracked frequency: at 10 %, a track at 100 Hz can reach 90 to 110 Hz in
  // the next step.
  drag_value(
      "analyseur_saut_max", config.saut_max_pct,
      {.speed = 0.5, .min = 1.0, .max = 50.0, .suffix = " %", .decimals = 1, .trim_zeros = true});
  hover_text(translate(
      "Écart maximal de la fréquence suivie d'un pas de 50 ms au suivant. Au-delà, c'est une "
      "autre harmonique : le suivi ne peut pas y sauter.",
      "Largest change of the tracked frequency from one 50 ms step to the next. Beyond it, it "
      "is another harmonic: tracking cannot jump to it."));
}

}  // namespace vexo
