#pragma once
// The distance and delta channels of the comparison, rebuilt from copies of the few channels
// they read: inline when the sessions are small, else on a worker, the result installed by
// the frame that receives it. A newer generation makes an older result stale.

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "base/background_job.h"
#include "base/reused_buffer.h"
#include "data/dataset.h"
#include "data/lap.h"

namespace vexo {

struct Comparison;
struct FormulaRecompute;
struct LapConfig;
struct LoadedSession;
struct StatusLine;
struct ViewState;

// Below this many samples in all the copied channels together the rebuild runs in the frame.
inline constexpr std::size_t kInlineRebuildSamples = 200000;

// One session as the rebuild sees it.
struct RebuildSession {
  std::optional<std::size_t> file;      // none: the main session
  std::shared_ptr<const Dataset> data;  // only the speed channel and the position pair
  std::vector<Lap> laps;                // all its laps, for the per-lap distance
  std::vector<Lap> ticked;              // its ticked laps, in entry order
  bool write = true;                    // false: read only as the reference's file
};

struct RebuildInputs {
  std::uint64_t generation = 0;
  bool with_deltas = false;  // false: cumulative distances, and the delta channels go
  std::vector<RebuildSession> sessions;
  std::size_t reference_session = 0;  // into `sessions`, with deltas only
  Lap reference_lap;
};

// One rebuilt channel: its time base and values.
struct RebuiltChannel {
  std::vector<double> times;
  std::vector<double> values;
};

// What one session (the main one, or a compared file) gets from a rebuild.
struct SessionDeltaChannels {
  std::optional<std::size_t> file;  // none: the main session
  std::optional<RebuiltChannel> distance;
  std::optional<RebuiltChannel> delta_t;
  std::optional<RebuiltChannel> delta_gps;
};

struct ComparisonChannels {
  std::uint64_t generation = 0;
  bool with_deltas = false;
  std::vector<SessionDeltaChannels> sessions;
};

// The rebuild in flight, if any, and the copies of the last rebuild's inputs by session.
// The copies are refilled in place the next time: their memory is already mapped, so a
// frame copies large sessions at the speed of memory rather than of fresh pages.
struct ComparisonRebuild {
  std::uint64_t generation = 0;
  std::optional<BackgroundJob<ComparisonChannels>> job;
  std::vector<std::pair<std::optional<std::size_t>, ReusedBuffer<Dataset>>> copies;
};

// Every field of `from` into `to`, whose value and time lists keep their capacity.
void refill_channel(const Channel& from, Channel& to);

// The channels a rebuild reads from `ds`: the speed channel the distance is integrated from
// and the best position pair, with the time base when one of them uses it; written into
// `out`, whose vectors keep their capacity.
void rebuild_copy(const Dataset& ds, Dataset& out);

// `rebuild_copy` into the session's copy of `pool` (made when it has none, or when a worker
// still reads it).
std::shared_ptr<const Dataset> pooled_rebuild_copy(ComparisonRebuild& pool,
                                                   std::optional<std::size_t> file,
                                                   const Dataset& ds);

// The channel "distance" of comparison mode: metres since the start of the lap each sample
// lies in (the later lap on a shared boundary), NaN outside every lap.
RebuiltChannel per_lap_relative_series(const std::vector<double>& times,
                                       const std::vector<double>& distances,
                                       const std::vector<Lap>& laps);

// Samples in all the copied channels.
std::size_t rebuild_sample_count(const RebuildInputs& inputs);

// The whole computation; none when `stop` was requested on the way.
std::optional<ComparisonChannels> compute_comparison_channels(const RebuildInputs& inputs,
                                                              std::stop_token stop = {});

// Writes the channels into the compared files that still exist and asks the channel step to
// store the session's (as automatic channels, which the saved mark takes in); without
// deltas, removes the computed delta channels everywhere, the session's with the curves that
// showed or waited for them. Curves follow their channels by name; those whose channel went
// are removed.
void install_comparison_channels(LoadedSession& loaded, Comparison& compare,
                                 ComparisonChannels channels);

// Runs the rebuild in the frame when small, else starts it on a worker (dropping any older
// one). The channels computed in the frame come back, for the caller to install.
std::optional<ComparisonChannels> start_comparison_rebuild(ComparisonRebuild& rebuild,
                                                           RebuildInputs inputs);

// A finished worker's result when it is of the current generation, for the caller to
// install; none while it runs, and none for a stale or failed one.
std::optional<ComparisonChannels> poll_comparison_rebuild(ComparisonRebuild& rebuild);

}  // namespace vexo
