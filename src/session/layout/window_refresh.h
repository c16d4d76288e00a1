#pragma once
// Before the windows are drawn: the frame's context the windows and views read, then the
// time windows whose decimated curves no longer match their view are rebuilt.

#include "plot_model/common/frame_context.h"
#include "session/analysis/analysis_settings.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/media/attached_media.h"
#include "session/view/view_state.h"

namespace vexo {

// The context lends the records' laps, sectors, cuts and split lines: it is valid until one
// of the records changes them. The cursor and whether the video plays are read from their
// owners as they stand, after the video's step has moved the cursor.
FrameContext build_frame_context(const LoadedSession& loaded, const Comparison& compare,
                                 const ViewState& view, const AnalysisSettings& analysis,
                                 const AttachedMedia& media);
// Returns the number of threads started (0 or 1 stale window: none).
std::size_t decimate_stale_time_windows(ViewState& view, const LoadedSession& loaded,
                                        const Comparison& compare);

}  // namespace vexo
