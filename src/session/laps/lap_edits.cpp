/*
 * Edits the lap list in place and moves everything that refers to laps by index along with it.
 * Both edits end in the same removal; a merge first folds the later lap into the earlier one. The
 * index of the removed lap is returned so that the comparison, a separate record, can be shifted
 * by the same amount.
 */
#include "session/laps/lap_edits.h"

#include <algorithm>
#include <cmath>

namespace vexo {

namespace {

template <class T>
void erase_at(std::vector<T>& list, std::size_t k) {
  if (k < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
}

// Lap k leaves the list; everything that counts laps by index follows. The per-lap results
// beside the laps are kept in step only while they have one entry per lap.
void remove_lap(LoadedSession& loaded, std::size_t k) {
  // Taken before any erase: the parallel lists are compared with the original number of laps.
  const std::size_t count = loaded.session_laps.size();
  if (loaded.sector_times.size() == count) erase_at(loaded.sector_times, k);
  if (loaded.lap_speeds.size() == count) erase_at(loaded.lap_speeds, k);
  erase_at(loaded.session_laps, k);
  erase_at(loaded.lap_marks, k);

  std::vector<std::size_t>& chosen = loaded.selected_laps;
  chosen.erase(std::remove(chosen.begin(), chosen.end(), k), chosen.end());
  // Indices above k slide down one: removing lap 1 from a choice of 0, 1, 3 leaves 0, 2.
  for (std::size_t& c : chosen) {
    if (c > k) --c;
  }
  if (loaded.reference_lap_pin) {
    if (*loaded.reference_lap_pin == k) {
      loaded.reference_lap_pin.reset();
    } else if (*loaded.reference_lap_pin > k) {
      --*loaded.reference_lap_pin;
    }
  }
  // A selection on the removed lap keeps its index and so lands on the lap that followed. If the
  // last of three laps goes while selected, index 2 is pulled back to 1.
  if (loaded.selected_lap > k) --loaded.selected_lap;
  const std::size_t left = loaded.session_laps.size();
  if (loaded.selected_lap >= left) loaded.selected_lap = left == 0 ? 0 : left - 1;

  for (std::size_t n = 0; n < left; ++n) loaded.session_laps[n].number = n + 1;
  loaded.laps_edited = true;
}

}  // namespace

bool erase_lap(LoadedSession& loaded, std::size_t i) {
  if (i >= loaded.session_laps.size()) return false;
  remove_lap(loaded, i);
  return true;
}

bool merge_lap_with_next(LoadedSession& loaded, std::size_t i) {
  std::vector<Lap>& laps = loaded.session_laps;
  if (i + 1 >= laps.size()) return false;
  laps[i].end = laps[i + 1].end;
  // The merged lap's top speed is the faster of the two; its sector times, cut for two laps,
  // mean nothing for one.
  if (loaded.lap_speeds.size() == laps.size()) {
    // fmax returns the other value when one is NaN, so a lap without a speed does not wipe out its
    // neighbour's.
    loaded.lap_speeds[i] = std::fmax(loaded.lap_speeds[i], loaded.lap_speeds[i + 1]);
  }
  if (loaded.sector_times.size() == laps.size()) loaded.sector_times[i].clear();
  // Must come before the removal, which would leave the selection on the lap after the merged
  // pair.
  if (loaded.selected_lap == i + 1) loaded.selected_lap = i;
  remove_lap(loaded, i + 1);
  return true;
}

std::optional<std::size_t> apply_lap_edits(LoadedSession& loaded, const LapEditRequests& requests) {
  // An erase that fails does not fall through to the merge: the next test requires that no erase
  // was asked.
  if (requests.erase && erase_lap(loaded, *requests.erase)) return *requests.erase;
  if (!requests.erase && requests.merge && merge_lap_with_next(loaded, *requests.merge))
    return *requests.merge + 1;
  return std::nullopt;
}

void remove_compared_lap(Comparison& compare, std::size_t k) {
  std::vector<ComparedEntry>& entries = compare.compared_entries;
  std::optional<std::size_t>& chosen = compare.offset_drag_entry;
  std::vector<ComparedEntry> kept;
  kept.reserve(entries.size());
  std::optional<std::size_t> chosen_after;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    ComparedEntry e = entries[n];
    // Entries from another source, or without a lap, are kept unchanged.
    const bool session_lap = std::holds_alternative<CompareMain>(e.source) && e.lap;
    if (session_lap && *e.lap == k) continue;
    if (session_lap && *e.lap > k) --*e.lap;
    // The size of the kept list is the index this entry is about to get: with entry 0 dropped, a
    // choice of 2 becomes 1. If the chosen entry itself is dropped, the choice ends empty.
    if (chosen == n) chosen_after = kept.size();
    kept.push_back(e);
  }
  entries = std::move(kept);
  chosen = chosen_after;
}

}  // namespace vexo
