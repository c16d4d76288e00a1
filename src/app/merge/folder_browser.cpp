/*
 * Draws the folder browser with ImGui, afresh on each call and with no state of its own.
 * folder_browser_body puts the choice row on top and, once there are entries, the table below it.
 * Control flows back through two references: a click on the button sets pick_request, a double
 * click on a name fills open_request. Neither is cleared here, so the caller has to hand them in
 * empty and act on them after the drawing.
 */
#include "app/merge/folder_browser.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/labels.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/row_flow.h"
#include "VexoFramework/widgets/tooltip.h"
#include "base/platform.h"
#include "i18n/i18n.h"
#include "plot_view/common/weak_text.h"

namespace vexo {

namespace {

// Has to match the header array and the cells written per row in browse_table_rows: the name cell
// and six text cells.
constexpr int kColumns = 7;
constexpr float kColumnGap = 14.0f;
constexpr float kRowGap = 4.0f;

// The toolkit's button with the folder icon in the palette's icon colour before the text
// (the shared icon button tints its icon like the text).
bool choose_button(std::string_view text) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  const ImGuiStyle& style = ImGui::GetStyle();
  const fw::Palette& pal = fw::current_palette();
  ImFont* f = fw::font(fw::context().text_styles.button);
  const ImVec2 label = fw::text_size(f, text);
  const float icon_px = fw::pt(14);
  const float gap = style.ItemInnerSpacing.x;
  const ImVec2 size{icon_px + gap + label.x + style.FramePadding.x * 2,
                    std::max(fw::pt(26), std::max(icon_px, label.y) + style.FramePadding.y * 2)};
  // Fixed, not made from the text, so the button keeps its identity when the language changes.
  const ImGuiID id = window->GetID("vexo_browse_choose");
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  // Space is reserved before the visibility test, so a button scrolled out of view still holds its
  // place in the layout.
  ImGui::ItemSize(size, style.FramePadding.y);
  if (!ImGui::ItemAdd(bb, id)) return false;
  const fw::Response r = fw::button_response(bb, id);
  const ImU32 fill = ImGui::GetColorU32(r.held && r.hovered ? ImGuiCol_ButtonActive
                                        : r.hovered         ? ImGuiCol_ButtonHovered
                                                            : ImGuiCol_Button);
  ImGui::RenderFrame(bb.Min, bb.Max, fill, true, style.FrameRounding);
  const float x = bb.Min.x + style.FramePadding.x;
  fw::Image img = fw::icon_image("folder-open", 14, pal.icon);
  img.tint = fw::widget_color(pal.icon);
  fw::draw_image(window->DrawList, img, {x, bb.GetCenter().y - img.size.y * 0.5f});
  fw::draw_text(window->DrawList, f, {x + icon_px + gap, bb.GetCenter().y - label.y * 0.5f},
                fw::widget_color(pal.text), text);
  return r.clicked;
}

void cell_text(std::string_view text) {
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// The file name: lights up under the pointer, never shown selected; only a double click of
// the primary button asks for the entry to be opened.
void name_cell(const BrowseEntry& entry, std::size_t row,
               std::optional<std::filesystem::path>& open_request) {
  ImGui::TableNextColumn();
  // Each row uses the same selectable label, so the row number is what keeps their ids apart, even
  // for two entries with equal names.
  ImGui::PushID(static_cast<int>(row));
  const ImVec2 text = ImGui::CalcTextSize(entry.name.data(), entry.name.data() + entry.name.size());
  // A name that is not valid Unicode shows empty but must still be reachable.
  const ImVec2 size{std::max(text.x, fw::pt(24)), ImGui::GetTextLineHeight()};
  // Read before the selectable moves the cursor on; the name is painted there afterwards, over the
  // highlight.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Selectable("##browse_name", false, ImGuiSelectableFlags_AllowDoubleClick, size);
  if (ImGui::IsItemHovered()) {
    fw::tooltip(translate("Double-clic pour ouvrir", "Double-click to open"));
    // Tested apart from the selectable's own result, which is ignored, since that one also reports
    // single clicks.
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) open_request = entry.path;
  }
  ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), entry.name.data(),
                                      entry.name.data() + entry.name.size());
  ImGui::PopID();
}

}  // namespace

std::string browse_header_text(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return translate("(aucun dossier)", "(no folder)");
  return platform::path_display(*folder);
}

void folder_choice_row(bool& pick_request, std::string_view header_text, bool scanning) {
  if (choose_button(translate("Choisir…", "Choose…"))) pick_request = true;
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  // A long path wraps at the window's edge, its further lines beside the button, rather than
  // being cut there.
  weak_wrapped(header_text, fw::context().text_styles.body);
  if (scanning) {
    const char* reading = translate("Lecture du dossier…", "Reading the folder…");
    fw::same_line_if_fits(ImGui::CalcTextSize(reading).x);
    fw::weak_label(reading);
  }
}

void browse_table_rows(const std::vector<BrowseEntry>& entries,
                       std::optional<std::filesystem::path>& open_request) {
  const fw::FontId strong = fw::semibold_font(fw::context().text_styles.body.size);
  const std::array<const char*, kColumns> headers = {
      translate("Fichier", "File"), translate("Format", "Format"), translate("Pilote", "Driver"),
      translate("Run", "Run"),      translate("Piste", "Track"),   translate("Voiture", "Car"),
      translate("Date", "Date")};
  // The header is an ordinary table row, not a frozen one: it scrolls with the entries, and
  // browse_table counts it in the height.
  ImGui::TableNextRow();
  for (const char* h : headers) {
    ImGui::TableNextColumn();
    fw::label(h, strong, fw::current_palette().text);
  }
  ImGuiListClipper clipper;
  // Without a given row height the clipper measures the first row and assumes it for the rest, so
  // each row has to stay one text line high.
  clipper.Begin(static_cast<int>(entries.size()));
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      const BrowseEntry& e = entries[static_cast<std::size_t>(row)];
      ImGui::TableNextRow();
      name_cell(e, static_cast<std::size_t>(row), open_request);
      cell_text(e.meta.format_label);
      cell_text(e.meta.driver_name);
      cell_text(e.meta.run_label);
      cell_text(e.meta.track_name);
      cell_text(e.meta.car_name);
      cell_text(e.meta.date_text);
    }
  }
}

void browse_table(const std::vector<BrowseEntry>& entries,
                  std::optional<std::filesystem::path>& open_request) {
  // ImGui pads both sides of a cell, hence the halves: 7 + 7 points make the 14 between columns, 2
  // + 2 the 4 between rows.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, fw::pt(kColumnGap * 0.5f, kRowGap * 0.5f));
  const float row_h = ImGui::GetTextLineHeight() + fw::pt(kRowGap);
  // Shrinks to its rows when they are fewer than the window holds.
  const float wanted = static_cast<float>(entries.size() + 1) * row_h +
                       ImGui::GetStyle().ScrollbarSize + fw::pt(kRowGap);
  const float height = std::min(wanted, ImGui::GetContentRegionAvail().y);
  constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit |
                                     ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY;
  // At least one row high even when no room is left, as ImGui would read a zero or negative height
  // as relative to the space available. EndTable is called only when BeginTable returned true.
  if (ImGui::BeginTable("browse_grid", kColumns, kFlags, {0.0f, std::max(height, row_h)})) {
    browse_table_rows(entries, open_request);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

void folder_browser_body(bool& pick_request, std::string_view header_text,
                         const std::vector<BrowseEntry>& entries,
                         std::optional<std::filesystem::path>& open_request, bool scanning) {
  folder_choice_row(pick_request, header_text, scanning);
  ImGui::Separator();
  // The rows decide, not the scanning flag: the first ones to arrive bring up the table while the
  // reading is still going on.
  if (entries.empty()) {
    if (!scanning) {
      ImGui::TextUnformatted(translate("Aucun fichier reconnu dans ce dossier.",
                                       "No recognised file in this folder."));
    }
    return;
  }
  browse_table(entries, open_request);
}

}  // namespace vexo
