#pragma once
// Everything the GPS map of one tab shows and remembers: its saved settings, the track built
// from the session's position channels, the view, the inputs the application writes before
// each frame and the two-click placement of a gate or a split line. What the session holds
// for the frame (lines, selected lap, compared selections) the map reads from the frame's
// context.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "VexoFramework/map_memory.h"
#include "data/dataset.h"
#include "data/lap.h"
#include "data/lap_config.h"
#include "data/map_settings.h"
#include "plot_model/common/plot_curve.h"   // CurveColor
#include "plot_model/common/plot_window.h"  // RelativeRect, PlotWindowPlacement

namespace vexo {

class TileProvider;
struct MapFeedKey;
struct MapOverlayCache;

// 8-bit RGBA, premultiplied.
using MapColor = CurveColor;

using LonLat = std::array<double, 2>;  // [lon, lat], the map widget's order
using LatLon = std::array<double, 2>;  // [lat, lon], the lap settings' order

struct MapCarMarker {
  std::optional<double> heading;  // radians clockwise from north; none draws a dot
  double lat = 0.0;
  double lon = 0.0;
  MapColor color;
  bool operator==(const MapCarMarker&) const = default;
};

struct MapCompareTrack {
  std::vector<LonLat> points;
  MapColor color;
};

struct MapCornerSpeed {
  double kmh = std::numeric_limits<double>::quiet_NaN();  // NaN: the lap has no value
  MapColor color;
};

struct MapCorner {
  std::string label;
  std::vector<LatLon> path;            // the corner's stretch of track
  std::vector<MapCornerSpeed> speeds;  // one per compared lap
  LatLon anchor{};                     // the point the label points to
  MapColor color;
};

// The kept fixes of a session's position channels, in sample order.
struct MapTrack {
  std::vector<LonLat> points;
  std::vector<LatLon> latlon;
  std::vector<double> times;
  std::vector<double> values;  // colour channel at each fix; empty without one
  // lat min, lat max, lon min, lon max; infinite (+, −, +, −) without a fix.
  std::array<double, 4> bbox{
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
};

// The view a fit left and the area it was made for.
struct MapFitView {
  float width = 0.0f;
  float height = 0.0f;
  std::array<double, 2> center{0.0, 0.0};
  double zoom = 0.0;
};

struct GpsMapState {
  // Saved settings (the layout's map keys of the tab), every one set.
  MapSettings settings;

  // The track, rebuilt by `refresh_map_track`, and the pair it was built from: the chosen one,
  // or the data set's best pair when the data set lacks the chosen channels.
  std::string track_lat;
  std::string track_lng;
  std::vector<LonLat> track_points;
  std::vector<LatLon> track_latlon;
  std::vector<double> track_times;
  std::vector<double> track_values;
  std::array<double, 4> bbox = MapTrack{}.bbox;
  LonLat center{0.0, 0.0};
  double color_auto_lo = 0.0;
  double color_auto_hi = 1.0;
  // Bumped by every rebuild of the track, so that what is derived from it (projected
  // points, decimated polylines) knows when to start again.
  std::uint64_t track_version = 0;
  // The overlay's projected and decimated points, kept between frames.
  std::shared_ptr<MapOverlayCache> overlay_cache;

  // View.
  fw::MapMemory memory;
  std::uint64_t id_salt = 0;
  bool open = true;
  bool fitted = false;
  // Kept while the user has neither panned nor zoomed since the last fit: an area of another
  // size (a resized window or pane) fits the track again.
  std::optional<MapFitView> last_fit;
  bool maximize_request = false;
  bool follow_car = false;
  // Shared so that a copied state (a tab snapshot) keeps the same download thread.
  std::shared_ptr<TileProvider> tiles_plan;
  std::shared_ptr<TileProvider> tiles_satellite;
  std::optional<RelativeRect> pending_rect;
  std::optional<PlotWindowPlacement> placement;
  // The tile servers' base addresses (settings), written by the application every frame;
  // empty means the service's own address.
  std::string tile_server_plan;
  std::string tile_server_satellite;

  // Built by the application before the map is drawn, each from the inputs its key names
  // (the markers from the compared cars at the cursor).
  std::vector<MapCarMarker> car_markers;
  std::vector<MapCompareTrack> compare_tracks;
  std::string compare_tracks_key;
  std::vector<MapCorner> corners;
  std::string corners_key;
  // What the application last fed all of the above from; its record, opaque here.
  std::shared_ptr<const MapFeedKey> feed_key;

  // Two clicks place a gate or a split line.
  bool placing_gate = false;
  std::optional<LatLon> pending_gate_point;
  // Where the gate's placement hint was drawn in the last frame (screen min x, min y, max x,
  // max y), for the window that started the placement to keep clear of it.
  std::optional<std::array<float, 4>> gate_hint_rect;
  std::optional<GateConfig> placed_gate;
  bool placing_split = false;
  std::optional<LatLon> pending_split_point;
  std::optional<Seg> placed_split;
};

// A map on the given position channels with its track built and its slip channel chosen
// ("fus_slip" inverted, else "fused_beta", else none).
GpsMapState new_gps_map_state(const Dataset& ds, std::uint64_t id_salt, std::string lat,
                              std::string lng);

// The same on the session's best position pair ("gps_lat" and "gps_lng" without one).
GpsMapState new_gps_map_state_auto(const Dataset& ds, std::uint64_t id_salt);

// Follows the best position pair unless the channels were chosen by hand, and rebuilds the
// track when the pair it draws from on `ds` is not the one it was built from (a hand choice
// that `ds` lacks draws the best pair, which may move).
void set_map_position_channels(GpsMapState& state, const Dataset& ds);

// The pair the map draws from on `ds`: `map_lat` and `map_lng` when `ds` holds both, else the
// best pair of `ds`. The chosen names stay as they are, to be saved and shown.
std::pair<std::string, std::string> map_position_pair(const GpsMapState& state, const Dataset& ds);

// Rebuilds the track from `map_position_pair` and `map_color` and asks for a new fit.
void refresh_map_track(GpsMapState& state, const Dataset& ds);

// The middle of a [lat min, lat max, lon min, lon max] box, as [lon, lat].
LonLat bbox_center(const std::array<double, 4>& bbox);

MapTrack build_map_track(const Dataset& ds, const std::string& lat_name,
                         const std::string& lng_name, const std::optional<std::string>& color_name);

// The same into `track`, whose lists' memory is reused when the new track is about as long:
// a long track rebuilt into fresh memory costs more in page faults than in the walk itself.
void build_map_track_into(const Dataset& ds, const std::string& lat_name,
                          const std::string& lng_name, const std::optional<std::string>& color_name,
                          MapTrack& track);

// The channel's shown values on `time`: as stored when the channel lies on that very axis,
// else resampled linearly.
Samples channel_values_at_times(const Dataset& ds, std::span<const double> time,
                                std::size_t channel);

}  // namespace vexo
