/*
 * Turns a function key pressed this frame into a layout choice, and writes such a choice to the
 * view and the status line. The lookup only reads the state and returns a value, so nothing
 * changes until the caller hands the choice to apply_layout_preset.
 */
#include "app/shell/layout_preset_keys.h"

#include <fmt/format.h>

#include <optional>

#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"
#include "i18n/i18n.h"
#include "session/layout/central_panes.h"

namespace vexo {

std::optional<LayoutPresetChoice> layout_preset_keys(const AppState& state) {
  if (fw::text_field_has_focus()) return std::nullopt;
  const fw::Keyboard& keys = fw::context().keyboard;
  struct Row {
    fw::Key key;
    LayoutPreset preset;
    const char* fr;
    const char* en;
    std::optional<std::uint8_t> alone;  // the kind whose first pane is shown alone
  };
  static constexpr Row rows[] = {
      {fw::Key::F4, LayoutPreset::All, "Tout", "All", {}},
      {fw::Key::F5, LayoutPreset::Video, "Vidéo", "Video", kPaneView360},
      {fw::Key::F6, LayoutPreset::Graphs, "Graphiques", "Graphs", {}},
      {fw::Key::F7, LayoutPreset::All, "Tout", "All", {}},
      {fw::Key::F8, LayoutPreset::VideoGraphs, "Vidéo + graphiques", "Video + graphs", {}},
      {fw::Key::F9, LayoutPreset::Graphs, "Graphiques", "Graphs", kPanePlot},
      {fw::Key::F11, LayoutPreset::Map, "Carte", "Map", kPaneMap},
      {fw::Key::F12, LayoutPreset::All, "Tout", "All", {}},
  };
  // The first pressed key in table order wins: with F5 and F9 pressed in the same frame, F5's row
  // is returned and F9 is dropped.
  for (const Row& row : rows) {
    if (!keys.pressed(row.key)) continue;
    LayoutPresetChoice choice{.preset = row.preset};
    if (row.alone) choice.alone = first_pane_of_kind(state, *row.alone);
    choice.note = fmt::format(fmt::runtime(translate("Disposition : {}.", "Layout: {}.")),
                              translate(row.fr, row.en));
    return choice;
  }
  return std::nullopt;
}

void apply_layout_preset(ViewState& view, StatusLine& status, LayoutPresetChoice choice) {
  view.layout_preset = choice.preset;
  // Assigned even when empty, so that F4 after F5 clears the pane F5 had maximised.
  view.maximized_pane = choice.alone;
  status.status_note = StatusNote{std::move(choice.note), false};
}

}  // namespace vexo
