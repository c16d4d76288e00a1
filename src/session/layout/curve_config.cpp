/*
 * Turns a live plot curve into its saved record: the channel index is resolved to a name, and the
 * other settings are copied as they are.
 */
#include "session/layout/curve_config.h"

namespace vexo {

CurveConfig curve_config_of(const PlotCurve& curve, std::span<const Channel> channels) {
  CurveConfig out;
  curve_config_into(out, curve, channels);
  return out;
}

void curve_config_into(CurveConfig& out, const PlotCurve& curve,
                       std::span<const Channel> channels) {
  // The waiting name is tested first, since it must survive a save made without the channel.
  if (curve.absent_channel) {
    out.channel = *curve.absent_channel;
  } else if (curve.channel < channels.size()) {
    out.channel = channels[curve.channel].name;
  } else {
    // `out` may be a reused record, whose old channel name would otherwise be saved for this
    // curve.
    out.channel.clear();
  }
  out.color = curve.color;
  out.filter = curve.filter;
  out.y_mode = curve.y_mode;
  out.hidden = curve.hidden;
  out.shift_x = curve.shift_x;
  out.ref_lines = curve.ref_lines;
  out.area = curve.area;
  out.man_top = curve.man_top;
  out.man_bottom = curve.man_bottom;
  out.best_fit = curve.best_fit;
  out.x_axis = curve.x_axis;
}

}  // namespace vexo
