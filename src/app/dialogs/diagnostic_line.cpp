#include "app/dialogs/diagnostic_line.h"

#include <imgui.h>

#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"

namespace vexo {

void diagnostic_line(const char* label_fr, const char* label_en, std::string_view value,
                     fw::FontId monospace, bool warning) {
  const fw::Palette& pal = fw::current_palette();
  fw::weak_label(translate(label_fr, label_en));
  ImGui::SameLine();
  // Slot 47 is the palette's error colour (red in the Paper theme).
  fw::label(value, monospace, warning ? pal.slot(fw::Slot::loss) : pal.text);
}

}  // namespace vexo
