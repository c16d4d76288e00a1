#pragma once
// The settings enumerations of plot windows and curves. Each is persisted by variant name;
// the first variant is what a new window or curve has and what a missing key takes.

#include <cstdint>
#include <variant>

#include "analysis/seg_mode.h"
#include "analysis/spectral.h"  // PsdWindow

namespace vexo {

// The numbering is the one used in memory and in the menus.
enum class PlotKind : std::uint8_t {
  Time = 0,
  Xy,
  Table,
  Histogram,
  Psd,
  Rainfall,
  Xyz,
  Gg,
  Bars,
  Gauge,
  Value,
  LapReport,
  CornerReport,
  DeltaReport,
  SessionStats,
  Trend,
};
inline constexpr int kPlotKindCount = 16;

// Vertical layout of a window's curves.
struct YLayoutSharedAuto {
  bool operator==(const YLayoutSharedAuto&) const = default;
};
struct YLayoutSharedAutoVisible {
  bool operator==(const YLayoutSharedAutoVisible&) const = default;
};
struct YLayoutSharedFixed {
  double min = 0.0;
  double max = 1.0;
  // The program chose the bounds from the data (a channel opened on its own range): they are
  // fitted again to every shown curve each frame, until the user sets bounds of their own.
  bool fitted = false;
  bool operator==(const YLayoutSharedFixed&) const = default;
};
struct YLayoutOverlay {
  bool operator==(const YLayoutOverlay&) const = default;
};
struct YLayoutLanes {
  bool operator==(const YLayoutLanes&) const = default;
};
struct YLayoutManual {
  bool operator==(const YLayoutManual&) const = default;
};
using YLayout = std::variant<YLayoutSharedAuto, YLayoutSharedAutoVisible, YLayoutSharedFixed,
                             YLayoutOverlay, YLayoutLanes, YLayoutManual>;

// A curve's own Y scale, in the layouts that give each curve a band.
struct CurveYModeAutoFull {
  bool operator==(const CurveYModeAutoFull&) const = default;
};
struct CurveYModeAutoVisible {
  bool operator==(const CurveYModeAutoVisible&) const = default;
};
struct CurveYModeFixed {
  double min = 0.0;
  double max = 1.0;
  bool operator==(const CurveYModeFixed&) const = default;
};
using CurveYMode = std::variant<CurveYModeAutoFull, CurveYModeAutoVisible, CurveYModeFixed>;

enum class CursorMode : std::uint8_t {
  Vertical,
  Horizontal,
  Intersection,
  MultipleCross,
  SingleCross
};
enum class ValueMode : std::uint8_t { Right, Left, Follow };
enum class XAxisMode : std::uint8_t { Time, Distance, Position };
enum class XyMode : std::uint8_t { Graph, Smooth, Percent };
enum class XyMarker : std::uint8_t { Circle, Diamond, Square, Cross, Plus, Asterisk };
enum class TrendStat : std::uint8_t { Max, Min, Avg, Range };
// What the readout lines of the time view show; not saved.
enum class ReadoutStat : std::uint8_t { Current, Min, Max, Range, Delta, Average };

// A horizontal reference line of a curve.
struct RefLineMin {
  bool operator==(const RefLineMin&) const = default;
};
struct RefLineMax {
  bool operator==(const RefLineMax&) const = default;
};
struct RefLineAvg {
  bool operator==(const RefLineAvg&) const = default;
};
struct RefLineCustom {
  double value = 0.0;
  bool operator==(const RefLineCustom&) const = default;
};
using RefLine = std::variant<RefLineMin, RefLineMax, RefLineAvg, RefLineCustom>;

}  // namespace vexo
