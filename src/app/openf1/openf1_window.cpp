/*
 * Draws one frame of the OpenF1 window with ImGui and records the user's input in the
 * `OpenF1WindowIo` it is given. The pickers come first, then the driver rows, the two options, the
 * download button and the status text. Nothing is kept here between frames: choices, ticks and
 * requests travel in `io`, and the window's width is read back from ImGui. Pushed ids and styles
 * are popped within the function that pushed them, so the pieces can be called in sequence.
 */
#include "app/openf1/openf1_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/theme.h"
#include "app/ui/busy_spinner.h"
#include "app/ui/icon_text_button.h"
#include "i18n/i18n.h"
#include "plot_view/common/weak_text.h"
#include "session/openf1/hex_colour.h"

namespace vexo {

namespace {

// Both ends are passed because a string_view need not end in a zero byte; the text is also not
// read as a format.
void shown_text(std::string_view text) {
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// A drop-down of labels; "—" stands for no choice, or a choice the list no longer holds.
// True when an entry was clicked, the one already chosen included.
bool label_combo(const char* id, const std::vector<std::string>& labels,
                 std::optional<std::size_t>& selected) {
  // An index past the end is shown as no choice but is not cleared: with 3 labels, a stored 5
  // previews "—" and stays 5 until an entry is clicked.
  const bool valid = selected && *selected < labels.size();
  const char* preview = valid ? labels[*selected].c_str() : "—";
  ImGui::SetNextItemWidth(-FLT_MIN);
  // ImGui wants EndCombo only after a BeginCombo that returned true, hence the return here.
  if (!ImGui::BeginCombo(id, preview)) return false;
  bool picked = false;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // By index: two meetings may carry the same name.
    ImGui::PushID(static_cast<int>(i));
    // `valid` is tested first so that an empty optional is never dereferenced.
    if (ImGui::Selectable(labels[i].c_str(), valid && *selected == i)) {
      selected = i;
      picked = true;
    }
    ImGui::PopID();
  }
  ImGui::EndCombo();
  return picked;
}

void choice_grid(OpenF1WindowIo& io) {
  // Half the spacing on each side of a cell: 10 points between columns, 8 between rows.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {fw::pt(5), fw::pt(4)});
  if (ImGui::BeginTable("f1_grid", 2)) {
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    // Lowers the label to the text line of the framed control in the next column.
    ImGui::AlignTextToFramePadding();
    shown_text(translate("Année", "Year"));
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(fw::pt(80));
    // At 0.1 per pixel, about ten pixels of dragging move one year. AlwaysClamp holds typed values
    // to the range too, not just dragged ones.
    ImGui::DragInt("##f1_year", &io.year, 0.1f, 2023, 2026, "%d", ImGuiSliderFlags_AlwaysClamp);

    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    shown_text("Grand Prix");
    ImGui::TableNextColumn();
    // The click is reported apart from the index, since clicking the entry already chosen leaves
    // the index unchanged.
    io.meeting_picked = label_combo("##f1_gp", io.meeting_labels, io.selected_meeting);

    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    shown_text("Session");
    ImGui::TableNextColumn();
    io.session_picked = label_combo("##f1_session", io.session_labels, io.selected_session);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

void driver_list(OpenF1WindowIo& io) {
  const float row_h = ImGui::GetFrameHeightWithSpacing();
  // An empty list still takes one row, for the hint. With 25-pixel rows at scale 1, 4 drivers take
  // 100 pixels, while 20 would need 500 and are held to 220, the rest being reached by scrolling.
  const std::size_t rows = std::max<std::size_t>(io.drivers.size(), 1);
  const float height = std::min(fw::pt(220), static_cast<float>(rows) * row_h);
  if (ImGui::BeginChild("f1_drivers", {0.0f, height}, false)) {
    if (io.drivers.empty()) {
      ImGui::AlignTextToFramePadding();
      small_weak_text(
          translate("(choisir Grand Prix et session)", "(choose Grand Prix and session)"));
    }
    for (const OpenF1DriverEntry& driver : io.drivers) {
      openf1_driver_row(driver.colour, driver.label, driver.number, io.ticked_drivers);
    }
  }
  // EndChild is due whatever BeginChild returned, unlike EndTable and EndCombo.
  ImGui::EndChild();
}

void download_row(OpenF1WindowIo& io) {
  // A list fetch in flight (`busy`) turns the spinner but does not disable the button; a running
  // download does.
  const bool enabled = !io.ticked_drivers.empty() && !io.loading;
  ImGui::BeginDisabled(!enabled);
  const bool clicked =
      icon_text_button("download", translate("Télécharger", "Download"), "f1_download");
  ImGui::EndDisabled();
  if (clicked && enabled) io.download_requested = true;
  if (io.busy || io.loading) {
    ImGui::SameLine();
    busy_spinner();
  }
}

}  // namespace

void openf1_driver_row(fw::Color colour, std::string_view label, std::int64_t number,
                       std::set<std::int64_t>& ticked) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Leaves before PushID, so the id stack stays balanced.
  if (window->SkipItems) return;
  // The driver's number identifies the row, so two equal labels remain separate check boxes.
  const std::string id = std::to_string(number);
  ImGui::PushID(id.c_str());
  // The swatch sits in the middle of the check box's height.
  const float side = fw::pt(10);
  const float frame_h = ImGui::GetFrameHeight();
  // In a frame 20 pixels high, a 10-pixel swatch starts 5 pixels down.
  const ImVec2 at = window->DC.CursorPos + ImVec2(0.0f, (frame_h - side) * 0.5f);
  const ImRect swatch(at, at + ImVec2(side, side));
  // The layout reserves the full frame height while the item itself is just the swatch, which
  // keeps the check box on the same line level. ItemAdd returns false when the swatch is clipped,
  // and drawing is then skipped.
  ImGui::ItemSize(ImVec2(side, frame_h));
  if (ImGui::ItemAdd(swatch, 0)) {
    window->DrawList->AddRectFilled(swatch.Min, swatch.Max, fw::to_im_u32(colour), fw::pt(2));
  }
  ImGui::SameLine();
  bool on = ticked.contains(number);
  const std::string text(label);
  if (ImGui::Checkbox(text.c_str(), &on)) {
    if (on) {
      ticked.insert(number);
    } else {
      ticked.erase(number);
    }
  }
  ImGui::PopID();
}

void openf1_data_options(bool& with_positions, bool& with_laps) {
  ImGui::Checkbox("Position (x/y/z)##f1_location", &with_positions);
  ImGui::SameLine();
  // What follows "##" is not displayed but counts in the id, together with the translated word.
  const std::string laps = std::string(translate("Tours", "Laps")) + "##f1_laps";
  ImGui::Checkbox(laps.c_str(), &with_laps);
}

fw::Color parse_team_colour(std::string_view text) {
  return parse_hex_colour(text);
}

void openf1_window(OpenF1WindowIo& io) {
  // After "###" the id depends on that suffix alone, so a change of language renames the title and
  // keeps the same window.
  const std::string title =
      std::string(translate("Télécharger des données F1 (OpenF1)", "Download F1 data (OpenF1)")) +
      "###vexo_openf1";
  // The height follows the rows; the width is 460 until the user changes it.
  const ImGuiWindow* shown = ImGui::FindWindowByName(title.c_str());
  // A height of 0 asks ImGui to fit the contents. The size is imposed each frame, so the current
  // width must be fed back or a user's resize would be undone.
  ImGui::SetNextWindowSize({shown ? shown->SizeFull.x : fw::pt(460), 0.0f}, ImGuiCond_Always);
  if (fw::begin_dialog(title.c_str(), &io.open)) {
    choice_grid(io);
    ImGui::Separator();
    shown_text(translate("Voitures (pilotes)", "Cars (drivers)"));
    driver_list(io);
    ImGui::Separator();
    openf1_data_options(io.with_location, io.with_laps);
    download_row(io);
    if (!io.status.empty()) {
      // Position 0 wraps at the window's right edge, so long failure texts break into lines.
      ImGui::PushTextWrapPos(0.0f);
      shown_text(io.status);
      ImGui::PopTextWrapPos();
    }
  }
  ImGui::End();
}

}  // namespace vexo
