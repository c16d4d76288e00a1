/*
 * Keeps a video in step with its telemetry through a merge. Before it, the window's offset and the
 * clock difference are folded into one number, the video time at the telemetry's zero. Afterwards
 * that number and the entry's placement are turned back into a window offset.
 */
#include "session/merge/merged_video.h"

#include "video_model/video_clocks.h"

namespace vexo {

std::optional<EntryVideo> entry_video(const Dataset& telemetry,
                                      const std::optional<VideoSource>& video) {
  if (!video) return std::nullopt;
  return EntryVideo{
      .path = video->path,
      .at_zero_s = video->offset_s + clock_offset_s(telemetry.epoch_utc, video->epoch_utc)};
}

double merged_video_offset_s(double at_zero_s, double placed_at_s,
                             std::optional<double> merged_epoch,
                             std::optional<double> video_epoch) {
  // With 12 s at zero, a placement at 100 s and clocks that already shift by 5 s, the offset is 12
  // - 100 - 5 = -93 s.
  return at_zero_s - placed_at_s - clock_offset_s(merged_epoch, video_epoch);
}

std::optional<MergedVideo> merged_video(std::span<const MergeEntry> merged,
                                        const MergedSession& session) {
  std::optional<MergedVideo> found;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    // The session itself is the first placement.
    if (!merged[i].video || i + 1 >= session.placements.size()) continue;
    // Nothing stops the loop here, so with several videos the last placed entry wins.
    found = MergedVideo{.video = *merged[i].video,
                        .placed_at_s = session.placements[i + 1].offset_s,
                        .merged_epoch = session.dataset.epoch_utc};
  }
  return found;
}

void follow_merged_video(std::optional<VideoWindow>& window, const MergedVideo& merged) {
  if (!window || window->path != merged.video.path) return;
  window->offset_s = merged_video_offset_s(merged.video.at_zero_s, merged.placed_at_s,
                                           merged.merged_epoch, window->epoch_utc);
}

}  // namespace vexo
