/*
 * Draws the row with the time slider and its two step buttons, and the text that fills the picture
 * area while there is no picture. Within the row, the buttons and the slider report through
 * `wanted_s` alone: nothing here moves the video or clamps the request, so the caller has to act
 * on it once the row is drawn. The label keeps showing `shown_s`, so a change asked for in this
 * frame is not yet visible in it.
 */
#include "video_view/video_timeline.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "i18n/i18n.h"
#include "video_model/transport_rules.h"
#include "video_view/pane_widgets.h"

namespace vexo {
namespace {

// The button labels spell out the 5 by hand, so a new value here must be copied there; the hover
// texts follow by themselves.
constexpr double kStepS = 5.0;

float button_width(const char* text) {
  return ImGui::CalcTextSize(text).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

// The pattern depends on the language, so fmt can only check it at run time: both texts need a
// placeholder that accepts a double, otherwise formatting throws.
std::string step_hover(const char* fr, const char* en) {
  return localize_numbers(fmt::format(fmt::runtime(translate(fr, en)), kStepS));
}

}  // namespace

void video_timeline(double shown_s, double length_s, double& wanted_s) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float row_end = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - row_inset();

  // Written as a negated comparison so that a NaN time disables the button too. A step back from 3
  // s asks for -2 s, which is left for the caller to clamp.
  ImGui::BeginDisabled(!(shown_s > 0.0));
  if (ImGui::Button("\u22125 s")) wanted_s = shown_s - kStepS;
  ImGui::EndDisabled();
  bar_hover_text(step_hover("Reculer de {:.0} s dans la vidéo", "Back {:.0} s in the video"));

  const std::string label = localize_numbers(
      fmt::format("{} / {}", timeline_time_text(shown_s), timeline_time_text(length_s)));
  const float forward_w = button_width("+5 s");
  ImGui::SameLine();
  const float left = ImGui::GetCursorPosX();
  // The label goes whole or not at all: in a pane too narrow for it beside the shortest
  // slider, the slider and the steps stay and the label is left out.
  const float slider_min = fw::pt(24.0f);
  // With 300 points between `left` and the row's end, a 40 point button, gaps of 8 and a scale of
  // 1, the room is 300 - 40 - 16 - 24 - 8 = 212, so a label of 90 fits.
  const float label_room = row_end - left - forward_w - 2.0f * spacing - slider_min - fw::pt(8.0f);
  const float label_full = ImGui::CalcTextSize(label.c_str()).x;
  const bool show_label = label_full <= label_room;
  // Without the label the row has one gap fewer, and the negative width gives that gap back to the
  // slider. With the same numbers the slider gets 300 + 8 - 40 - 16 - 8 = 244 points, against 146
  // beside a label of 90.
  const float label_w = show_label ? label_full : -spacing;
  const float remaining = row_end - left - label_w - forward_w - 2.0f * spacing;
  ImGui::SetNextItemWidth(std::max(remaining - fw::pt(8.0f), slider_min));
  const double lo = 0.0;
  ImGui::SliderScalar("##video_slider", ImGuiDataType_Double, &wanted_s, &lo, &length_s, "",
                      ImGuiSliderFlags_NoRoundToFormat);
  bar_hover_text(translate(
      "Déplacer la vidéo à la main — le curseur des courbes, de la carte et de la vue 3D suit.",
      "Move the video by hand — the cursor of the plots, map and 3D view follows."));

  ImGui::SameLine();
  ImGui::BeginDisabled(!(length_s > shown_s));
  if (ImGui::Button("+5 s")) wanted_s = shown_s + kStepS;
  ImGui::EndDisabled();
  bar_hover_text(step_hover("Avancer de {:.0} s dans la vidéo", "Forward {:.0} s in the video"));

  if (!show_label) return;
  ImGui::SameLine();
  // Aligns the label to the right, but never moves it back over the forward button.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), row_end - label_w));
  ImGui::TextUnformatted(label.c_str());
  bar_hover_text(
      translate("Instant montré, sur la durée du film", "Instant shown, out of the film's length"));
}

void picture_placeholder(const std::optional<kelo::video::DecoderStatus>& status) {
  // A missing status counts as still decoding, not as a failure.
  const bool failed = status && status->error;
  const std::string text = failed ? *status->error : translate("Décodage…", "Decoding…");
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  const ImVec2 at = ImGui::GetCursorPos();
  // Text larger than the space left starts at the corner instead of being pushed outside it by a
  // negative offset.
  ImGui::SetCursorPos({at.x + std::max(0.0f, (avail.x - size.x) * 0.5f),
                       at.y + std::max(0.0f, (avail.y - size.y) * 0.5f)});
  row_text(text, failed ? fw::current_palette().loss : fw::current_palette().text);
}

}  // namespace vexo
