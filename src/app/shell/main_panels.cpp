/*
 * Stacks fixed panels around the central area and maps the function keys to layouts. Each panel
 * function gives the stack an edge, a style and a callback that draws the body. Where a body
 * reports requests or actions, the callback stores them in a local captured by reference, which is
 * acted on or returned once the stack call is over. This relies on the callback having run by
 * then. The layout keys work in two steps: layout_preset_keys picks a choice from a const state,
 * and apply_layout_preset writes it.
 */
#include "app/shell/main_panels.h"

#include <fmt/format.h>

#include <optional>

#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/palette.h"
#include "app/channel_panel/channel_panel.h"
#include "app/layout/tab_bar_content.h"
#include "app/menus/menu_bar.h"
#include "app/shell/status_bar.h"
#include "i18n/i18n.h"
#include "session/layout/central_panes.h"
#include "session/layout/tabs.h"
#include "session/video/vbox_clock_offset.h"

namespace vexo {

void menu_bar_panel(fw::PanelStack& panels, AppState& state, bool session_loaded,
                    bool position_pair) {
  const fw::Palette& p = fw::current_palette();
  panels.top("vexo_menu_bar",
             fw::PanelStyle{.min_size = 20, .fill = p.bar_fill, .margins = {8, 8, 3, 3}},
             [&] { menu_bar(state, session_loaded, position_pair); });
}

bool status_bar_panel(fw::PanelStack& panels, const LoadedSession& loaded, const ViewState& view,
                      const SessionOpens& opening, StatusLine& status, PreferenceState& prefs,
                      const LapConfig& laps) {
  // The requests start out all false, so a frame in which the body is not drawn changes nothing.
  StatusBarRequests requests;
  const fw::Palette& p = fw::current_palette();
  panels.bottom(
      "vexo_status_bar",
      fw::PanelStyle{.size = 26, .exact = true, .fill = p.bar_fill, .margins = {6, 6, 2, 2}},
      [&] { requests = status_bar_body(loaded, view, opening, status, prefs.user.appearance); });
  if (requests.forget_vbo_offset) forget_vbox_offset(prefs, laps, status);
  // Cleared only after the row is drawn, because the body reads the note's text while drawing it.
  if (requests.dismiss_note) status.status_note.reset();
  // Only the scale change is left to the caller: ignoring this result would leave the new zoom in
  // memory but not stored.
  return requests.store_prefs;
}

ChannelPanelActions channel_list_panel(fw::PanelStack& panels, const LoadedSession& loaded,
                                       ChannelListState& channel_list) {
  ChannelPanelActions actions;
  const fw::Palette& p = fw::current_palette();
  panels.left("vexo_list_pane",
              fw::PanelStyle{.size = 220,
                             .min_size = 96,
                             .resizable = true,
                             .fill = p.panel_fill,
                             .margins = {12, 12, 10, 10}},
              [&] { actions = channel_list_body(loaded, channel_list); });
  return actions;
}

void show_compare_tree_panel(fw::PanelStack& panels, const LoadedSession& loaded,
                             const Comparison& compare, const std::function<void()>& tree) {
  // Both conditions are needed: without a session, or outside compare mode, no panel is stacked,
  // its edge stays free and the tree callback is not called.
  if (!loaded.session || !compare.compare_mode) return;
  const fw::Palette& p = fw::current_palette();
  panels.right("compare_tree",
               fw::PanelStyle{.size = 260,
                              .min_size = 96,
                              .resizable = true,
                              .fill = p.panel_fill,
                              .margins = {8, 8, 8, 8}},
               tree);
}

void show_tab_bar_panel(fw::PanelStack& panels, ViewState& view) {
  const fw::Palette& p = fw::current_palette();
  TabRequests requests;
  panels.bottom("tab_bar",
                fw::PanelStyle{.min_size = 20, .fill = p.panel_fill, .margins = {8, 8, 2, 2}},
                [&] { requests = tab_bar_content(view); });
  // The body gathers the tab requests and they are applied once the panel call has returned.
  apply_tab_requests(view, requests);
}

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
  // Several keys may share a preset: F4, F7 and F12 give the same choice, while F6 and F9 both
  // give Graphs but F9 also asks for the first plot pane alone.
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
  // One choice at most per frame: the first row whose key is pressed returns.
  for (const Row& row : rows) {
    if (!keys.pressed(row.key)) continue;
    LayoutPresetChoice choice{.preset = row.preset};
    if (row.alone) choice.alone = first_pane_of_kind(state, *row.alone);
    // The format is chosen by language at run time, hence fmt::runtime, which skips the
    // compile-time check. Both texts must keep their single placeholder; F8 in English gives
    // "Layout: Video + graphs."
    choice.note = fmt::format(fmt::runtime(translate("Disposition : {}.", "Layout: {}.")),
                              translate(row.fr, row.en));
    return choice;
  }
  return std::nullopt;
}

void apply_layout_preset(ViewState& view, StatusLine& status, LayoutPresetChoice choice) {
  view.layout_preset = choice.preset;
  // An empty choice is written too, so F6 after F11 drops the maximised map.
  view.maximized_pane = choice.alone;
  status.status_note = StatusNote{std::move(choice.note), false};
}

}  // namespace vexo
