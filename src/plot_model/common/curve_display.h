#pragma once
// The values a curve displays: the channel's raw values through its calibration, its own
// filter and the curve's filter, computed once per change of any of them rather than every
// frame, with their finite range and mean.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/filter.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

// A channel's displayed values: computed ones, or the raw values themselves when neither a
// calibration nor a filter applies (no copy then). A calibration of scale 1 and offset 0
// does not apply.
class ChannelValues {
 public:
  static ChannelValues borrowed(std::span<const double> raw) {
    ChannelValues v;
    v.raw_ = raw;
    return v;
  }
  static ChannelValues computed(std::vector<double> values) {
    ChannelValues v;
    v.computed_ = std::move(values);
    return v;
  }
  std::span<const double> values() const {
    return computed_ ? std::span<const double>(*computed_) : raw_;
  }
  bool is_computed() const { return computed_.has_value(); }
  std::optional<std::vector<double>> take_computed() && { return std::move(computed_); }

 private:
  ChannelValues() = default;
  std::span<const double> raw_;
  std::optional<std::vector<double>> computed_;
};

// Calibration, the channel's filter, then `extra`. A channel index outside the session gives
// an empty list.
ChannelValues channel_display_values(const Dataset& session, std::size_t channel,
                                     const Filter& extra);

// Recomputes the curve's displayed values, range and mean, clears its best fit, and marks its
// decimation out of date. A channel index outside the session leaves no values and the range
// (0, 1).
void refresh_curve_cache(PlotCurve& curve, const Dataset& session);

// Marks every cache built from the curve's values out of date (the decimation and the
// per-lap statistics), without recomputing the values.
void mark_curve_stale(PlotCurve& curve);

// The series a curve draws: the channel's own time base (else the session's) against the
// displayed values (else the raw values), paired by the shorter length; empty when the
// channel index is outside the session.
struct CurveSeries {
  std::span<const double> times;
  std::span<const double> values;
};
CurveSeries curve_series(const PlotCurve& curve, const Dataset& session);

// The length of the curve's value list: the displayed values', else the channel's value
// count, 0 for a channel index outside the session.
std::size_t curve_value_count(const PlotCurve& curve, const Dataset& session);

// The channel's name, followed by a blank and the trimmed unit in square brackets when its
// calibration has a unit that is not blank; empty for an index outside the session.
std::string channel_label(const Dataset& session, std::size_t channel);
// The label of the curve's channel; for a curve whose channel is absent, the name it keeps.
std::string curve_label(const Dataset& session, const PlotCurve& curve);

}  // namespace vexo
