#pragma once
// Hand edits of the lap list: erasing a lap or merging it with the next. They change the
// laps only (the lap settings stay), so the next recomputation undoes them. Pure; the caller
// rebuilds the joined-laps view afterwards.

#include <cstddef>
#include <optional>

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

// What the lap rows asked for in one frame, applied once they are all drawn.
struct LapEditRequests {
  std::optional<std::size_t> erase;
  std::optional<std::size_t> merge;
};

// Lap i is removed; its byte of `lap_marks` goes with it, the lap choices that named it are
// dropped and those after it move down one; the laps are numbered from 1 again and
// `laps_edited` is set. False (nothing changed) when there is no lap i.
bool erase_lap(LoadedSession& loaded, std::size_t i);

// Lap i takes the end of lap i + 1, which is removed as an erase would remove it; lap i keeps
// its start and standing flag. False (nothing changed) when lap i has no next lap.
bool merge_lap_with_next(LoadedSession& loaded, std::size_t i);

// The erase when one is asked, else the merge (one click a frame asks for one of them).
// The index of the lap that left the list, none when nothing changed.
std::optional<std::size_t> apply_lap_edits(LoadedSession& loaded, const LapEditRequests& requests);

// The comparison follows a lap that left the session's list: entries showing it go, later
// laps of the session move down one, and the selected entry keeps pointing at its entry.
// Without this an entry would show the wrong lap until the next recomputation.
void remove_compared_lap(Comparison& compare, std::size_t k);

}  // namespace vexo
