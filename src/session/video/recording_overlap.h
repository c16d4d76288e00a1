#pragma once
// Whether a camera recording and the open file share an instant on their GPS clocks, and the
// time-zone correction proposed when they do not.

#include <optional>

#include "data/dataset.h"
#include "session/media/utc_span_text.h"

namespace vexo {

// [epoch + first time, epoch + last time] in UTC seconds; none without a clock, with an empty
// time base, a clock that is not finite, or a first time after the last.
std::optional<UtcSpan> recording_utc_span(const Dataset& ds);

// min(ends) − max(starts): 0 or less when the spans share no instant (touching spans share
// none).
double span_overlap_s(const UtcSpan& a, const UtcSpan& b);

// The whole number of quarter hours that brings a start `camera_minus_session_s` away back
// nearest to the other start (halves away from zero); not finite for a gap that is not.
double proposed_offset_h(double camera_minus_session_s);

}  // namespace vexo
