/*
 * Keeps the compared laps and the channels drawn from them in step with what is ticked. Entries
 * name a source and perhaps a lap by index, and the lookups here resolve them again on each use,
 * so an entry whose lap or file is gone simply drops out. Once per frame `comparison_refresh`
 * wraps the cursor, installs a finished rebuild, then compares a signature text with the stored
 * one. Only a change goes further: a reference lap is chosen, inputs are gathered with or without
 * deltas, and a rebuild is started under a new generation number.
 */
#include "session/comparison/comparison.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "VexoFramework/palette.h"
#include "session/comparison/comparison_rebuild.h"
#include "session/comparison/comparison_signature.h"

namespace vexo {

namespace {

using TickedLaps = std::vector<std::pair<std::size_t, Lap>>;

// The first candidate unless a later one is strictly shorter; a NaN duration never wins.
std::pair<std::size_t, Lap> fastest_of(const TickedLaps& candidates) {
  // Needs at least one candidate; `comparison_reference_lap` returns before this call when the
  // list is empty.
  std::pair<std::size_t, Lap> best = candidates.front();
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    // The strict comparison keeps the earlier lap on a tie: of 62.0, 60.5 and 60.5 s the second is
    // returned.
    if (lap_duration(best.second) > lap_duration(candidates[i].second)) best = candidates[i];
  }
  return best;
}

const Lap* entry_lap(const LoadedSession& loaded, const Comparison& compare,
                     const ComparedEntry& e) {
  // An entry without a lap index stands for a whole file and so has no lap to give.
  if (!e.lap) return nullptr;
  const std::vector<Lap>* laps = source_laps(loaded, compare, e.source);
  return laps && *e.lap < laps->size() ? &(*laps)[*e.lap] : nullptr;
}

std::vector<Lap> ticked_laps_of_source(const LoadedSession& loaded, const Comparison& compare,
                                       const CompareSource& source) {
  std::vector<Lap> out;
  for (const ComparedEntry& e : compare.compared_entries) {
    if (!(e.source == source)) continue;
    if (const Lap* lap = entry_lap(loaded, compare, e)) out.push_back(*lap);
  }
  return out;
}

// `source` must resolve, as both lookups are dereferenced unchecked; the callers test the session
// and the file index first. With `write` false the session is only read as the reference and gets
// no channels.
RebuildSession rebuild_session(const LoadedSession& loaded, Comparison& compare,
                               const CompareSource& source, bool write) {
  const Dataset* ds = source_dataset(loaded, compare, source);
  const auto file = compared_file_index(source);
  return RebuildSession{file, pooled_rebuild_copy(compare.rebuild, file, *ds),
                        *source_laps(loaded, compare, source),
                        ticked_laps_of_source(loaded, compare, source), write};
}

// The sessions the plain distances are given to: the main one, then every compared file.
RebuildInputs plain_inputs(const LoadedSession& loaded, Comparison& compare) {
  RebuildInputs in;
  if (loaded.session) in.sessions.push_back(rebuild_session(loaded, compare, CompareMain{}, true));
  for (std::size_t i = 0; i < compare.compared_files.size(); ++i) {
    in.sessions.push_back(rebuild_session(loaded, compare, CompareFile{i}, true));
  }
  return in;
}

// None when the reference's file is gone.
std::optional<RebuildInputs> delta_inputs(const LoadedSession& loaded, Comparison& compare,
                                          const Lap& reference) {
  // Only the lap's value comes in, so its source is looked up again: the first ticked entry whose
  // lap compares equal.
  std::optional<CompareSource> ref_source;
  for (const ComparedEntry& e : compare.compared_entries) {
    const Lap* lap = entry_lap(loaded, compare, e);
    if (lap && *lap == reference) {
      ref_source = e.source;
      break;
    }
  }
  if (!ref_source) ref_source = CompareMain{};
  if (!source_dataset(loaded, compare, *ref_source)) return std::nullopt;

  RebuildInputs in;
  in.with_deltas = true;
  in.reference_lap = reference;
  // The main session takes part even when none of its laps is ticked, because its distance is also
  // rewritten to restart at each lap.
  if (loaded.session && !loaded.session_laps.empty()) {
    in.sessions.push_back(rebuild_session(loaded, compare, CompareMain{}, true));
  }
  // The set gives each file one rebuild however many of its laps are ticked: entries on files 2, 0
  // and 2 yield 0, then 2.
  std::set<std::size_t> files;
  for (const ComparedEntry& e : compare.compared_entries) {
    if (const auto f = compared_file_index(e.source)) files.insert(*f);
  }
  for (const std::size_t f : files) {
    if (f < compare.compared_files.size()) {
      in.sessions.push_back(rebuild_session(loaded, compare, CompareFile{f}, true));
    }
  }
  // The main session has no file index, and two empty optionals compare equal, so this search
  // finds it as well as a compared file.
  const auto ref_file = compared_file_index(*ref_source);
  const auto found = std::find_if(in.sessions.begin(), in.sessions.end(),
                                  [&](const RebuildSession& s) { return s.file == ref_file; });
  if (found == in.sessions.end()) {
    // Reached only when no ticked lap matched and the main session has an empty lap list, which
    // kept it out above. It is added for reading alone.
    in.sessions.push_back(rebuild_session(loaded, compare, *ref_source, false));
    in.reference_session = in.sessions.size() - 1;
  } else {
    in.reference_session = static_cast<std::size_t>(found - in.sessions.begin());
  }
  return in;
}

}  // namespace

const std::vector<Lap>* source_laps(const LoadedSession& loaded, const Comparison& compare,
                                    const CompareSource& source) {
  if (const auto file = compared_file_index(source)) {
    const auto& files = compare.compared_files;
    // The pointer reaches into the comparison's own file list, so it must not be kept across a
    // change to that list.
    return *file < files.size() ? &files[*file].laps : nullptr;
  }
  return &loaded.session_laps;
}

const Dataset* source_dataset(const LoadedSession& loaded, const Comparison& compare,
                              const CompareSource& source) {
  if (const auto file = compared_file_index(source)) {
    const auto& files = compare.compared_files;
    return *file < files.size() ? &files[*file].dataset : nullptr;
  }
  return loaded.session ? &*loaded.session : nullptr;
}

void toggle_compared_entry(Comparison& compare, const CompareSource& source,
                           std::optional<std::size_t> lap) {
  auto& entries = compare.compared_entries;
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const ComparedEntry& e) {
    // An empty lap equals only another empty lap, so a whole file and one of its laps are ticked
    // independently.
    return e.source == source && e.lap == lap;
  });
  if (found != entries.end()) {
    const auto index = static_cast<std::size_t>(found - entries.begin());
    entries.erase(found);
    // The drag refers to an entry by position, which the erase may shift. With a drag on entry 3,
    // removing 3 ends it, removing 1 moves it to 2, and removing 4 leaves it alone.
    auto& drag = compare.offset_drag_entry;
    if (drag && *drag == index) {
      drag.reset();
    } else if (drag && *drag > index) {
      --*drag;
    }
    return;
  }
  // Unticking does not turn the counter back, so colours follow the number of ticks made and not
  // the list length. A counter of 9 gives series colour 1.
  const fw::Color c = fw::current_palette().series[compare.compare_colour_counter % 8];
  ++compare.compare_colour_counter;
  entries.push_back(ComparedEntry{source, lap, 0.0, CurveColor{c.r, c.g, c.b, c.a}});
}

std::vector<std::pair<std::size_t, Lap>> ticked_laps(const LoadedSession& loaded,
                                                     const Comparison& compare) {
  TickedLaps out;
  const auto& entries = compare.compared_entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // `i` is the position in the entry list, not in the result: a lap, a whole file and a lap give
    // positions 0 and 2. Callers index `compared_entries` with it.
    if (const Lap* lap = entry_lap(loaded, compare, entries[i])) out.emplace_back(i, *lap);
  }
  return out;
}

std::vector<std::pair<std::size_t, Lap>> full_laps_only(
    const std::vector<std::pair<std::size_t, Lap>>& laps, const LoadedSession& loaded,
    const Comparison& compare, double min_lap_s) {
  TickedLaps out;
  const auto& entries = compare.compared_entries;
  for (const auto& [position, lap] : laps) {
    if (position >= entries.size()) continue;
    const std::vector<Lap>* file_laps = source_laps(loaded, compare, entries[position].source);
    if (!file_laps) continue;
    if (lap_counts(lap, file_laps->size(), min_lap_s)) out.emplace_back(position, lap);
  }
  return out;
}

std::optional<std::pair<std::size_t, Lap>> comparison_reference_lap(const LoadedSession& loaded,
                                                                    const Comparison& compare,
                                                                    double min_lap_s) {
  const TickedLaps all = ticked_laps(loaded, compare);
  if (all.empty()) return std::nullopt;
  // A chosen lap is taken even if it would not count as a full one. When it is no longer ticked,
  // the choice falls through to the fastest rule below.
  if (compare.delta_ref_mode == DeltaRefMode::Chosen) {
    if (const auto& choice = compare.delta_ref_choice) {
      for (const auto& item : all) {
        const ComparedEntry& e = compare.compared_entries[item.first];
        if (e.source == choice->source && e.lap == choice->lap) return item;
      }
    }
  }
  // Only laps that count take part in a rule. When none of the ticked laps counts, the first
  // one ticked is measured against: the user's own order, never the shortest partial lap.
  const TickedLaps full = full_laps_only(all, loaded, compare, min_lap_s);
  if (full.empty()) return all.front();
  if (compare.delta_ref_mode == DeltaRefMode::First) return full.front();
  return fastest_of(full);
}

// Computes on the calling thread whatever the amount of data, and leaves a running job and the
// generation number untouched.
void add_comparison_distance_channels(LoadedSession& loaded, Comparison& compare) {
  RebuildInputs in = plain_inputs(loaded, compare);
  if (auto channels = compute_comparison_channels(in)) {
    install_comparison_channels(loaded, compare, std::move(*channels));
  }
}

double longest_compared_lap(const LoadedSession& loaded, const Comparison& compare) {
  double longest = 0.0;
  for (const ComparedEntry& e : compare.compared_entries) {
    const Lap* lap = entry_lap(loaded, compare, e);
    if (lap && lap_duration(*lap) > longest) longest = lap_duration(*lap);  // NaN never wins
  }
  return longest;
}

void loop_cursor_over_compared_laps(LoadedSession& loaded, const Comparison& compare,
                                    bool playing) {
  if (!compare.compare_mode || !playing) return;
  const double longest = longest_compared_lap(loaded, compare);
  double& t = loaded.cursor_time;
  // Written as negations so that a NaN length or cursor also leaves the cursor where it is.
  if (!(longest > 1e-6) || std::isnan(t) || !(t >= longest)) return;
  // Takes off one turn at most. With a longest lap of 90 s, 90.02 becomes 0.02, while 200 would
  // leave 110, still past the end, and goes to 0; so does an infinite time.
  const double wrapped = t - longest;
  t = std::isfinite(t) && wrapped < longest ? wrapped : 0.0;
}

void comparison_refresh(LoadedSession& loaded, Comparison& compare, bool playing,
                        double min_lap_s) {
  const auto install = [&](std::optional<ComparisonChannels> channels) {
    if (!channels) return;
    install_comparison_channels(loaded, compare, std::move(*channels));
  };
  loop_cursor_over_compared_laps(loaded, compare, playing);
  // Polled before the signature test: a finished result still carries the current generation here,
  // and would be refused after the increment below.
  install(poll_comparison_rebuild(compare.rebuild));

  std::string signature = comparison_signature_text(loaded, compare);
  if (signature == compare.comparison_signature) return;
  // Stored before the rebuild is tried, so an attempt that yields nothing is not repeated each
  // frame but waits for the next change.
  compare.comparison_signature = std::move(signature);
  // Whatever was being rebuilt answers an older question.
  compare.rebuild.job.reset();
  // Results are matched against this number, so one computed for an earlier state is dropped when
  // it is polled.
  ++compare.rebuild.generation;

  std::optional<RebuildInputs> inputs;
  if (const auto reference = compare.compare_mode
                                 ? comparison_reference_lap(loaded, compare, min_lap_s)
                                 : std::nullopt) {
    inputs = delta_inputs(loaded, compare, reference->second);
    if (!inputs) return;
  } else {
    // Outside compare mode, or with no ticked lap left, the sessions go back to plain distances,
    // and installing that result removes the delta channels.
    inputs = plain_inputs(loaded, compare);
  }
  inputs->generation = compare.rebuild.generation;
  // A small rebuild comes back at once and is installed in this frame; a larger one returns
  // nothing here and is picked up by the poll of a later frame.
  install(start_comparison_rebuild(compare.rebuild, std::move(*inputs)));
}

}  // namespace vexo
