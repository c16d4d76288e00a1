// At most one map per tab, kept in the tab's map state.

#include "session/map/map_window_records.h"

#include "i18n/i18n.h"
#include "session/layout/layout_capture.h"
#include "session/layout/layout_tabs_apply.h"
#include "session/view/view_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

// A map that exists but is closed is still listed; only map_floating_place also looks at `open`.
void map_list_panes(const KindReads& state, std::vector<PaneRef>& out) {
  if (state.view.map_state) out.push_back(PaneRef{kPaneMap, 0});
}

std::string map_title(const KindReads&, std::uint64_t) {
  return translate("Carte GPS", "GPS map");
}

std::optional<FloatingPlaceOf> map_floating_place(KindState& state, std::uint64_t) {
  if (!state.view.map_state || !state.view.map_state->open) return std::nullopt;
  GpsMapState& map = *state.view.map_state;
  // These point into the tab's live map state, so they are valid only while that map_state stays
  // in place.
  return FloatingPlaceOf{&map.settings.map_rect, &map.pending_rect, &map.placement,
                         &map.maximize_request};
}

// Reads the stored rectangle even when the map is closed; the result is empty without a map or
// without a rectangle.
std::optional<RelativeRect> map_saved_place(const KindReads& state, std::uint64_t) {
  return state.view.map_state ? state.view.map_state->settings.map_rect : std::nullopt;
}

void map_capture(const Dataset&, const TabPanesOf& tab, const TilePlaceOf& place, TabConfig& out) {
  // Runs first because the test below reads the map_open it leaves in `out`.
  map_config_into(out, tab.map);
  if (out.map_open && place) {
    // A measured tile place replaces the rectangle already in `out`. When `place` is empty or
    // gives nothing, that rectangle stays.
    if (auto r = place(PaneRef{kPaneMap, 0})) out.map.map_rect = r;
  }
}

void map_apply(const Dataset& session, const TabConfig& config, std::uint64_t& counter,
               PanelTab& out) {
  // With map_open false, the tab's map_state is left untouched rather than cleared.
  if (config.map_open) out.map_state = map_from_tab_config(session, config, counter);
}

}  // namespace

WindowKind map_window_records() {
  WindowKind k;
  k.id = kPaneMap;
  k.one_per_tab = true;
  k.presets = preset_bit(LayoutPreset::Map);
  k.arrangements = kArrangeTile | kArrangeFloating;
  k.list_panes = map_list_panes;
  k.title = map_title;
  k.floating_place = map_floating_place;
  k.saved_place = map_saved_place;
  k.capture = map_capture;
  k.apply = map_apply;
  return k;
}

}  // namespace vexo
