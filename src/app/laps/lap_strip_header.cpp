#include "app/laps/lap_strip_header.h"

#include <fmt/format.h>
#include <imgui.h>

#include <span>
#include <string_view>

#include "VexoFramework/fonts.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/pills.h"
#include "VexoFramework/widgets/segmented_choice.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/laps/lap_strip_row.h"
#include "i18n/i18n.h"
#include "session/laps/lap_texts.h"

namespace vexo {

namespace {

constexpr float kHelpIconSize = 15;

fw::FontId header_font(float size) {
  return {size, fw::Family::Proportional};
}

// A separator, a muted caption and the choice it names.
template <class E>
void choice_group(CentredRow& row, const fw::Palette& palette, const char* caption,
                  std::string_view id, E& value, std::span<const fw::SegmentOption> options) {
  row.next();
  fw::thin_separator();
  row.next();
  fw::label(caption, header_font(11.5f), palette.text_muted);
  row.next();
  fw::segmented_choice(id, value, options);
}

}  // namespace

void lap_strip_help(const fw::Palette& palette) {
  fw::image(fw::icon_image("info", kHelpIconSize, palette.text_muted));
  fw::item_tooltip(translate(
      "Clic : curseur au début du tour · Maj+clic : superposer le tour (comparaison) · clic "
      "droit ou R : en faire la référence · clic sur un secteur : y zoomer · ↑↓ : tour "
      "précédent / suivant\n\nÉcarts et secteurs se lisent par rapport à la référence : vert "
      "plus rapide, rouge plus lent. En bleu, le meilleur secteur de la séance et le meilleur "
      "tour (★). Un tour incomplet — sortie, rentrée, départ arrêté — n'est comparé à rien.",
      "Click: cursor at the lap start · Shift+click: overlay the lap (comparison) · "
      "right-click or R: make it the reference · click a sector: zoom to it · ↑↓: previous / "
      "next lap\n\nDeltas and sectors read against the reference: green faster, red slower. In "
      "blue, the session's best sector and the best lap (★). A partial lap — out, in, standing "
      "start — is compared to nothing."));
}

void laps_table(const fw::Palette& palette, std::optional<double> theoretical_best, bool english,
                SectorMode& sector_mode, LapOrder& lap_order) {
  CentredRow row("laps_table", 0);
  row.next();
  fw::label(translate("Tours", "Laps"), fw::semibold_font(13), palette.text);
  if (theoretical_best) {
    row.next();
    const std::string text = fmt::format(fmt::runtime(translate("théorique {}", "theoretical {}")),
                                         format_lap_time_local(*theoretical_best, english));
    fw::tone_pill(fw::Tone::Accent, "star", text);
    fw::item_tooltip(translate(
        "Meilleur tour théorique : la somme des meilleurs secteurs, pris parmi les tours complets",
        "Best theoretical lap: the sum of the best sectors, taken from complete laps"));
  }
  const fw::SegmentOption sector_options[] = {
      {0, translate("secteur à secteur", "split to split")},
      {1, translate("départ à secteur", "start to split")},
  };
  choice_group(row, palette, translate("Secteurs", "Splits"), "sector_mode", sector_mode,
               sector_options);
  const fw::SegmentOption order_options[] = {
      {0, translate("n° de tour", "lap order")},
      {1, translate("plus rapide", "fastest first")},
      {2, translate("plus lent", "slowest first")},
  };
  choice_group(row, palette, translate("Ordre", "Order"), "lap_order", lap_order, order_options);
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  row.next(right - fw::pt(kHelpIconSize));
  lap_strip_help(palette);
  row.end();
}

}  // namespace vexo
