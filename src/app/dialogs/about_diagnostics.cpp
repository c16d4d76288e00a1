/*
 * Turns the architecture report into ready-made lines, draws each as a label and a monospace
 * value, and closes with a red paragraph when the prepared result carries the translation warning.
 */
#include "app/dialogs/about_diagnostics.h"

#include <imgui.h>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "app/dialogs/diagnostic_line.h"
#include "video_monitor/about_lines.h"

namespace vexo {

void about_diagnostics(const ArchitectureReport& report) {
  const AboutDiagnostics d = about_diagnostics_for(report);
  const fw::FontId mono = fw::context().text_styles.monospace;
  for (const AboutLine& line : d.lines) {
    diagnostic_line(line.label_fr, line.label_en, line.value, mono, line.flagged);
  }
  if (!d.translation_warning) return;
  ImGui::Dummy({0, fw::pt(4)});
  // The same red as the flagged values.
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(fw::current_palette().slot(fw::Slot::loss)));
  // The text goes through "%s" so that a percent sign in it is printed as it stands.
  ImGui::TextWrapped("%s", translated_binary_warning());
  ImGui::PopStyleColor();
}

}  // namespace vexo
