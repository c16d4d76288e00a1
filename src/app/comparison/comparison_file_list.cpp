/*
 * Draws the comparison's files as collapsible sections of check boxes and gathers what was clicked
 * into the frame's actions. The rows are built first, then each open section draws its whole-file
 * box, its details and its laps, all through one shared check-box row. That row finds whether a
 * selection is ticked by searching the entries, and the entries stay unchanged during the walk, so
 * positions recorded while drawing refer to the list as it was drawn.
 */
#include "app/comparison/comparison_file_list.h"

#include <fmt/format.h>
#include <imgui.h>

#include <span>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/tooltip.h"
#include "app/comparison/selection_offset_row.h"
#include "i18n/i18n.h"
#include "session/comparison/compared_files.h"

namespace vexo {

namespace {

// Null only for a file index past the compared files. The open session's laps come back even when
// no session is loaded, so callers test the pointer and the lap count separately.
const std::vector<Lap>* laps_of(const LoadedSession& loaded, const Comparison& compare,
                                const CompareSource& source) {
  if (const auto file = compared_file_index(source)) {
    if (*file >= compare.compared_files.size()) return nullptr;
    return &compare.compared_files[*file].laps;
  }
  return &loaded.session_laps;
}

// Follows the same lookup as `laps_of`, with null for a file index out of range.
const FileMeta* meta_of(const LoadedSession& loaded, const Comparison& compare,
                        const CompareSource& source) {
  if (const auto file = compared_file_index(source)) {
    if (*file >= compare.compared_files.size()) return nullptr;
    return &compare.compared_files[*file].meta;
  }
  return &loaded.file_meta;
}

void small_text(std::string_view text, fw::Color colour) {
  ImGui::PushFont(fw::font(fw::context().text_styles.small));
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(colour));
  // The precision carries the length because a string view need not end in a null character, and
  // the fixed format keeps a percent sign in the text from being read as a directive.
  ImGui::TextWrapped("%.*s", static_cast<int>(text.size()), text.data());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void file_row_tooltip(const std::string& text) {
  fw::item_tooltip(text);
}

// A check box that records the tick request of (source, lap) and, for a selection ticked
// as the frame began, draws its controls on the same line.
void selection_check_row(const char* label, const CompareSource& source,
                         std::optional<std::size_t> lap, ComparisonActions& actions,
                         const Comparison& compare, const ComparisonFrameStart& start) {
  // The check box works on a local copy of the ticked state. A click therefore changes only the
  // recorded request, and the controls below still follow the position found at the start: a box
  // just ticked gets its controls once the entry exists, in a later frame.
  const std::vector<ComparedEntry>& entries = compare.compared_entries;
  const auto position = compared_entry_position(entries, source, lap);
  bool ticked = position.has_value();
  if (ImGui::Checkbox(label, &ticked)) actions.ticks.emplace_back(source, lap);
  if (!position) return;
  // Beside the check box when they fit, otherwise on the next line under its label, so a
  // narrow panel never cuts them at its edge.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // The right edge in screen coordinates, to match the item rectangle below. With a label ending
  // at 150, a spacing of 8 and controls 90 wide, the controls stay beside it when this edge is at
  // 248 or more.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  const float needed = selection_time_offset_row_width(*position, entries[*position]);
  const bool beside = ImGui::GetItemRectMax().x + spacing + needed <= right;
  // The width of the check box square plus the gap before its label, so wrapped controls start
  // under the label text.
  const float indent = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
  if (beside) {
    ImGui::SameLine();
  } else {
    ImGui::Indent(indent);
  }
  selection_time_offset_row(*position, std::span<const ComparedEntry>(entries),
                            start.offset_drag_entry, start.delta_ref_choice, actions);
  // Undoes the indent only on the path that added it, otherwise the following rows would drift
  // sideways.
  if (!beside) ImGui::Unindent(indent);
}

// Compared files use their index from 0 up, so -1 keeps the open session's widget ids apart from
// theirs.
int source_id(const CompareSource& source) {
  const auto file = compared_file_index(source);
  return file ? static_cast<int>(*file) : -1;
}

}  // namespace

// Sources hold positions in the compared files, not references to them, so rows are rebuilt from
// the current list rather than kept.
std::vector<ComparisonFileRow> comparison_file_rows(const LoadedSession& loaded,
                                                    const Comparison& compare) {
  std::vector<ComparisonFileRow> rows;
  if (loaded.session) {
    rows.push_back(ComparisonFileRow{CompareMain{}, file_display_name(loaded.session->source),
                                     loaded.session_laps.size()});
  }
  const std::vector<ComparedFile>& files = compare.compared_files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    rows.push_back(ComparisonFileRow{CompareFile{i}, files[i].display_name, files[i].laps.size()});
  }
  return rows;
}

// Empty fields are skipped together with their separator: a car and a date alone give "car  ·
// date", and no known field gives an empty string.
std::string file_meta_summary(const FileMeta& meta) {
  std::string out;
  for (const std::string* value :
       {&meta.car_name, &meta.track_name, &meta.driver_name, &meta.run_label, &meta.date_text}) {
    if (value->empty()) continue;
    if (!out.empty()) out += "  ·  ";
    out += *value;
  }
  return out;
}

std::string file_meta_details(const FileMeta& meta) {
  const struct {
    const char* fr;
    const char* en;
    // A reference into `meta`, which outlives this local table, so no text is copied.
    const std::string& value;
  } fields[] = {
      {"Format", "Format", meta.format_label}, {"Pilote", "Driver", meta.driver_name},
      {"Run", "Run", meta.run_label},          {"Piste", "Track", meta.track_name},
      {"Voiture", "Car", meta.car_name},       {"Date", "Date", meta.date_text},
  };
  std::string out;
  for (const auto& field : fields) {
    if (field.value.empty()) continue;
    if (!out.empty()) out += '\n';
    out += fmt::format("{} : {}", translate(field.fr, field.en), field.value);
  }
  return out;
}

// The numbers are localised after formatting, so the lap label goes through the same pass as the
// duration. A lap from 10.0 to 102.4 shows 92.4 s.
std::string compared_lap_text(const Lap& lap, std::size_t lap_count) {
  return localize_numbers(
      fmt::format("{}  ({:.1f} s)", lap_label(lap, lap_count), lap.end - lap.start));
}

// A missing lap matches only a missing lap, so the whole-file entry and lap 0 of the same file are
// separate selections.
std::optional<std::size_t> compared_entry_position(const std::vector<ComparedEntry>& entries,
                                                   const CompareSource& source,
                                                   std::optional<std::size_t> lap) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].source == source && entries[i].lap == lap) return i;
  }
  return std::nullopt;
}

void whole_file_row(const ComparisonFileRow& row, ComparisonActions& actions,
                    const Comparison& compare, const ComparisonFrameStart& start) {
  selection_check_row(row.display_name.c_str(), row.source, std::nullopt, actions, compare, start);
}

void compared_lap_row(const ComparisonFileRow& row, std::size_t lap, ComparisonActions& actions,
                      const LoadedSession& loaded, const Comparison& compare,
                      const ComparisonFrameStart& start) {
  const std::vector<Lap>* laps = laps_of(loaded, compare, row.source);
  if (!laps || lap >= laps->size()) return;
  const std::string text = compared_lap_text((*laps)[lap], laps->size());
  // The lap index goes into the id, so two laps with identical text remain separate check boxes.
  ImGui::PushID(static_cast<int>(lap));
  selection_check_row(text.c_str(), row.source, lap, actions, compare, start);
  ImGui::PopID();
}

void comparison_file_body(const ComparisonFileRow& row, ComparisonActions& actions,
                          const LoadedSession& loaded, const Comparison& compare,
                          const ComparisonFrameStart& start) {
  whole_file_row(row, actions, compare, start);
  if (const FileMeta* meta = meta_of(loaded, compare, row.source)) {
    const std::string summary = file_meta_summary(*meta);
    // Without a summary the tooltip is skipped too, because it attaches to the text item just
    // drawn. A file whose format alone is known therefore shows neither.
    if (!summary.empty()) {
      small_text(summary, fw::current_palette().text_muted);
      file_row_tooltip(file_meta_details(*meta));
    }
  }
  if (row.lap_count == 0) {
    small_text(translate("(pas de tours — Séance → Laps)", "(no laps — Session → Laps)"),
               fw::current_palette().text);
  }
  const std::vector<Lap>* laps = laps_of(loaded, compare, row.source);
  // An unresolved source counts as zero laps, so the loop draws nothing.
  const std::size_t count = laps ? laps->size() : 0;
  for (std::size_t lap = 0; lap < count; ++lap)
    compared_lap_row(row, lap, actions, loaded, compare, start);
}

void comparison_file_list(const std::vector<ComparisonFileRow>& rows, ComparisonActions& actions,
                          const LoadedSession& loaded, const Comparison& compare,
                          const ComparisonFrameStart& start) {
  for (const ComparisonFileRow& row : rows) {
    ImGui::PushID("cmp_file");
    // Separates the sections' ids, so files with the same display name, or laps with the same
    // index, do not share widget state.
    ImGui::PushID(source_id(row.source));
    ImGui::PushFont(fw::font(fw::semibold_font(fw::context().text_styles.body.size)));
    // ImGui takes the id from the part after "###", so the section's open state does not depend on
    // the displayed name.
    const bool open = ImGui::CollapsingHeader((row.display_name + "###section").c_str(),
                                              ImGuiTreeNodeFlags_DefaultOpen);
    ImGui::PopFont();
    if (open) comparison_file_body(row, actions, loaded, compare, start);
    ImGui::PopID();
    ImGui::PopID();
  }
  ImGui::Separator();
  if (ImGui::Button(translate("+ Ajouter un fichier…", "+ Add a file…"))) actions.add_file = true;
  // The button is drawn only while something is ticked, since the emptiness test comes first.
  if (!compare.compared_entries.empty() &&
      ImGui::Button(translate("Tout décocher", "Untick all"))) {
    actions.untick_all = true;
  }
}

}  // namespace vexo
