#pragma once
// Caches that the views of the other plot kinds keep in their window. They are runtime state,
// absent or empty in a new window and never saved.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/xy_grid.h"
#include "plot_model/instruments/compared_values_cache.h"
#include "plot_model/instruments/gg_model.h"
#include "plot_model/reports/corner_report_model.h"
#include "plot_model/reports/delta_report_model.h"
#include "plot_model/reports/session_stats_model.h"
#include "plot_model/spectra/psd_model.h"
#include "plot_model/spectra/rainfall_model.h"
#include "plot_model/tables/histogram_model.h"
#include "plot_model/views3d/xyz_model.h"

namespace vexo {

// What an X/Y density grid was counted from: both curves' channels, data versions and
// series, the value ranges and the grid size. Equal keys count equal grids.
struct XyGridKey {
  std::size_t x_channel = 0;
  std::size_t y_channel = 0;
  std::uint64_t x_version = 0;
  std::uint64_t y_version = 0;
  const double* x_data = nullptr;
  const double* y_data = nullptr;
  std::size_t x_size = 0;
  std::size_t y_size = 0;
  GridAxis x;
  GridAxis y;
  bool operator==(const XyGridKey&) const = default;
};

struct XyGridCache {
  std::optional<XyGridKey> key;
  XyGrid grid;
};

// What one curve's drawn X/Y points were thinned for: both series (where they live, their
// data versions), the view and the plot rectangle, the value range and band, the item kind.
// Equal keys thin to equal points, so a frame in which only the pointer moved reuses them.
struct XyCurvePointsKey {
  const double* x_data = nullptr;
  std::size_t x_size = 0;
  std::uint64_t x_version = 0;
  const double* y_data = nullptr;
  std::size_t y_size = 0;
  std::uint64_t y_version = 0;
  std::array<double, 4> view{};     // x min, x max, y min, y max
  std::array<float, 4> rect{};      // the plot rectangle on the screen
  std::array<double, 4> mapping{};  // value range low, high; band low, high
  bool markers = false;
  bool operator==(const XyCurvePointsKey&) const = default;
};

struct XyCurvePoints {
  std::optional<XyCurvePointsKey> key;
  std::vector<double> xs;  // X values of the kept pairs, then unused room
  std::vector<double> ys;  // their Y values in band space
  std::size_t count = 0;
};

struct XyLineCovers;  // dense lines as covered pixels, defined by the view that draws them

// The X/Y view's buffers, kept between frames so that a frame of a million pairs allocates
// nothing once warm: the thinned points of every Y curve, the pixels a curve's markers cover,
// the shown curves and the ticks of one value axis. They are derived and large, so a copied
// window starts without them rather than copying megabytes.
struct XyViewBuffers {
  XyViewBuffers() = default;
  XyViewBuffers(const XyViewBuffers&) {}
  XyViewBuffers(XyViewBuffers&&) = default;
  XyViewBuffers& operator=(const XyViewBuffers&) { return *this; }
  XyViewBuffers& operator=(XyViewBuffers&&) = default;

  std::vector<XyCurvePoints> curves;  // by Y curve index
  std::vector<std::uint64_t> cells;
  std::vector<std::size_t> shown;
  std::vector<double> ticks;
  std::shared_ptr<XyLineCovers> covers;  // made by the first dense line
};

// The per-window state and caches of the table, histogram, spectrum, spectrogram, 3D and
// report views live here, each added by the view that owns it.
struct ViewCaches {
  XyGridCache xy_grid;
  XyViewBuffers xy_view;
  std::optional<DeltaReportCache> delta_report;
  std::optional<CornerReportCache> corner_report;
  std::vector<HistogramCache> hist_caches;  // by curve position
  SessionStatsCache session_stats;
  std::optional<XyzCache> xyz;
  std::vector<PsdCache> psd_caches;       // by curve position
  std::vector<RainfallCache> rain_caches;  // by curve position
  ComparedValuesCache compared_values;      // the values view's filtered compared channels
};

}  // namespace vexo
