#pragma once
// The persisted settings of the histogram view.

namespace vexo {

struct HistogramSettings {
  unsigned hist_bins = 40;
  bool hist_percent = true;
  bool hist_overlay = false;
  bool hist_follow = true;
  bool operator==(const HistogramSettings&) const = default;
};

}  // namespace vexo
