/*
 * Shows the fitted polynomials of a window's curves in a dialog and copies them on request. The
 * body only fills an optional string; the window function around it owns the open flag and writes
 * the clipboard.
 */
#include "plot_view/xy/xy_fit_window.h"

#include <fmt/format.h>
#include <imgui.h>

#include "VexoFramework/color.h"
#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/theme.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/xy/xy_fit.h"

namespace vexo {

void best_fit_window(PlotWindow& w, const Dataset& session) {
  if (!w.fit_window_open) return;
  // ImGui takes the window's identity from the part after ###, so each plot window id gets its own
  // dialog.
  const std::string title = fmt::format("Best Fit — coefficients###xy_fit_wnd{}", w.id);
  ImGui::SetNextWindowSize({fw::pt(460), 0}, ImGuiCond_FirstUseEver);
  std::optional<std::string> copy;
  bool open = true;
  if (fw::begin_dialog(title.c_str(), &open, ImGuiWindowFlags_NoCollapse))
    best_fit_window_body(w.curves, session, copy);
  // ImGui wants End after every Begin, even when the body was skipped because the window is
  // collapsed or clipped.
  ImGui::End();
  if (!open) w.fit_window_open = false;
  if (copy) ImGui::SetClipboardText(copy->c_str());
}

void best_fit_window_body(const std::vector<PlotCurve>& curves, const Dataset& session,
                          std::optional<std::string>& copy) {
  bool any = false;
  for (const PlotCurve& c : curves) {
    // Curves without a fit are passed over; if none has one, a hint replaces the list and the
    // button.
    if (!c.fit_coeffs) continue;
    any = true;
    const std::string head = fmt::format("{} — {} {}", curve_label(session, c),
                                         translate("degré", "degree"), c.fit_degree);
    ImGui::PushStyleColor(ImGuiCol_Text,
                          fw::to_im_vec4({c.color.r, c.color.g, c.color.b, c.color.a}));
    // Unformatted, so a percent sign in a label is printed as it stands.
    ImGui::TextUnformatted(head.c_str());
    ImGui::PopStyleColor();
    ImGui::TextUnformatted(format_polynomial(*c.fit_coeffs).c_str());
    ImGui::Dummy({0.0f, 4.0f});
  }
  if (!any) {
    ImGui::TextUnformatted(translate("Aucun canal avec Best Fit actif (menu de la courbe).",
                                     "No channel with Best Fit enabled (curve menu)."));
    return;
  }
  ImGui::Separator();
  if (ImGui::Button(translate("Copier", "Copy"))) copy = best_fit_copy_text(curves, session);
}

}  // namespace vexo
