/*
 * Shows the formula reference in a dialog with a search field above a scrolling list. Each frame
 * the raw query is edited in place, normalised, and used to filter the fixed reference data into
 * section and entry indices, from which the list is drawn in the current language. The query and
 * the open flag live in the editor state passed in, so they outlast the frame; the filtered result
 * is rebuilt every time.
 */
#include "app/computed_channels/function_reference_window.h"

#include <fmt/format.h>
#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_view/common/weak_text.h"
#include "session/computed_channels/formula_reference_data.h"

namespace vexo {

namespace {

constexpr fw::Color kSyntaxColour = fw::opaque(109, 168, 242);

void vertical_gap(float points) {
  ImGui::Dummy({0.0f, fw::pt(points)});
}

void search_row(std::string& query) {
  const fw::Palette& pal = fw::current_palette();
  fw::Image icon = fw::icon_image("search", 14, pal.icon);
  icon.tint = fw::widget_color(pal.icon);
  ImGui::AlignTextToFramePadding();
  fw::image(icon);
  ImGui::SameLine();
  const ImGuiStyle& style = ImGui::GetStyle();
  // Room for the clear button is set aside only when there is something to clear; otherwise the
  // field takes the whole line.
  const float clear_w = query.empty() ? 0.0f : fw::pt(20) + style.ItemSpacing.x;
  // The lower bound of 40 points keeps the field usable, and its width positive, when the panel is
  // very narrow.
  ImGui::SetNextItemWidth(std::max(fw::pt(40), ImGui::GetContentRegionAvail().x - clear_w));
  ImGui::InputTextWithHint("##vexo_reference_query",
                           translate("Rechercher (nom, mot-clé)…", "Search (name, keyword)…"),
                           &query);
  if (!query.empty()) {
    ImGui::SameLine();
    if (fw::icon_only_button("x", pal.icon, "vexo_reference_clear").clicked) query.clear();
  }
}

}  // namespace

std::vector<KeptReferenceSection> kept_reference_sections(std::string_view query) {
  std::vector<KeptReferenceSection> kept;
  const auto sections = formula_reference_sections();
  for (std::size_t s = 0; s < sections.size(); ++s) {
    // Indices refer to the full reference, not to the filtered list: if entries 1 and 4 of section
    // 2 match, the result is section 2 with {1, 4}. A section left without entries is dropped, so
    // its title is not drawn.
    KeptReferenceSection section{s, {}};
    for (std::size_t e = 0; e < sections[s].entries.size(); ++e) {
      if (reference_entry_matches(sections[s].entries[e], query)) section.entries.push_back(e);
    }
    if (!section.entries.empty()) kept.push_back(std::move(section));
  }
  return kept;
}

void formula_reference(std::string_view query) {
  const std::vector<KeptReferenceSection> kept = kept_reference_sections(query);
  if (kept.empty()) {
    ImGui::TextUnformatted(translate("Aucun résultat.", "No results."));
    return;
  }
  const fw::Palette& pal = fw::current_palette();
  const fw::TextStyles& styles = fw::context().text_styles;
  const auto sections = formula_reference_sections();
  for (const KeptReferenceSection& kept_section : kept) {
    // Both lookups go back to the same reference data that the indices were taken from, so they
    // stay in range.
    const FormulaReferenceSection& section = sections[kept_section.section];
    vertical_gap(8);
    fw::section_title(translate(section.title_fr, section.title_en));
    ImGui::Separator();
    for (const std::size_t e : kept_section.entries) {
      const FormulaReferenceEntry& entry = section.entries[e];
      fw::label(entry.syntax, fw::mono_medium_font(styles.monospace.size), kSyntaxColour);
      wrapped_text(translate(entry.description_fr, entry.description_en), styles.body, pal.text);
      // The example is optional; without one no arrow line is drawn.
      if (!entry.example.empty()) {
        wrapped_text(fmt::format("→ {}", entry.example), styles.small, pal.text_muted);
      }
      vertical_gap(6);
    }
  }
}

bool show_function_reference_window(VirtualChannelEditor& editor) {
  if (!editor.reference_open) return false;
  ImGui::SetNextWindowSize(fw::pt(560, 560), ImGuiCond_FirstUseEver);
  // ImGui identifies the window by what follows "###", so switching language changes the title but
  // keeps the window's position and size.
  const std::string title = fmt::format("{}###vexo_function_reference",
                                        translate("Canaux virtuels — référence des fonctions",
                                                  "Virtual channels — function reference"));
  // The dialog clears the flag through this pointer when it is closed. The list is drawn only when
  // the window shows its contents, yet the closing calls for the child and the window run whatever
  // their begin calls returned, as ImGui requires.
  if (fw::begin_dialog(title.c_str(), &editor.reference_open)) {
    search_row(editor.reference_query);
    ImGui::Separator();
    if (ImGui::BeginChild("vexo_function_reference_list", {0.0f, 0.0f})) {
      // The search field keeps the text as typed; only this normalised form is matched.
      formula_reference(reference_match_query(editor.reference_query));
    }
    ImGui::EndChild();
  }
  ImGui::End();
  return editor.reference_open;
}

}  // namespace vexo
