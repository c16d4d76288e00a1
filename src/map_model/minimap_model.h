#pragma once
// The circuit miniature as the application keeps it between frames and sessions, and its
// rules that need no drawing: the thinned track, the projection, the default rectangle and
// the corner it keeps its distance from, and the timer that hides its revealed frame.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "map_model/gps_map_state.h"

namespace vexo {

// Rectangles as corners: [min x, min y, max x, max y], interface points.
using CornerRect = std::array<float, 4>;
using MinimapClock = std::chrono::steady_clock;

// Where the miniature opens when a layout gives it no rectangle.
inline constexpr CornerRect kMinimapDefaultRect{0.0f, 0.0f, 220.0f, 160.0f};
inline constexpr std::size_t kMinimapMaxPoints = 2000;
inline constexpr float kMinimapMinWidth = 80.0f;
inline constexpr float kMinimapMinHeight = 60.0f;
inline constexpr float kMinimapDefaultWidth = 220.0f;
inline constexpr float kMinimapDefaultHeight = 160.0f;
// How far the thumbnail sits in from the area's bottom-right corner until the user moves it.
inline constexpr float kMinimapCornerGap = 12.0f;
// How long a revealed frame stays once the pointer has left, in seconds.
inline constexpr double kMinimapRevealSeconds = 1.5;

struct MinimapTrackKey {
  std::string source;
  std::size_t sample_count = 0;
  std::string lat_name;
  std::string lng_name;
  // The session's data version: a georeference or a GPS correction rewrites the position
  // channels in place, keeping the path, the length and the names.
  std::uint64_t data_version = 0;
  bool operator==(const MinimapTrackKey&) const = default;
};

// What the window's header buttons and its thumbnail were clicked for in one frame, applied
// once the window ended; whether its frame was shown when they were drawn.
struct MinimapClicks {
  bool close = false;
  bool transparency = false;
  bool hide = false;
  bool thumbnail = false;
  bool frame_shown = false;
};

struct MinimapState {
  std::vector<LatLon> track;
  std::optional<MinimapTrackKey> track_key;
  std::optional<MinimapClock::time_point> reveal_time;
  std::optional<CornerRect> last_rect;
  std::optional<CornerRect> pending_rect;
  std::optional<std::array<float, 2>> corner_offset;
  std::uint32_t generation = 0;
  bool open = false;
  bool transparent = false;
  bool frame_revealed = false;
  MinimapClicks clicks;  // of the frame being drawn
};

// One car on the miniature.
struct CarMarker {
  std::optional<double> heading;  // radians, 0 north, clockwise
  double lat = 0.0;
  double lon = 0.0;
  MapColor color;
};

// At most 2,000 points: indices trunc(k · n / 1999) for k < 1999, then the last point.
std::vector<LatLon> thin_minimap_track(const std::vector<LatLon>& points);

MinimapTrackKey minimap_track_key(const Dataset& session, const std::string& lat_name,
                                  const std::string& lng_name);

// The valid (latitude, longitude) fixes of the session on the two channels, in order.
using MinimapTrackBuilder = std::function<std::vector<LatLon>(
    const Dataset& session, const std::string& lat_name, const std::string& lng_name)>;

// Rebuilds `track` (thinned) when the key of the session and channels differs from
// `track_key`; without a session the track stays as it was. True when it rebuilt.
bool refresh_minimap_track(MinimapState& state, const Dataset* session, const std::string& lat_name,
                           const std::string& lng_name);
// The same with another builder than the GPS map's (`build_map_track`).
bool refresh_minimap_track(MinimapState& state, const Dataset* session, const std::string& lat_name,
                           const std::string& lng_name, const MinimapTrackBuilder& build);

// North up, proportions kept: the track's bounding box fitted into a drawing rectangle.
struct MinimapProjection {
  double k = 1.0;  // cos of the middle latitude, at least 1e-6
  double s = 1.0;  // points per degree of latitude
  double mid_lat = 0.0;
  double mid_lon = 0.0;
  double centre_x = 0.0;
  double centre_y = 0.0;
};

// The projection of `track` into `area` shrunk by 8 points on every side; none for an empty
// track.
std::optional<MinimapProjection> minimap_projection(const std::vector<LatLon>& track,
                                                    const CornerRect& area);
// Worked in 64 bits, handed over in 32.
std::array<float, 2> minimap_project(const MinimapProjection& p, double lat, double lon);

// The rectangle the window takes when the toolkit has none for it: its size from `pending`
// (limited to the area less 24 points and to the minimum) or else the area less 24 points
// within the minimum and the default size; its bottom-right corner 12 points in from the
// area's.
CornerRect minimap_default_rect(const CornerRect& area, const std::optional<CornerRect>& pending);

// Where the window is put while the primary button is up: its last size kept at
// `corner_offset` (12, 12 when none) from the area's bottom-right corner, never past the
// area's top-left.
std::array<float, 2> minimap_position(const CornerRect& area, const MinimapState& state);

// The distance from the window's bottom-right corner to the area's, never negative.
std::array<float, 2> minimap_corner_offset(const CornerRect& area, const CornerRect& window);

// What the frame saw of the pointer, for the bookkeeping after the window was shown.
struct MinimapPointer {
  std::array<float, 2> pos{0.0f, 0.0f};
  bool primary_held = false;
  bool dragging = false;  // the toolkit moves or resizes a window
};

// Records the shown window's rectangle, the offset while the button is held, and keeps a
// revealed frame while the pointer is over the window (or drags it).
void note_minimap_shown(MinimapState& state, const CornerRect& area, const CornerRect& window,
                        const MinimapPointer& pointer, MinimapClock::time_point now);

// The header buttons' and the thumbnail's effects.
void toggle_minimap_transparency(MinimapState& state, MinimapClock::time_point now);
void hide_minimap_frame(MinimapState& state);
// A click on the drawing area; `frame_was_shown` is what the frame started with.
void click_minimap(MinimapState& state, bool frame_was_shown, MinimapClock::time_point now);

// The revealed frame's timer: hides it 1.5 s after `reveal_time`. Returns the seconds until
// it is due while it still runs, so that a frame can be asked for then.
std::optional<double> tick_minimap_reveal(MinimapState& state, MinimapClock::time_point now);

}  // namespace vexo
