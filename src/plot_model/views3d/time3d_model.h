#pragma once
// The 3D time view worked out without a GUI: which curve lies on which depth plane, the
// period and cursor, the orthographic projection, each plane's points and texts, the legend,
// the pick of a click and the information line. Everything is recomputed every frame from
// the window and the session; nothing here keeps state.
//
// Scene coordinates: x across (time), y in depth, z up (value). A plane spans x in ±0.6 and z
// in ±0.38; the planes lie at depths from −0.45 (slot 0, the front) to +0.45.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/instruments/instrument_model.h"

namespace vexo {

struct FrameContext;

inline constexpr float kTime3dHalfWidth = 0.6f;            // x of the planes' right edge
inline constexpr float kTime3dHalfHeight = 0.38f;          // z of the planes' top edge
inline constexpr float kTime3dHalfDepth = 0.45f;           // y of the back plane
inline constexpr std::size_t kTime3dPointsPerCurve = 700;  // the stride divides by this
inline constexpr float kTime3dPickRadius = 40.0f;          // points

// [SECTION] Curves and slots

// Positions in the curve list of the curves that are not hidden, in list order.
std::vector<std::size_t> time3d_visible_curves(std::span<const PlotCurve> curves);

// The position in the visible list that slot k shows: (front + k) mod n. Slot 0 is the front
// plane. n must not be 0.
std::size_t time3d_slot_position(std::size_t front, std::size_t k, std::size_t n);

// The front-curve index after PageDown / PageUp among n visible curves; unchanged when n ≤ 1.
std::size_t time3d_page_down(std::size_t front, std::size_t n);
std::size_t time3d_page_up(std::size_t front, std::size_t n);

// [SECTION] Period, cursor and projection

struct Time3dPeriod {
  double t0 = 0.0;
  double t1 = 1.0;
};

// The session's first to last time stamp when the last is greater, else 0 … 1; a linked
// period whose start is below its end takes the place of either.
Time3dPeriod time3d_period(const Dataset& session, const std::optional<XRange>& linked);

// The cursor limited to the period (a cursor that is not a number stands at t0).
double time3d_cursor_time(const Time3dPeriod& period, double cursor);

// Scene x of a time: 1.2 × (t − t0) / (t1 − t0) − 0.6.
float time3d_scene_x(const Time3dPeriod& period, double t);

// Depth of slot k of n: 0.9 × k / (n − 1) − 0.45, or 0 for a single plane.
float time3d_depth(std::size_t k, std::size_t n);

struct Time3dProjection {
  float cos_yaw = 1.0f, sin_yaw = 0.0f;
  float cos_pitch = 1.0f, sin_pitch = 0.0f;
  float centre_x = 0.0f, centre_y = 0.0f;
  float scale = 1.0f;  // points per scene unit
};

// The projection of a view rectangle (min and max corners, points) at the window's rotation
// and zoom: scale 0.52 × min(width, height) × zoom.
Time3dProjection time3d_projection(float yaw, float pitch, float zoom, Vec2f min, Vec2f max);

// Orthographic projection of a scene point onto the screen (y grows downwards).
Vec2f time3d_project(const Time3dProjection& p, float x, float y, float z);

// [SECTION] Planes

// The curve colour at alpha a: its red, green and blue each × a / 255 (rounded), alpha a.
CurveColor time3d_with_alpha(CurveColor colour, std::uint8_t alpha);

// The value range a plane spans: the curve's finite range; a flat curve (all finite values
// equal) is centred on its value, ± max(5 % of it, 0.5); a curve without finite values, or
// whose stored range is not finite, spans 0 … 1.
std::pair<double, double> time3d_value_range(const PlotCurve& curve, const Dataset& session);

// Scene z of a value on a plane of that range: 0.76 × clamp((v − lo) / (hi − lo), 0, 1) − 0.38.
float time3d_scene_z(std::pair<double, double> range, double v);

// A point of a curve's line: scene x and z, and the time it stands for (stamp plus shift).
struct Time3dLinePoint {
  float x = 0.0f;
  float z = 0.0f;
  double time = 0.0;
};

// The samples of the period, found by bisection, visited with stride max(1, ⌊count / 700⌋);
// samples that are not finite are skipped. Nothing when one sample or none lies in the period.
std::vector<Time3dLinePoint> time3d_line_points(const CurveSamples& samples, double shift,
                                                const Time3dPeriod& period,
                                                std::pair<double, double> range);

// Index of the sample nearest u among all the time stamps (ties to the earlier; before the
// first the first, after the last the last); none for an empty time base.
std::optional<std::size_t> time3d_nearest_index(std::span<const double> times, double u);

// The value at the sample nearest u, NaN when there is none.
double time3d_value_near(const CurveSamples& samples, double u);

// Decimals of a range or period label: 0 when span / 100 ≥ 1, else min(6, −⌊log10(span/100)⌋).
int time3d_label_decimals(double span);

// The number with that many decimals, a negative zero written as 0.
std::string time3d_fixed(double v, int decimals);

// One plane as the view draws it.
struct Time3dPlane {
  std::size_t curve = 0;  // position in the window's curve list
  float depth = 0.0f;
  std::pair<double, double> range{0.0, 1.0};
  std::vector<Time3dLinePoint> points;  // the front plane's are the pick list
  std::optional<float> dot_z;           // the cursor dot, when the value there is finite
  double cursor_value = 0.0;            // NaN when there is none
  std::string label;                    // channel name [unit]
};

// The range labels of the front plane ("max", "min") and its period labels ("t0 s", "t1 s"),
// not yet localized.
struct Time3dFrontTexts {
  std::string range_max;
  std::string range_min;
  std::string start;
  std::string end;
};
Time3dFrontTexts time3d_front_texts(std::pair<double, double> range, const Time3dPeriod& period);

// [SECTION] Legend

// label " = " v with 3 decimals ("NaN" when it is not finite), then "  Δ" and the signed
// difference to the reference value when both are finite; "▶ " before the front line of
// several. Localized: the minus after Δ is the French minus too.
std::string time3d_legend_text(std::string_view label, double v,
                               std::optional<double> reference_value, bool marked);

struct Time3dLegendLine {
  std::string text;  // localized
  CurveColor color;
};

// [SECTION] The frame

// Everything one frame draws, planes in slot order (front first).
struct Time3dScene {
  Time3dPeriod period;
  double cursor = 0.0;  // limited to the period
  float cursor_x = 0.0f;
  std::vector<Time3dPlane> planes;
  std::vector<Time3dLegendLine> legend;
};

Time3dScene time3d_scene(const PlotWindow& window, const FrameContext& ctx, const Dataset& session,
                         double cursor);

// [SECTION] Click and information line

struct Time3dPick {
  Vec2f at;  // projection, points
  double time = 0.0;
};

// The time of the pick point nearest the pointer (squared distance, ties to the earlier),
// when it lies less than 40 points away.
std::optional<double> time3d_pick(std::span<const Time3dPick> picks, Vec2f pointer);

// "θ  31°   φ  20°   ×1.00   " and the gesture hint of the language; not yet localized.
std::string time3d_info_text(float yaw, float pitch, float zoom);

// The rotation and zoom of a new window.
inline constexpr float kTime3dYaw = 0.55f;
inline constexpr float kTime3dPitch = 0.35f;
inline constexpr float kTime3dZoom = 1.0f;

// The window's rotation after a drag of (dx, dy) points: yaw unbounded, pitch kept in ±1.5.
void time3d_drag(PlotWindow& window, float dx, float dy);
// The window's zoom after a wheel delta: × exp(0.002 × dy), kept in 0.3 … 6.
void time3d_wheel(PlotWindow& window, float dy);

}  // namespace vexo
