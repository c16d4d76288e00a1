/*
 * Edits the glossary, a map from channel name to description, and reads and writes it as JSON. On
 * each frame `glossary_window` draws the toolbar first, then builds the sorted names from session
 * and glossary and filters them, so a search or an import made in that frame already shows in the
 * rows. A list clipper asks for the rows in view, which relies on one fixed row height. Edits go
 * straight into the glossary, while the list of names stays as it was until the next frame. File
 * errors go to the caller's error text.
 */
#include "app/dialogs/glossary_window.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/row_flow.h"
#include "VexoFramework/widgets/tooltip.h"
#include "base/atomic_file.h"
#include "base/unicode.h"
#include "i18n/i18n.h"
#include "plot_view/common/weak_text.h"
#include "settings/channel_settings_json.h"

namespace vexo {

namespace {

std::vector<fw::FileFilter> glossary_file_filters() {
  return {fw::FileFilter{"JSON", {"json"}}};
}

// The channel name clipped to its box with an ellipsis; the whole name shows when hovered.
// The box starts the frame padding down, as the description field's text does, so that the
// name reads on the line of the field beside it; it leaves the field half a narrow window.
void glossary_name_box(const std::string& name) {
  // With one pixel per point, 800 pixels of room give min(230, 400) = 230, and 300 give 150.
  const ImVec2 size{std::min(fw::pt(230), 0.5f * ImGui::GetContentRegionAvail().x), fw::pt(18)};
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy({size.x, std::max(ImGui::GetFrameHeight(), size.y)});
  const ImVec2 min{at.x, at.y + ImGui::GetStyle().FramePadding.y};
  const ImVec2 max{min.x + size.x, min.y + size.y};
  const char* begin = name.data();
  const char* end = begin + name.size();
  const ImVec2 text_size = ImGui::CalcTextSize(begin, end, true);
  ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), min, max, max.x, max.x, begin, end,
                            &text_size);
  // The hover test refers to the dummy item, as drawing the text adds none.
  if (text_size.x > size.x && ImGui::IsItemHovered()) {
    fw::tooltip(std::string_view(begin, static_cast<std::size_t>(end - begin)));
  }
}

// Beside the last item, or under it when the row has no room left for a button of `text`.
void next_button_in_row(const char* text) {
  // The width asked for is the text plus the frame padding on both sides, as a button takes it.
  fw::same_line_if_fits(ImGui::CalcTextSize(text).x + 2.0f * ImGui::GetStyle().FramePadding.x);
}

}  // namespace

// Glossary names missing from the session get a row too: channels speed and rpm with entries rpm
// and oil give oil, rpm, speed.
std::vector<std::string> glossary_row_names(const Dataset* session, const Glossary& glossary) {
  std::vector<std::string> names;
  names.reserve(glossary.size() + (session ? session->channels.size() : 0));
  if (session) {
    for (const Channel& ch : session->channels) names.push_back(ch.name);
  }
  for (const auto& [name, description] : glossary) names.push_back(name);
  // `std::unique` removes only neighbouring duplicates, so the sort must come first.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// Only the names are lowered here, so the caller must pass the search already in lower case. The
// search "temp" finds "OilTemp".
std::vector<std::string> matching_glossary_names(const std::vector<std::string>& names,
                                                 std::string_view search_lower) {
  if (search_lower.empty()) return names;
  std::vector<std::string> out;
  for (const std::string& name : names) {
    if (unicode::to_lower(name).find(search_lower) != std::string::npos) out.push_back(name);
  }
  return out;
}

std::vector<GlossaryEntry> glossary_entries(const Glossary& glossary) {
  std::vector<GlossaryEntry> out;
  out.reserve(glossary.size());
  for (const auto& [channel, description] : glossary) out.push_back({channel, description});
  return out;
}

void export_glossary(const Glossary& glossary, fw::FileDialogs* dialogs,
                     std::optional<std::string>& error_text) {
  if (!dialogs) return;
  const auto path = dialogs->save_file({.filters = glossary_file_filters(),
                                        .default_extension = "json",
                                        .default_name = "glossaire.json"});
  if (!path) return;
  std::vector<GlossaryEntry> entries = glossary_entries(glossary);
  // Sorted by name so that the file does not depend on the order of the container.
  std::sort(entries.begin(), entries.end(),
            [](const GlossaryEntry& a, const GlossaryEntry& b) { return a.channel < b.channel; });
  const Result<void> written = write_file_atomic(*path, write_glossary_list_pretty(entries));
  if (!written) {
    error_text = fmt::format(
        "{}{}", translate("Glossaire non exporté : ", "Glossary not exported: "), written.error());
  }
}

void import_glossary(Glossary& glossary, fw::FileDialogs* dialogs,
                     std::optional<std::string>& error_text) {
  if (!dialogs) return;
  const auto path = dialogs->open_file(glossary_file_filters());
  if (!path) return;
  const auto refuse = [&](const std::string& reason) {
    error_text = fmt::format(
        "{}{}", translate("Glossaire non importé : ", "Glossary not imported: "), reason);
  };
  const auto bytes = read_file_bytes(*path);
  if (!bytes) return refuse(bytes.error());
  // The view borrows from `bytes`, which has to outlive the parsing.
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const auto entries = read_glossary_document(text);
  if (!entries) return refuse(entries.error());
  // The import merges: a known name takes the new description, other entries stay, and the last of
  // two equal names in the file wins. Both refusals return before this, leaving the glossary
  // untouched.
  for (const GlossaryEntry& e : *entries) glossary.insert_or_assign(e.channel, e.description);
}

void glossary_toolbar(Glossary& glossary, std::string& search, fw::FileDialogs* dialogs,
                      std::optional<std::string>& error_text) {
  ImGui::SetNextItemWidth(fw::pt(200));
  ImGui::InputTextWithHint("##glossary_search", translate("Rechercher…", "Search…"), &search);
  const char* export_text = translate("Exporter JSON…", "Export JSON…");
  const char* import_text = translate("Importer JSON…", "Import JSON…");
  next_button_in_row(export_text);
  if (ImGui::Button(export_text)) {
    export_glossary(glossary, dialogs, error_text);
  }
  next_button_in_row(import_text);
  if (ImGui::Button(import_text)) {
    import_glossary(glossary, dialogs, error_text);
  }
}

void glossary_row(const std::string& name, Glossary& glossary) {
  // The ID comes from the name, not the position, so a field keeps its identity when a search
  // moves its row.
  ImGui::PushID(name.data(), name.data() + name.size());
  glossary_name_box(name);
  ImGui::SameLine();
  const auto found = glossary.find(name);
  // A copy to edit; the glossary is written only when the field reports a change.
  std::string text = found != glossary.end() ? found->second : std::string();
  ImGui::SetNextItemWidth(-FLT_MIN);
  if (ImGui::InputTextWithHint("##description", "description…", &text)) {
    // Trimming serves the blank test alone. Three spaces erase the entry, and " oil " is stored
    // with its spaces.
    if (unicode::trim(text).empty()) {
      glossary.erase(name);
    } else {
      glossary.insert_or_assign(name, std::move(text));
    }
  }
  ImGui::PopID();
}

void glossary_rows(std::size_t first, std::size_t last, const std::vector<std::string>& names,
                   Glossary& glossary) {
  // Must equal the item height given to the clipper in `glossary_window`: 22 points plus the
  // spacing, so 26 pixels for a spacing of 4 and one pixel per point, with row 10 starting 260
  // below row 0.
  const float pitch = fw::pt(22) + ImGui::GetStyle().ItemSpacing.y;
  for (std::size_t i = first; i < last && i < names.size(); ++i) {
    // Every row takes the same height, whatever its widgets, so the clipper's ranges hold.
    const float top = ImGui::GetCursorPosY();
    glossary_row(names[i], glossary);
    ImGui::SetCursorPosY(top + pitch);
  }
}

void glossary_window(const Dataset* session, Glossary& glossary, std::string& search,
                     fw::FileDialogs* dialogs, std::optional<std::string>& error_text) {
  glossary_toolbar(glossary, search, dialogs, error_text);
  small_weak_wrapped(translate("La description s'affiche en infobulle au survol d'un canal.",
                               "The description shows as a tooltip when hovering a channel."));
  ImGui::Separator();
  const std::vector<std::string> names = matching_glossary_names(
      glossary_row_names(session, glossary), unicode::to_lower(unicode::trim(search)));
  if (ImGui::BeginChild("glossary_rows")) {
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(names.size()), fw::pt(22) + ImGui::GetStyle().ItemSpacing.y);
    while (clipper.Step()) {
      glossary_rows(static_cast<std::size_t>(clipper.DisplayStart),
                    static_cast<std::size_t>(clipper.DisplayEnd), names, glossary);
    }
  }
  // ImGui requires `EndChild` even when `BeginChild` returns false.
  ImGui::EndChild();
}

}  // namespace vexo
