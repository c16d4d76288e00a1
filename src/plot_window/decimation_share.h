#pragma once
// Decimations made during one frame, offered to the other curves that ask for the same
// points in that frame: linked time windows showing one channel over one view decimate it
// once, and share its pyramid.
//
// Only curves that draw a channel's own values take part (a curve with display values of its
// own has them alone). Entries are told apart by the addresses and lengths of the series,
// which hold only while nothing replaces the session's data: the owner clears the share
// before each frame and whenever a session or its channels are replaced.
//
// Frame flow:
//   share.clear()                        at the start of the frame
//   decimate_curves(curves, …, &share)   a curve missing from the share is decimated, then offered

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "analysis/decimate.h"
#include "analysis/min_max_pyramid.h"

namespace vexo {

struct SharedDecimationKey {
  const double* times = nullptr;
  std::size_t times_len = 0;
  const double* values = nullptr;
  std::size_t values_len = 0;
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
  // Copies a matching entry's points and range into `out`; false when there is none.
  bool take(const SharedDecimationKey& key, Decimation& out,
            std::shared_ptr<const MinMaxPyramid>& pyramid) const;
  void offer(const SharedDecimationKey& key, const Decimation& d,
             std::shared_ptr<const MinMaxPyramid> pyramid);

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<SharedDecimationKey, SharedDecimation>> entries_;
};

}  // namespace vexo
