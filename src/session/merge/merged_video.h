#pragma once
// A camera's video follows its telemetry into the merge. The merge places the telemetry's time
// zero on the merged timeline (by its UTC clock, or at the offset set in the merge window), and
// the session's video window, built against the telemetry alone, moves with it: otherwise the
// picture and the channels it was recorded with end up apart, with nothing left to join them.

#include <filesystem>
#include <optional>
#include <span>

#include "data/merge_sources.h"
#include "data/video_source.h"
#include "session/merge/merge_dialog_state.h"
#include "video_model/video_window.h"

namespace vexo {

// What an entry keeps of the video its telemetry came with: the video time at the
// telemetry's time zero. None without a video.
std::optional<EntryVideo> entry_video(const Dataset& telemetry,
                                      const std::optional<VideoSource>& video);

// The window's offset once the merge has put the entry's time zero at `placed_at_s` on a
// timeline whose clock is `merged_epoch`: what the clocks already shift the video by is taken
// off.
double merged_video_offset_s(double at_zero_s, double placed_at_s,
                             std::optional<double> merged_epoch, std::optional<double> video_epoch);

// Where the merge put the entry that carries a video, among the `merged` entries (which follow
// the session in `session`'s placements).
struct MergedVideo {
  EntryVideo video;
  double placed_at_s = 0.0;
  std::optional<double> merged_epoch;
};
std::optional<MergedVideo> merged_video(std::span<const MergeEntry> merged,
                                        const MergedSession& session);

// Moves the window onto the merged timeline when it still shows that entry's video.
void follow_merged_video(std::optional<VideoWindow>& window, const MergedVideo& merged);

}  // namespace vexo
