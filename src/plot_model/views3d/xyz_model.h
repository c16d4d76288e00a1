#pragma once
// The XYZ plot's model: the normalised points of its box, the projection, the texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

struct FrameContext;

struct PlotWindow;

struct XyzPoint {
  float x = 0.0f;  // each within −0.5 … +0.5
  float y = 0.0f;
  float z = 0.0f;
  bool operator==(const XyzPoint&) const = default;
};

struct XyzScreen {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const XyzScreen&) const = default;
};

// What the points were built from; equal keys build equal points. The curves' data versions
// and the places their lists live are part of it, so a filter or calibration change, or a
// session whose lists were replaced, rebuilds them.
struct XyzKey {
  std::size_t x_channel = 0;
  std::size_t y_channel = 0;
  std::optional<std::size_t> z_channel;
  std::size_t x_length = 0;
  double period_start = -std::numeric_limits<double>::infinity();
  double period_end = std::numeric_limits<double>::infinity();
  std::uint64_t x_version = 0;
  std::uint64_t y_version = 0;
  std::uint64_t z_version = 0;
  SeriesAddress x_times;
  SeriesAddress x_values;
  SeriesAddress y_times;
  SeriesAddress y_values;
  SeriesAddress z_times;
  SeriesAddress z_values;
  bool operator==(const XyzKey&) const = default;
};

struct XyzCache {
  std::vector<XyzPoint> points;
  std::vector<double> times;  // s, of the X sample each point was made from
  XyzKey key;
  std::pair<double, double> x_range{0.0, 1.0};
  std::pair<double, double> y_range{0.0, 1.0};
  std::pair<double, double> z_range{-0.5, 0.5};
  bool has_z = false;
  // The points where the last frame drew them, for a click to find; not part of the build.
  std::vector<XyzScreen> projected;
};

// Most samples one build keeps before it strides: the points stay under twice this.
inline constexpr std::size_t kXyzStrideUnit = 60000;

// [SECTION] Building the points

// One axis as the view reads it: its curve's time base and displayed values.
struct XyzAxisSamples {
  std::span<const double> times;
  std::span<const double> values;
};

// The key for the window's axes (X: first X curve; Y: first curve; Z: second curve), with the
// window's linked period when it follows one; none without an X curve or without a curve.
std::optional<XyzKey> xyz_key(const PlotWindow& w, const FrameContext& ctx, const Dataset& session);

// The points of the samples of the key's period: one every ⌊count / 60000⌋ samples (at least
// every one), each axis normalised over the range of its kept values. Y and Z are read at the
// X time stamps, interpolated when their time base is another list. Samples with a value that
// is not finite, or beyond one of the lists, are left out.
XyzCache build_xyz_cache(const XyzAxisSamples& x, const XyzAxisSamples& y,
                         const std::optional<XyzAxisSamples>& z, const XyzKey& key);

// Clears the window's points without axes, rebuilds them when the key changed. True when the
// points were rebuilt or cleared in this call.
bool refresh_xyz_cache(PlotWindow& w, const FrameContext& ctx, const Dataset& session);

// The range of kept values: (0, 1) without any, v ± max(5 % of |v|, 0.5) for a single value.
std::pair<double, double> xyz_axis_range(double lo, double hi);

// [SECTION] Projection

struct XyzProjection {
  float cos_yaw = 1.0f;
  float sin_yaw = 0.0f;
  float cos_pitch = 1.0f;
  float sin_pitch = 0.0f;
  XyzScreen centre;
  float scale = 1.0f;  // points per box width
  bool perspective = false;
};

// The projection of a view rectangle (left, top, width, height in points) for the window's
// yaw, pitch, zoom and perspective settings.
XyzProjection xyz_projection(float yaw, float pitch, float zoom, bool perspective, float left,
                             float top, float width, float height);

XyzScreen xyz_project(const XyzProjection& p, XyzPoint q);

// Every point projected, in time order, into `out` (its memory reused).
void xyz_project_all(const XyzProjection& p, std::span<const XyzPoint> points,
                     std::vector<XyzScreen>& out);

// The box's corners at ±0.5 and its twelve edges as pairs of corner numbers.
inline constexpr std::array<XyzPoint, 8> kXyzBoxCorners = {{
    {-0.5f, -0.5f, -0.5f},
    {0.5f, -0.5f, -0.5f},
    {0.5f, 0.5f, -0.5f},
    {-0.5f, 0.5f, -0.5f},
    {-0.5f, -0.5f, 0.5f},
    {0.5f, -0.5f, 0.5f},
    {0.5f, 0.5f, 0.5f},
    {-0.5f, 0.5f, 0.5f},
}};
inline constexpr std::array<std::pair<int, int>, 12> kXyzBoxEdges = {{
    {0, 1},
    {1, 2},
    {2, 3},
    {3, 0},
    {4, 5},
    {5, 6},
    {6, 7},
    {7, 4},
    {0, 4},
    {1, 5},
    {2, 6},
    {3, 7},
}};

// Drag and wheel, the pitch and zoom kept within their bounds; the yaw is not wrapped.
void xyz_rotate(float& yaw, float& pitch, float drag_x, float drag_y);
void xyz_wheel_zoom(float& zoom, float wheel_dy);

// Settings read from a layout brought within what the drag and the wheel allow: the pitch
// within ±1.55, the zoom within 0.2 … 10, a value that is not a number back to its default.
void xyz_clamp_view(float& yaw, float& pitch, float& zoom);

inline constexpr float kXyzPitchLimit = 1.55f;
inline constexpr float kXyzMinZoom = 0.2f;
inline constexpr float kXyzMaxZoom = 10.0f;
inline constexpr float kXyzDefaultYaw = 0.7f;
inline constexpr float kXyzDefaultPitch = 0.42f;
inline constexpr float kXyzDefaultZoom = 1.0f;

// [SECTION] Cursor and pick

// The index of the time nearest the cursor (a tie takes the earlier one; before the first the
// first, after the last the last); none for an empty list.
std::optional<std::size_t> xyz_ring_index(std::span<const double> times, double cursor);

// The projected point nearest the pointer (the earlier of equal distances), when it lies
// closer than 24 points.
std::optional<std::size_t> xyz_pick(std::span<const XyzScreen> points, XyzScreen pointer);

inline constexpr float kXyzPickRadius = 24.0f;

// [SECTION] Texts

// Decimals of a range's ends: from its hundredth, 0 from 1 up, else up to 6.
int xyz_range_decimals(std::pair<double, double> range);
std::string xyz_range_text(double v, int decimals);

// "θ  40°   φ  24°   ×1.00   1234 pts", then "   persp." with perspective; not localised.
std::string xyz_info_text(float yaw, float pitch, float zoom, std::size_t points, bool perspective);

// "X — " (or Y, Z) and the channel's label.
std::string xyz_axis_text(char axis, const Dataset& session, std::size_t channel);

}  // namespace vexo
