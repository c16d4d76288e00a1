#include "session/layout/layout_apply.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "plot_model/common/curve_display.h"
#include "session/channel_panel/channel_changes.h"
#include "session/computed_channels/formula_refresh.h"
#include "session/laps/laps.h"
#include "session/layout/layout_tabs_apply.h"
#include "session/layout/map_key_store.h"
#include "session/menus/window_builders.h"
#include "session/shell/channel_change_targets.h"
#include "session/view/tabs.h"
#include "video_model/video_config.h"

namespace vexo {

namespace {

// A stored count wider than the live setting saturates rather than wrapping round to a small
// number.
unsigned narrow_count(std::uint64_t v) {
  return static_cast<unsigned>(std::min<std::uint64_t>(v, std::numeric_limits<unsigned>::max()));
}

std::vector<PlotCurve> curves_from_configs(const Dataset& session,
                                           const std::vector<CurveConfig>& configs) {
  std::vector<PlotCurve> out;
  out.reserve(configs.size());
  for (const CurveConfig& c : configs) {
    if (auto curve = curve_from_config(session, c)) out.push_back(std::move(*curve));
  }
  return out;
}

bool dropped_without_curves(PlotKind kind) {
  return kind == PlotKind::Time || kind == PlotKind::Xy || kind == PlotKind::Table;
}

// The session's UTC span against the video's; a NaN end yields to the other operand.
bool video_overlaps_session(const Dataset& session, double start, double duration) {
  const double epoch = *session.epoch_utc;
  const double first = session.time.empty() ? 0.0 : session.time.front();
  const double last = session.time.empty() ? 0.0 : session.time.back();
  const double lo = std::fmax(epoch + first, start);
  const double hi = std::fmin(epoch + last, start + duration);
  return !(lo >= hi);
}

void apply_video(AttachedMedia& media, const LoadedSession& loaded, const VideoConfig& config) {
  std::optional<VideoWindow> rebuilt = restore_video_window(config);
  const Dataset& session = *loaded.session;
  if (rebuilt && session.epoch_utc && rebuilt->epoch_utc && rebuilt->duration_s &&
      !video_overlaps_session(session, *rebuilt->epoch_utc, *rebuilt->duration_s)) {
    media.video.reset();
    return;
  }
  media.video = std::move(rebuilt);
}

// A key read from a layout is taken only when the user's store holds none: an old layout
// hands its key over once and never overrides the one the user keeps.
void apply_map_key(std::string& maptiler_key, const std::string& layout_key) {
  const std::optional<std::string> stored = read_stored_map_key();
  if (stored && !stored->empty()) {
    maptiler_key = *stored;
  } else if (!layout_key.empty()) {
    maptiler_key = layout_key;
  }
}

void apply_minimap(MinimapState& minimap, const std::optional<MinimapConfig>& config) {
  minimap.open = config && config->open;
  minimap.transparent = config && config->transparent;
  minimap.frame_revealed = false;
  minimap.corner_offset.reset();
  minimap.last_rect.reset();
  if (config && config->rect) {
    const auto& r = *config->rect;
    minimap.last_rect = CornerRect{r[0], r[1], r[0] + r[2], r[1] + r[3]};
  }
  minimap.pending_rect = minimap.last_rect.value_or(kMinimapDefaultRect);
  ++minimap.generation;
}

AnalyseurConfig analyser_from(const std::optional<AnalyseurConfig>& config) {
  AnalyseurConfig out = config.value_or(AnalyseurConfig{});
  // 15 % was the default of older versions, too tight for a gear change.
  if (out.saut_max_pct == 15.0) out.saut_max_pct = 20.0;
  return out;
}

void apply_tabs(ViewState& view, const WindowKinds& kinds, const Dataset& session,
                const LayoutConfig& layout) {
  std::uint64_t counter = 0;
  std::vector<PanelTab> tabs = build_layout_tabs(kinds, session, layout, counter);
  // Restored titles keep the numbers of the run that saved them; a window made from now on
  // must not repeat one of them, or two windows of one channel read the same.
  for (const PanelTab& tab : tabs) {
    for (const PlotWindow& w : tab.windows) {
      if (const auto n = window_title_number(w.title); n && *n >= counter) {
        counter = *n == std::numeric_limits<std::uint64_t>::max() ? *n : *n + 1;
      }
    }
  }
  const std::size_t active =
      static_cast<std::size_t>(std::min<std::uint64_t>(layout.active_tab, tabs.size() - 1));
  view.windows.clear();
  view.map_state.reset();
  view.panes.clear();
  view.tabs = std::move(tabs);
  activate_tab(view, active);
  view.next_window_id = counter;
  // Maps made later continue the same numbering.
  view.map_counter = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(counter, std::numeric_limits<std::uint32_t>::max()));
  view.renaming_tab.reset();
  view.rename_focus = false;
  // Pane references name windows of the previous numbering.
  view.maximized_pane.reset();
  view.central.focused_pane.reset();
}

}  // namespace

std::optional<PlotCurve> curve_from_config(const Dataset& session, const CurveConfig& config) {
  // A curve whose channel this file lacks stays, on the name alone, so that the window and
  // the automatic save keep it for a file that has the channel.
  if (config.channel.empty()) return std::nullopt;
  const auto index = find_channel_exact(session, config.channel);
  PlotCurve curve;
  if (index) {
    curve.channel = *index;
  } else {
    curve.channel = kAbsentChannel;
    curve.absent_channel = config.channel;
  }
  curve.color = config.color;
  curve.filter = config.filter;
  refresh_curve_cache(curve, session);
  curve.y_mode = config.y_mode;
  curve.hidden = config.hidden;
  curve.shift_x = config.shift_x;
  curve.ref_lines = config.ref_lines;
  curve.area = narrow_count(config.area);
  curve.man_top = config.man_top;
  curve.man_bottom = config.man_bottom;
  if (config.best_fit) curve.best_fit = narrow_count(*config.best_fit);
  curve.x_axis = narrow_count(config.x_axis);
  return curve;
}

std::optional<PlotWindow> plot_window_from_config(const Dataset& session, std::uint64_t& counter,
                                                  const WindowConfig& c) {
  std::vector<PlotCurve> curves = curves_from_configs(session, c.curves);
  if (curves.empty() && dropped_without_curves(c.kind)) return std::nullopt;
  const std::uint64_t id = counter++;
  PlotWindow w = new_plot_window(id, c.title, std::move(curves), c.y_layout);
  w.kind = c.kind;
  // Taken as the current rectangle too, so that a capture before the first display gives
  // back what was applied.
  w.current_rect = c.rect;
  w.restore_rect = c.rect;
  w.settings = c.settings;
  // Settings the layout leaves unset keep the new window's values.
  fill_unset(w.settings.time);
  w.xy_x_curves = curves_from_configs(session, c.xy_x_curves);
  return w;
}

void apply_layout(AppState& state, const LayoutConfig& layout, ApplyLayoutOptions options) {
  if (!layout.aliases.empty()) state.analysis.aliases = layout.aliases;
  if (!layout.glossary.empty()) {
    std::unordered_map<std::string, std::string> glossary;
    for (const GlossaryEntry& e : layout.glossary) glossary[e.channel] = e.description;
    state.channel_list.glossary = std::move(glossary);
  }
  if (!state.loaded.session) return;

  // The windows are all replaced below; their curves name channels by index, which the
  // channel steps shift, so they go first rather than be refreshed on the wrong channels.
  state.view.windows.clear();
  state.view.map_state.reset();
  state.view.panes.clear();
  for (PanelTab& tab : state.view.tabs) {
    tab.windows.clear();
    tab.map_state.reset();
    tab.panes.clear();
  }
  // The channel step makes the aliases and the layout's channel settings now, before the
  // tabs below bind their curves by name; no curve is left to refresh.
  ChannelChanges settings;
  // The laps are cut last, once the tabs chose the map's position channels.
  settings.add(AliasesChanged{state.analysis.aliases, /*cut_laps=*/false});
  settings.add(ApplyChannelSettings{layout.virtual_channels, layout.channel_cals,
                                    layout.channel_filters, options.keep_session_channel_settings});
  apply_channel_changes(channel_change_targets(state), std::move(settings));

  apply_tabs(state.view, state.kinds, *state.loaded.session, layout);
  state.view.arrangement = layout.mode;
  if (layout.fusion) state.analysis.fusion = *layout.fusion;
  if (layout.vehicle) state.analysis.vehicle = *layout.vehicle;
  if (layout.video) apply_video(state.media, state.loaded, *layout.video);
  apply_map_key(state.analysis.maptiler_key, layout.maptiler_key);
  state.channel_list.channel_sort_az = layout.channel_sort_az;
  apply_minimap(state.analysis.minimap, layout.minimap);
  state.analysis.analyseur = analyser_from(layout.analyseur_son);
  state.channel_list.pins.clear();
  for (const std::string& name : layout.pins) state.channel_list.pins[name] = true;
  recompute_laps(state.loaded, state.compare, state.view, state.analysis.lap_config);
}

}  // namespace vexo
