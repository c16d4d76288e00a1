#pragma once
// The persisted settings of every window kind, one record per kind. A window holds them all
// side by side whatever its own kind: the stored form keeps every kind's settings, so a
// window turned into another kind and back, or a layout read and written again, loses none.

#include "plot_model/instruments/bars_settings.h"
#include "plot_model/instruments/gg_settings.h"
#include "plot_model/reports/trend_settings.h"
#include "plot_model/spectra/psd_settings.h"
#include "plot_model/spectra/rainfall_settings.h"
#include "plot_model/tables/histogram_settings.h"
#include "plot_model/tables/table_settings.h"
#include "plot_model/time/time_settings.h"
#include "plot_model/views3d/time3d_settings.h"
#include "plot_model/views3d/xyz_settings.h"
#include "plot_model/xy/xy_settings.h"

namespace vexo {

struct KindSettings {
  TimeSettings time;
  Time3dSettings time3d;
  XySettings xy;
  TableSettings table;
  HistogramSettings hist;
  PsdSettings psd;
  RainfallSettings rain;
  GgSettings gg;
  TrendSettings trend;
  BarsSettings bars;
  XyzSettings xyz;
  bool operator==(const KindSettings&) const = default;
};

// The settings of a new window: every one set.
inline KindSettings new_window_settings() {
  KindSettings s;
  fill_unset(s.time);
  return s;
}

}  // namespace vexo
