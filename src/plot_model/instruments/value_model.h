#pragma once
// The layout and texts of the values view: one band per curve with the channel's label, its
// value at the cursor in big digits and a bottom line with the datum difference and the values
// of the same channel in the compared laps or files. Screen pixels, y pointing down.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/plot_curve.h"
#include "plot_model/instruments/compared_values_cache.h"
#include "plot_model/instruments/gauge_model.h"

namespace vexo {

// Point sizes that follow the band's height: the value's half of it within 16 … 64, the
// name's and the bottom line's a third of that within 11 … 16 and 10 … 15.
struct ValueFontSizes {
  float value = 16.0f;
  float name = 11.0f;
  float bottom = 10.0f;
  bool operator==(const ValueFontSizes&) const = default;
};
ValueFontSizes value_font_sizes(float band_height);

// The value's point size once its text, `width` wide at `size`, has to fit in `room`: the
// same size when it fits, else smaller in proportion, never under 10.
float value_size_within(float size, float width, float room);

// The value of the curve's channel in one compared selection: the first channel of that
// session with the same name, through its calibration, its filter and the curve's, at the
// sample nearest to cursor + selection start − selection offset (the curve's own shift does
// not apply). NaN when the session lacks the channel, the curve's channel is gone, or there
// is no sample.
// With a cache, a filtered channel is computed once and read from it in later frames.
double compared_value(const ComparedTrace& selection, const PlotCurve& curve,
                      const Dataset& session, double cursor, ComparedValuesCache* cache = nullptr);

// Drops the cached lists no band read since the last sweep (once a frame, after the bands).
void sweep_compared_values(ComparedValuesCache& cache);

// "Δ", the sign and the difference between the value at the cursor and the curve's value at
// the reference time, three decimals; nothing without a reference or a finite difference.
std::optional<std::string> datum_delta_text(const PlotCurve& curve, const Dataset& session,
                                            double cursor, std::optional<double> ref_time);

// The datum difference, then "<label> : <value>" of each compared selection with a finite
// value, three blanks between parts; empty when no part is left.
std::string value_bottom_line(const PlotCurve& curve, const Dataset& session, double cursor,
                              std::span<const ComparedTrace> compared,
                              std::optional<double> ref_time, ComparedValuesCache* cache = nullptr);

// Everything one band paints.
struct ValueBand {
  float top = 0.0f;
  float height = 0.0f;
  ValueFontSizes sizes;
  std::string name;  // left-top at `name_at`
  Vec2f name_at;
  std::string value;  // "—" when not finite; right-centre at `value_at`
  Vec2f value_at;
  float value_room = 0.0f;  // the width the value may take, from the name's left edge
  std::string bottom;       // not painted when empty; right-bottom at `bottom_at`
  Vec2f bottom_at;
  std::optional<ScreenSegment> separator;  // under every band but the last
};

// What the band paints besides the curve's values.
struct ValueBandInputs {
  double cursor = 0.0;
  std::span<const ComparedTrace> compared;
  std::optional<double> ref_time;
  ComparedValuesCache* cache = nullptr;
};
ValueBand value_band(const PlotCurve& curve, const Dataset& session, const ValueBandInputs& in,
                     const ScreenBox& view, std::size_t curves, std::size_t i);

}  // namespace vexo
