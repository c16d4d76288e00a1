#pragma once
// What the curves of one frame can hold between them instead of each making its own: linked
// time windows showing one channel over one view decimate it once, build its pyramid once
// (even when their windows are decimated side by side on the pass's threads), and curves
// showing one channel through the same calibration and filters hold one list of displayed
// values.
//
// Series are told apart by the addresses and lengths of their lists. A list of displayed
// values is kept alive by the share for the frame, so its address cannot be taken by another
// list meanwhile; the session's own lists hold only while nothing replaces the session's
// data: the owner clears the share before each frame and whenever a session or its channels
// are replaced.
//
// Frame flow:
//   share.clear()                        at the start of the frame
//   decimate_curves(curves, …, &share)   a curve's displayed values are matched first, then a
//                                        curve missing from the share is decimated and offered

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "analysis/decimate.h"
#include "analysis/min_max_pyramid.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

struct SharedDecimationKey {
  SeriesAddress times;
  SeriesAddress values;
  double t0 = 0.0;
  double t1 = 0.0;
  unsigned width = 0;
  double shift = 0.0;
  // Floating-point equality: a NaN view never matches.
  bool operator==(const SharedDecimationKey&) const = default;
};

struct SharedDecimation {
  std::vector<CurvePoint> points;
  double visible_min = 0.0;
  double visible_max = 0.0;
  std::shared_ptr<const MinMaxPyramid> pyramid;  // null when the points were copied, not decimated
};

// Safe to use from the threads of one decimation pass.
class DecimationShare {
 public:
  DecimationShare() = default;
  // What a frame shared is of no use to a copy: copies start empty.
  DecimationShare(const DecimationShare&) {}
  DecimationShare& operator=(const DecimationShare& other) {
    if (this != &other) clear();
    return *this;
  }

  void clear();
  // Copies a matching entry's points and range into `out`, and its pyramid when it has one;
  // false when there is none.
  bool take(const SharedDecimationKey& key, Decimation& out,
            std::shared_ptr<const MinMaxPyramid>& pyramid) const;
  void offer(const SharedDecimationKey& key, const Decimation& d,
             std::shared_ptr<const MinMaxPyramid> pyramid);

  // The pyramid of `values` for every curve of the frame: the first one asked for or made,
  // built once while the others asking wait. `known`, when given, is one already built from
  // these values.
  std::shared_ptr<const MinMaxPyramid> pyramid(std::span<const double> values,
                                               std::shared_ptr<const MinMaxPyramid> known);

  // Replaces a curve's displayed values by those another curve of the frame made from the
  // same inputs, or offers them to the others when they are the first.
  void match_values(std::shared_ptr<const DisplayedValues>& values);

 private:
  struct PyramidSlot {
    std::once_flag built;
    std::shared_ptr<const MinMaxPyramid> pyramid;
  };
  struct PyramidEntry {
    SeriesAddress values;
    std::shared_ptr<PyramidSlot> slot;
  };

  mutable std::mutex mutex_;
  std::vector<std::pair<SharedDecimationKey, SharedDecimation>> entries_;
  std::vector<PyramidEntry> pyramids_;
  std::vector<std::shared_ptr<const DisplayedValues>> values_;
};

}  // namespace vexo
