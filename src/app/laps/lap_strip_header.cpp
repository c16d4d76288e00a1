#include "app/laps/lap_strip_header.h"

#include <fmt/format.h>
#include <imgui.h>

#include <optional>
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

// The header's groups flow left to right onto as many rows as the panel's width needs: a
// group that would reach past the end of its row (on the first row, the help icon's place)
// starts the next row, so a narrow panel stacks them rather than drawing one over another.
// Each group is placed by the width it had in the last frame, kept in the toolkit's per-id
// memory, as the rows place their items by the heights they had.
class HeaderFlow {
 public:
  explicit HeaderFlow(const fw::Palette& palette)
      : palette_(palette),
        right_(ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x),
        help_left_(right_ - fw::pt(kHelpIconSize)) {
    row_.emplace("laps_table", 0);
  }

  // Before the group's first item; true when the group starts a row (no separator then).
  bool begin_group(std::string_view key) {
    group_key_ = ImGui::GetID(key.data(), key.data() + key.size());
    const float width = ImGui::GetStateStorage()->GetFloat(group_key_, 0.0f);
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const float limit = line_ == 0 ? help_left_ - gap : right_;
    const float separated = fw::pt(kSeparatorWidth) + gap;
    if (!at_line_start_ && line_right_ + gap + separated + width > limit) new_line();
    group_left_.reset();
    return at_line_start_;
  }
  // Before each item of the group; the first one after the separator starts what the width
  // measures.
  void next() {
    row_->next();
    if (!group_left_) group_left_ = ImGui::GetCursorScreenPos().x;
  }
  void separator() {
    row_->next();
    fw::thin_separator();
  }
  void end_group() {
    line_right_ = ImGui::GetItemRectMax().x;
    at_line_start_ = false;
    if (group_left_) ImGui::GetStateStorage()->SetFloat(group_key_, line_right_ - *group_left_);
  }
  void finish() { end_line(); }

 private:
  static constexpr float kSeparatorWidth = 9.0f;  // thin_separator's
  void end_line() {
    if (line_ == 0) {
      row_->next(help_left_);
      lap_strip_help(palette_);
    }
    row_->end();
  }
  void new_line() {
    end_line();
    ++line_;
    row_.emplace(fmt::format("laps_table_{}", line_), 0);
    at_line_start_ = true;
  }

  const fw::Palette& palette_;
  float right_ = 0;
  float help_left_ = 0;
  std::optional<CentredRow> row_;
  int line_ = 0;
  bool at_line_start_ = true;
  float line_right_ = 0;
  ImGuiID group_key_ = 0;
  std::optional<float> group_left_;
};

// A separator, a muted caption and the choice it names.
template <class E>
void choice_group(HeaderFlow& flow, const fw::Palette& palette, const char* caption,
                  std::string_view id, E& value, std::span<const fw::SegmentOption> options) {
  if (!flow.begin_group(id)) flow.separator();
  flow.next();
  fw::label(caption, header_font(11.5f), palette.text_muted);
  flow.next();
  fw::segmented_choice(id, value, options);
  flow.end_group();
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
  HeaderFlow flow(palette);
  flow.begin_group("laps_title");
  flow.next();
  fw::label(translate("Tours", "Laps"), fw::semibold_font(13), palette.text);
  if (theoretical_best) {
    flow.next();
    const std::string text = fmt::format(fmt::runtime(translate("théorique {}", "theoretical {}")),
                                         format_lap_time_local(*theoretical_best, english));
    fw::tone_pill(fw::Tone::Accent, "star", text);
    fw::item_tooltip(translate(
        "Meilleur tour théorique : la somme des meilleurs secteurs, pris parmi les tours complets",
        "Best theoretical lap: the sum of the best sectors, taken from complete laps"));
  }
  flow.end_group();
  const fw::SegmentOption sector_options[] = {
      {0, translate("secteur à secteur", "split to split")},
      {1, translate("départ à secteur", "start to split")},
  };
  choice_group(flow, palette, translate("Secteurs", "Splits"), "sector_mode", sector_mode,
               sector_options);
  const fw::SegmentOption order_options[] = {
      {0, translate("n° de tour", "lap order")},
      {1, translate("plus rapide", "fastest first")},
      {2, translate("plus lent", "slowest first")},
  };
  choice_group(flow, palette, translate("Ordre", "Order"), "lap_order", lap_order, order_options);
  flow.finish();
}

}  // namespace vexo
