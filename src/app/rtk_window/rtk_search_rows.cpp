// The window's search row, its table of bases and the warnings of the last search.

#include <imgui.h>

#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/paint.h"
#include "app/rtk_window/rtk_window.h"
#include "app/rtk_window/rtk_window_parts.h"
#include "app/ui/busy_spinner.h"
#include "app/ui/icon_text_button.h"
#include "i18n/i18n.h"
#include "session/rtk/rtk_run_rules.h"
#include "session/rtk/rtk_summary.h"
#include "session/rtk/rtk_window_state.h"

namespace vexo {

namespace {

// A search needs both coordinates and none already in flight; `catalogue_rx` holds a value while
// one is, which greys the button and shows the spinner.
void search_row(RtkWindowState& s, const RtkWindowContext& frame, const std::optional<double>& lat,
                const std::optional<double>& lon) {
  const bool enabled = lat && lon && !s.catalogue_rx;
  ImGui::BeginDisabled(!enabled);
  const bool clicked = icon_text_button(
      "search", translate("Rechercher les bases proches", "Find nearby bases"), "rtk_search");
  ImGui::EndDisabled();
  // `enabled` is tested again beside the click, so `*lat` and `*lon` are reached only when both
  // hold a value.
  if (clicked && enabled) {
    start_rtk_search(s, frame.addresses, *lat, *lon, frame.session_serial);
    fw::context().request_repaint(0.15);
  }
  // Tested on its own rather than through `enabled`, which is also false when a coordinate is
  // missing.
  if (s.catalogue_rx) {
    ImGui::SameLine();
    busy_spinner();
    ImGui::SameLine();
    ImGui::TextUnformatted(translate("Interrogation des réseaux…", "Querying networks…"));
  }
}

// Moves to the next column itself, so callers only give the texts in column order.
void strong_cell(std::string_view text) {
  ImGui::TableNextColumn();
  fw::label(text, fw::semibold_font(fw::context().text_styles.body.size),
            fw::current_palette().text);
}

// The end pointer is passed because a `string_view` need not end in a null character.
void text_cell(std::string_view text) {
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// `EndTable` may only follow a `BeginTable` that returned true, hence the early return.
void bases_table_rows(RtkWindowState& s) {
  if (!ImGui::BeginTable("rtk_bases", 5, ImGuiTableFlags_RowBg)) return;
  // The short columns fit their texts; the info, whose texts vary most, takes the rest.
  for (const char* column : {"choice", "network", "id", "distance"}) {
    ImGui::TableSetupColumn(column, ImGuiTableColumnFlags_WidthFixed);
  }
  ImGui::TableSetupColumn("info", ImGuiTableColumnFlags_WidthStretch);
  // The header is an ordinary row in semibold, with its first cell left blank above the radio
  // buttons.
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  strong_cell(translate("Réseau", "Network"));
  strong_cell("ID");
  strong_cell("Distance");
  strong_cell(translate("Infos", "Info"));
  for (std::size_t i = 0; i < s.bases.size(); ++i) {
    const rtk::BaseStation& base = s.bases[i];
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    // Every radio button has the same label, so the row index is what gives each its own ID.
    ImGui::PushID(static_cast<int>(i));
    if (base.has_archive) {
      // The choice is kept as a position in `s.bases`, so it has a meaning only for the list it
      // was made in.
      if (ImGui::RadioButton("##rtk_base", s.selected == i)) s.selected = i;
    } else {
      // Real time only: nothing to download, so nothing to choose.
      ImGui::TextUnformatted("—");
    }
    ImGui::PopID();
    text_cell(rtk::network_display_name(base.network));
    text_cell(base.id);
    text_cell(rtk_distance_text(base.distance_km));
    text_cell(base.info);
  }
  ImGui::EndTable();
}

}  // namespace

// The table and the warnings are drawn independently: a search that found no base can still show
// why.
void rtk_search_rows(RtkWindowState& s, const RtkWindowContext& frame,
                     const std::optional<double>& lat, const std::optional<double>& lon) {
  search_row(s, frame, lat, lon);
  if (!s.bases.empty()) bases_table_rows(s);
  for (const std::string& warning : s.warnings) rtk_weak_text(warning);
}

}  // namespace vexo
