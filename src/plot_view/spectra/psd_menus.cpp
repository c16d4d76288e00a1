/*
 * Fills the settings popup of a PSD window. psd_plot_settings lays out the rows and edits the
 * window's settings in place, handing the FFT length, the window function and each curve to a
 * submenu function. Two results come back through optionals instead: a calibration request, meant
 * for the caller, and the index of a curve to remove. That removal is carried out only after the
 * loop over the curves, since erasing inside it would shift the list while it is being walked.
 */
#include "plot_view/spectra/psd_menus.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "VexoFramework/color.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_stats.h"
#include "plot_view/common/channel_picker.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/common/weak_text.h"

namespace vexo {
namespace {

// A selectable as wide as its text, for two choices on one row; the menu stays open.
bool psd_choice(const char* label, bool selected) {
  // A width of 0 would stretch the first choice over the whole row and leave the second no room; a
  // height of 0 means one line of text.
  return ImGui::Selectable(label, selected, ImGuiSelectableFlags_DontClosePopups,
                           {ImGui::CalcTextSize(label).x, 0.0f});
}

// "Couleur" and a colour button without alpha: a spectrum line is drawn opaque.
void psd_colour_row(PlotCurve& curve) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate("Couleur", "Color"));
  ImGui::SameLine();
  const fw::Color shown{curve.color.r, curve.color.g, curve.color.b, 255};
  ImVec4 c = fw::to_im_vec4(shown);
  // Returns true only on an edit, so merely showing the row leaves the curve's colour and its
  // alpha alone. The edit writes the three floats from c.x on.
  if (!ImGui::ColorEdit3("##psd_color", &c.x, ImGuiColorEditFlags_NoInputs)) return;
  const auto byte = [](float v) {
    // Clamped before scaling so that the result fits a byte, and rounded to the nearest: 0.5
    // becomes 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  curve.color = {byte(c.x), byte(c.y), byte(c.z), 255};
}

// A submenu whose button text is drawn in the curve's colour; the content keeps the menu's.
}  // namespace

// A stored length that is not among the choices is kept, and no row is marked.
void psd_fft_length_menu(unsigned& nfft) {
  for (const unsigned n : kPsdFftChoices) {
    const std::string label = std::to_string(n);
    if (ImGui::Selectable(label.c_str(), nfft == n)) {
      nfft = n;
      ImGui::CloseCurrentPopup();
    }
  }
}

void psd_window_menu(PsdWindow& window) {
  for (const PsdWindow w : {PsdWindow::Hann, PsdWindow::Hamming, PsdWindow::Rect}) {
    const std::string label(psd_window_name(w));
    // Compared by name, so the marked row is the one whose label reads the same as the current
    // window's.
    const bool current = psd_window_name(window) == psd_window_name(w);
    if (ImGui::Selectable(label.c_str(), current)) {
      window = w;
      ImGui::CloseCurrentPopup();
    }
  }
}

void psd_curve_menu(std::vector<PlotCurve>& curves, std::size_t index, const Dataset& session,
                    std::optional<CalibrationRequest>& calibration_edit,
                    std::optional<std::size_t>& removal) {
  // An index past the end draws nothing. The reference below stays valid throughout, as removal is
  // only recorded here.
  if (index >= curves.size()) return;
  PlotCurve& c = curves[index];
  psd_colour_row(c);
  curve_filter_button(session, c);
  // Assigned only when there is a request, so a curve drawn later doesn't wipe out the one made by
  // an earlier curve.
  if (auto request = channel_calibration_menu(session, c.channel))
    calibration_edit = std::move(request);
  if (ImGui::Button(translate("Supprimer", "Remove"))) {
    removal = index;
    ImGui::CloseCurrentPopup();
  }
}

void psd_plot_settings(PlotWindow& w, const PsdPeriod& period, const Dataset& session,
                       std::optional<CalibrationRequest>& calibration_edit) {
  small_weak_text(translate("Analyse PSD (Welch)", "PSD analysis (Welch)"));
  ImGui::TextUnformatted(psd_period_text(period).c_str());
  ImGui::Checkbox(translate("Suivre le zoom (période visible)", "Follow zoom (visible period)"),
                  &w.settings.psd.psd_follow);
  hover_text(
      translate("PSD calculée sur la période zoomée des fenêtres temps ;\n"
                "décoché : sur toute la série.",
                "PSD computed over the time windows' zoomed period;\n"
                "unchecked: over the whole series."));
  // ImGui takes the id from the part after ### alone, so the submenu remains the same one when the
  // length or the language changes the visible title.
  const std::string fft_title = fmt::format(
      "{} : {}###psd_fft", translate("Longueur FFT", "FFT length"), w.settings.psd.psd_nfft);
  if (begin_submenu(fft_title.c_str())) {
    psd_fft_length_menu(w.settings.psd.psd_nfft);
    ImGui::EndMenu();
  }
  const std::string window_title =
      fmt::format("{} : {}###psd_window", translate("Fenêtre", "Window"),
                  psd_window_name(w.settings.psd.psd_window));
  if (begin_submenu(window_title.c_str())) {
    psd_window_menu(w.settings.psd.psd_window);
    ImGui::EndMenu();
  }
  if (psd_choice("dB", w.settings.psd.psd_db)) w.settings.psd.psd_db = true;
  ImGui::SameLine();
  if (psd_choice(translate("linéaire", "linear"), !w.settings.psd.psd_db))
    w.settings.psd.psd_db = false;
  ImGui::Separator();
  small_weak_text(translate("Canaux", "Channels"));

  std::optional<std::size_t> removal;
  for (std::size_t i = 0; i < w.curves.size(); ++i) {
    // All the curve submenus share the id ###psd_curve; the pushed index is what tells them apart.
    ImGui::PushID(static_cast<int>(i));
    const PlotCurve& c = w.curves[i];
    if (coloured_submenu("● " + curve_label(session, c) + "###psd_curve",
                         {c.color.r, c.color.g, c.color.b, c.color.a})) {
      psd_curve_menu(w.curves, i, session, calibration_edit, removal);
      ImGui::EndMenu();
    }
    ImGui::PopID();
  }
  // psd_caches is matched to the curves by index. If curve 1 of 3 went and the caches stayed, the
  // former curve 2 would be drawn with curve 1's density.
  if (removal && *removal < w.curves.size()) {
    remove_window_curve(w, *removal);
    w.view_caches.psd_caches.clear();
  }
}

}  // namespace vexo
