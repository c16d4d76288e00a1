/*
 * Draws one GPS map into the current window and applies what the user does on it. In each frame
 * map_view_ui runs the title row, cancels or explains a placement, settles the centre and zoom,
 * fills a MapOverlay with pointers into the state, and hands the slippy map a callback that paints
 * it. The helpers share GpsMapState, so a `fitted` flag cleared before fit_view takes effect in
 * the same frame. Fitting comes before following, which lets the car have the last word on the
 * centre, and a click is applied once the map has been drawn.
 */
#include "map_view/map_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <optional>
#include <string_view>

#include "VexoFramework/context.h"
#include "VexoFramework/map/slippy_map.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/icon_label_row.h"
#include "i18n/i18n.h"
#include "map_model/map_overlay.h"
#include "map_model/map_overlay_model.h"
#include "map_model/map_view_model.h"
#include "map_view/map_overlay_draw.h"
#include "map_view/map_tiles.h"
#include "map_view/map_title_row.h"
#include "plot_view/common/frame_palette.h"

namespace vexo {
namespace {

constexpr fw::Color kSplitHintColour = fw::opaque(42, 192, 208);

// Escape ends a placement in progress, whichever of the two it is; the key is taken so
// that nothing else closes on the same press.
void placement_escape(GpsMapState& state) {
  // With no placement running the key is left unconsumed, so Escape stays available to whatever
  // else listens for it.
  if (!state.placing_gate && !state.placing_split) return;
  constexpr std::uint8_t kNotPlain = fw::kCtrl | fw::kAlt | fw::kSuper;
  if (fw::context().keyboard.consume_key_without(fw::Key::Escape, kNotPlain)) {
    cancel_map_placement(state);
  }
}

void placement_hints(const fw::Palette& pal, GpsMapState& state) {
  // Dropped on each frame, so the rectangle exists only while the gate hint is drawn and never
  // outlives the placement.
  state.gate_hint_rect.reset();
  if (state.placing_gate) {
    fw::icon_label_row(
        "pencil-ruler",
        state.pending_gate_point
            ? translate("Porte : cliquez le SECOND point (Échap : annuler)",
                        "Gate: click the SECOND point (Esc: cancel)")
            : translate("Porte : cliquez le PREMIER point sur la carte (Échap : annuler)",
                        "Gate: click the FIRST point on the map (Esc: cancel)"),
        pal.cursor);
    // ImGui reports the rectangle of the last item, so this has to stay right after the hint row.
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    state.gate_hint_rect = std::array<float, 4>{min.x, min.y, max.x, max.y};
  }
  if (state.placing_split) {
    fw::icon_label_row(
        "pencil-ruler",
        state.pending_split_point
            ? translate("Split : cliquez le SECOND point (Échap : annuler)",
                        "Split: click the SECOND point (Esc: cancel)")
            : translate("Split : cliquez le PREMIER point sur la carte (Échap : annuler)",
                        "Split: click the FIRST point on the map (Esc: cancel)"),
        kSplitHintColour);
  }
}

// Once after each rebuild or Auto-zoom: the view takes in the whole track, as soon as the
// area left for the map is usable. A view nobody moved since follows the area's size.
void fit_view(GpsMapState& state, ImVec2 area) {
  if (state.fitted && state.last_fit) {
    const MapFitView& f = *state.last_fit;
    // Exact comparison works because a fit records the values it left in the memory. Any pan or
    // zoom breaks the equality, and so does follow_car moving the centre: from then on a resize no
    // longer refits the view.
    const bool untouched = state.memory.center == f.center && state.memory.zoom == f.zoom;
    if (!untouched) {
      state.last_fit.reset();
    } else if (std::abs(area.x - f.width) > 0.5f || std::abs(area.y - f.height) > 0.5f) {
      // Falls through to a new fit in this same call. A fit made at 800 by 600 is kept at 800.4 by
      // 600 and redone at 820 by 600.
      state.fitted = false;
    }
  }
  if (state.fitted) return;
  state.last_fit.reset();
  if (state.track_points.empty()) {
    // Nothing to fit counts as done, so points that arrive later are framed only if `fitted` is
    // cleared again.
    state.fitted = true;
    return;
  }
  // `fitted` stays false here, so the fit is tried again next frame. The negated test also turns
  // away a NaN size.
  if (!(area.x > 1.0f && area.y > 1.0f)) return;
  const auto& b = state.bbox;
  // Set before the finite check, so that a box with a NaN or infinite bound is given up once
  // instead of being retried on every frame.
  state.fitted = true;
  for (const double v : b) {
    if (!std::isfinite(v)) return;
  }
  // The box holds two latitudes, then two longitudes, while the centre is longitude first: {48.0,
  // 48.2, 2.0, 2.4} gives {2.2, 48.1}.
  const std::array<double, 2> center{(b[2] + b[3]) / 2.0, (b[0] + b[1]) / 2.0};
  state.memory.center_at(center);
  // When no zoom can be computed the current one is kept. The fit below records the zoom read back
  // from the memory, not the one requested, so the next comparison holds.
  if (const auto zoom = fit_zoom(b, area.x, area.y)) state.memory.set_zoom(*zoom);
  state.last_fit = MapFitView{area.x, area.y, center, state.memory.zoom};
}

void follow_car(GpsMapState& state, const CarOnTrack& car) {
  if (!state.follow_car) return;
  // The first marker takes precedence over the car at the cursor; with neither, the view stays
  // where it is.
  if (!state.car_markers.empty()) {
    const MapCarMarker& m = state.car_markers.front();
    state.memory.center_at({m.lon, m.lat});
  } else if (car.known) {
    state.memory.center_at(car.position);
  }
}

// The colouring and its legend, only for a colour channel that gives one value per fix and
// while no compared tracks are drawn.
void colouring(const GpsMapState& state, const Dataset& ds, MapOverlay& overlay) {
  // This test also guards the dereferences of `map_color` below. A length mismatch leaves the
  // track uncoloured, as values and points are paired by index.
  if (!state.settings.map_color || !state.compare_tracks.empty() ||
      state.track_values.size() != state.track_points.size()) {
    return;
  }
  // Stays empty when the channel is not found or has no calibration; the legend then carries the
  // name alone.
  std::optional<std::string> unit;
  if (const auto ch = find_channel_exact(ds, *state.settings.map_color);
      ch && ds.channels[*ch].cal) {
    unit = ds.channels[*ch].cal->unit;
  }
  overlay.legend.emplace(*state.settings.map_color, std::move(unit));
  overlay.track_values = &state.track_values;
}

}  // namespace

void map_view_ui(GpsMapState& state, const FrameContext& frame, const Dataset& ds, double cursor) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Leaves before PushID, so the ID stack stays balanced.
  if (window->SkipItems) return;
  ImGui::PushID("gps_map_view");
  const CarOnTrack car = car_on_track(state, ds, cursor);
  const fw::Palette& pal = frame_palette(frame);

  map_title_row(state, ds);
  ImGui::Separator();

  placement_escape(state);
  placement_hints(pal, state);
  // No return after the message: the map is still drawn below it, without a track.
  if (state.track_points.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(pal.cursor));
    ImGui::TextUnformatted(
        translate("Aucune trace exploitable — choisissez les canaux latitude/longitude (menu ⚙).",
                  "No usable track — pick the latitude/longitude channels (⚙ menu)."));
    ImGui::PopStyleColor();
  }

  // Measured after the title, hints and message, so the fit uses the room really left for the map.
  fit_view(state, ImGui::GetContentRegionAvail());
  follow_car(state, car);

  MapOverlay overlay;
  colouring(state, ds, overlay);
  const auto [lo, hi] = map_color_scale(state);
  overlay.color_lo = lo;
  overlay.color_hi = hi;
  if (const auto lit = lap_highlight(state.track_times, frame.selected_lap)) {
    overlay.highlight = true;
    overlay.highlight_i0 = lit->first;
    overlay.highlight_i1 = lit->second;
  }
  overlay.car_known = car.known;
  overlay.car_pos = car.position;
  overlay.car_heading = car.heading;
  overlay.gate = frame.gate;
  // One pending point is passed on, and the gate's comes first if both placements are on.
  overlay.pending_point = state.placing_gate ? state.pending_gate_point : state.pending_split_point;
  overlay.track_points = &state.track_points;
  overlay.compare_tracks = &state.compare_tracks;
  overlay.car_markers = &state.car_markers;
  overlay.splits = frame.split_lines;
  overlay.corners = map_corners(state.settings) ? &state.corners : nullptr;
  // Lives in this frame's scope: the overlay carries its address through the drawing, and the
  // result is read back afterwards.
  std::optional<LatLon> click;
  overlay.click = &click;
  overlay.placing = state.placing_gate || state.placing_split;
  overlay.track_version = state.track_version;
  // Created on the first draw and kept in the state, so the cache survives from one frame to the
  // next while the overlay is rebuilt each time.
  if (!state.overlay_cache) {
    state.overlay_cache = std::make_shared<MapOverlayCache>();
    // A zoom level made off the frame is drawn as soon as it lands, not at the next event.
    state.overlay_cache->on_level_ready = [waker = fw::context().waker] { waker->wake(); };
  }
  overlay.cache = state.overlay_cache.get();

  // The UI thread's map views take turns within a frame, so one list serves them all.
  static thread_local LentTiles lent;
  std::optional<ProviderMapTiles> tiles;
  if (TileProvider* provider = map_tile_provider(state)) tiles.emplace(*provider, lent);
  fw::slippy_map("gps_map", tiles ? &*tiles : nullptr, state.memory, state.center,
                 [&overlay, &pal](ImDrawList& painter, const fw::MapResponse& response,
                                  const fw::MapProjection& projection) {
                   map_plugin_draw(overlay, painter, response, projection, pal);
                 });

  // Applied after the drawing because the overlay points straight into the state's vectors, which
  // must not change while they are being painted.
  if (click) apply_map_click(state, *click);
  ImGui::PopID();
}

}  // namespace vexo
