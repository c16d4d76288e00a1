#include "session/video/recording_overlap.h"

#include <algorithm>
#include <cmath>

namespace vexo {

std::optional<UtcSpan> recording_utc_span(const Dataset& ds) {
  if (!ds.epoch_utc || !std::isfinite(*ds.epoch_utc) || ds.time.empty()) return std::nullopt;
  const double first = ds.time.front(), last = ds.time.back();
  if (first > last) return std::nullopt;
  return UtcSpan{*ds.epoch_utc + first, *ds.epoch_utc + last};
}

double span_overlap_s(const UtcSpan& a, const UtcSpan& b) {
  return std::min(a.second, b.second) - std::max(a.first, b.first);
}

double proposed_offset_h(double camera_minus_session_s) {
  // std::round takes a half away from zero; a NaN or an infinity stays one. Adding 0 makes
  // the zero of a gap under 7.5 min a plain 0, not −0.
  return -std::round(camera_minus_session_s / 900.0) / 4.0 + 0.0;
}

}  // namespace vexo
