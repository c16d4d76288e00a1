/*
 * Gathers the session, the compared files and the compared entries into one `PlaceInputs`, from
 * which the window's places are built in compare mode. Data sets and laps are passed as pointers,
 * so the loaded session and the comparison must outlive the use of the result.
 */
#include "session/video/video_place_inputs.h"

#include "session/comparison/compared_labels.h"

namespace vexo {

std::uint32_t packed_rgba(CurveColor colour) {
  // Red 1, green 2, blue 3 and alpha 255 give 0xFF030201.
  return std::uint32_t{colour.r} | std::uint32_t{colour.g} << 8 | std::uint32_t{colour.b} << 16 |
         std::uint32_t{colour.a} << 24;
}

PlaceInputs video_place_inputs(const LoadedSession& loaded, const Comparison& compare,
                               const VideoWindow& window) {
  PlaceInputs in;
  // Without a session `in.main` keeps its default, while the files and entries are still listed.
  if (loaded.session) {
    in.main = PlaceSession{&*loaded.session, file_label(loaded.session->source),
                           &loaded.session_laps, video_source_of(window)};
  }
  for (const ComparedFile& f : compare.compared_files) {
    in.files.push_back(PlaceSession{&f.dataset, f.display_name, &f.laps, f.video_origin});
  }
  for (const ComparedEntry& e : compare.compared_entries) {
    in.entries.push_back(
        PlaceEntry{compared_file_index(e.source), e.lap, e.time_offset, packed_rgba(e.colour)});
  }
  in.lap_count = loaded.session_laps.size();
  // The comparison's own axis: each place adds its lap's start and its offset to it.
  in.cursor_s = loaded.cursor_time;
  return in;
}

void sync_video_places(VideoWindow& window, const LoadedSession& loaded,
                       const Comparison& compare) {
  if (!compare.compare_mode) {
    window.places.clear();
    return;
  }
  sync_pilotage_places(window, build_place_specs(video_place_inputs(loaded, compare, window)));
}

}  // namespace vexo
