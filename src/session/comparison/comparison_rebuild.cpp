/*
 * Computes the distance and delta channels from reduced copies of the sessions and writes the
 * results back. The copies come from a pool and hold only the channels the computation reads, so a
 * job can work on them while the sessions themselves change. A small rebuild is returned directly
 * by `start_comparison_rebuild`; a larger one runs as a job whose result `poll_comparison_rebuild`
 * hands over if its generation is still current. Installing writes to the compared files at once,
 * but only queues requests for the main session.
 */
#include "session/comparison/comparison_rebuild.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "analysis/delta_channels.h"
#include "analysis/distance_series.h"
#include "analysis/resample.h"
#include "analysis/virtual_channels.h"
#include "data/position_source.h"
#include "session/channels/channel_removal.h"
#include "session/channels/channel_requests.h"
#include "session/comparison/comparison.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

namespace {

SeriesView view_of(const DistanceSeries& d) {
  return SeriesView{d.time, d.distance};
}

RebuiltChannel channel_of(DeltaSeries&& d) {
  return RebuiltChannel{std::move(d.times), std::move(d.values)};
}

Dataset* compared_dataset(Comparison& compare, std::size_t file) {
  auto& files = compare.compared_files;
  return file < files.size() ? &files[file].dataset : nullptr;
}

void store(Dataset& ds, const char* name, std::optional<RebuiltChannel>& channel,
           const char* unit) {
  // Without a result, a channel already stored under this name stays as it is.
  if (!channel) return;
  set_computed_channel(ds, name, to_samples(channel->values), to_samples(channel->times), unit);
}

void ask_store(ChannelChanges& changes, const char* name, std::optional<RebuiltChannel>& channel,
               const char* unit) {
  if (!channel) return;
  changes.add(StoreComputedChannel{name, to_samples(channel->values), to_samples(channel->times),
                                   unit, /*automatic=*/true});
}

void remove_delta_channels(Dataset& ds) {
  remove_computed_channel(ds.channels, "delta_t");
  remove_computed_channel(ds.channels, "delta_gps");
}

}  // namespace

void refill_channel(const Channel& from, Channel& to) {
  to.name = from.name;
  // Assigning into the existing vector reuses its memory, so refilling a pooled copy of the same
  // size need not allocate.
  to.values.assign(from.values.begin(), from.values.end());
  to.time = from.time;  // shared storage: nobody edits a compared channel's times
  to.cal = from.cal;
  to.filter = from.filter;
  to.formula = from.formula;
  to.is_virtual = from.is_virtual;
}

void rebuild_copy(const Dataset& ds, Dataset& out) {
  out.source = ds.source;
  std::optional<std::size_t> speed;
  for (const char* name : {"gps_speed_kmh", "speed"}) {
    // The assignment inside the test is intended: the first name found wins, and "speed" is tried
    // only without "gps_speed_kmh".
    if ((speed = find_channel(ds, name))) break;
  }
  std::vector<std::size_t> wanted;
  if (speed) wanted.push_back(*speed);
  if (const auto pair = best_position_channel_indices(ds)) {
    wanted.push_back(pair->first);
    wanted.push_back(pair->second);
  }
  // Resizing rather than clearing keeps the channels already there, and with them their buffers
  // for the refill.
  out.channels.resize(wanted.size());
  bool shared_time = false;
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    const Channel& from = ds.channels[wanted[k]];
    Channel& to = out.channels[k];
    refill_channel(from, to);
    // A channel without times of its own relies on the data set's common ones. Those are copied
    // only if at least one wanted channel needs them.
    shared_time = shared_time || !from.time;
  }
  if (shared_time) {
    out.time.assign(ds.time.begin(), ds.time.end());
  } else {
    // The copy is reused, so times left from an earlier fill have to go.
    out.time.clear();
  }
}

std::shared_ptr<const Dataset> pooled_rebuild_copy(ComparisonRebuild& pool,
                                                   std::optional<std::size_t> file,
                                                   const Dataset& ds) {
  auto found = std::find_if(pool.copies.begin(), pool.copies.end(),
                            [&](const auto& c) { return c.first == file; });
  if (found == pool.copies.end()) {
    pool.copies.emplace_back(file, ReusedBuffer<Dataset>{});
    // Adding an element may move the vector's storage, so the iterator is taken afresh.
    found = pool.copies.end() - 1;
  }
  std::shared_ptr<Dataset> copy = found->second.lend();
  rebuild_copy(ds, *copy);
  return copy;
}

RebuiltChannel per_lap_relative_series(const std::vector<double>& times,
                                       const std::vector<double>& distances,
                                       const std::vector<Lap>& laps) {
  const std::size_t n = std::min(times.size(), distances.size());
  const std::span<const double> t(times.data(), n);
  const std::span<const double> v(distances.data(), n);
  // Samples outside all laps keep this NaN, as do those of a lap whose start has no finite
  // distance.
  RebuiltChannel out{std::vector<double>(t.begin(), t.end()), std::vector<double>(n, std::nan(""))};
  for (const Lap& lap : laps) {
    // The start rarely falls on a sample, so its distance is interpolated. With 100 m at 10 s and
    // 140 m at 12 s, a lap starting at 11 s begins at 120 m, and the sample at 12 s becomes 20 m.
    const double at_start = resample_linear(t, v, std::span<const double>(&lap.start, 1))[0];
    if (!std::isfinite(at_start)) continue;
    // Times ascend: the lap's samples are one run.
    auto i = static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), lap.start) - t.begin());
    // The end is inclusive. A sample exactly where one lap ends and the next starts is written
    // twice, and the later lap in the list wins.
    for (; i < n && t[i] <= lap.end; ++i) {
      if (std::isfinite(v[i])) out.values[i] = v[i] - at_start;
    }
  }
  return out;
}

// Counts the copies' common times and channel values: three channels of 1000 values on a shared
// time of 1000 make 4000. The sum decides between computing at once and starting a job.
std::size_t rebuild_sample_count(const RebuildInputs& inputs) {
  std::size_t n = 0;
  for (const RebuildSession& s : inputs.sessions) {
    n += s.data->time.size();
    for (const Channel& ch : s.data->channels) n += ch.values.size();
  }
  return n;
}

std::optional<ComparisonChannels> compute_comparison_channels(const RebuildInputs& inputs,
                                                              std::stop_token stop) {
  ComparisonChannels out;
  out.generation = inputs.generation;
  out.with_deltas = inputs.with_deltas;
  // Kept parallel to `inputs.sessions`, with an empty slot for a session that gives no distance,
  // so `reference_session` indexes both.
  std::vector<std::optional<DistanceSeries>> distances;
  distances.reserve(inputs.sessions.size());
  for (const RebuildSession& s : inputs.sessions) {
    if (stop.stop_requested()) return std::nullopt;
    distances.push_back(compute_distance_series(*s.data));
  }
  if (!inputs.with_deltas) {
    for (std::size_t k = 0; k < inputs.sessions.size(); ++k) {
      SessionDeltaChannels result{inputs.sessions[k].file, {}, {}, {}};
      if (auto& d = distances[k]) {
        // Plain mode hands out the running distance over the whole session, not one per lap. It
        // can be moved because nothing reads it afterwards.
        result.distance = RebuiltChannel{std::move(d->time), std::move(d->distance)};
      }
      out.sessions.push_back(std::move(result));
    }
    return out;
  }

  // `reference_session` must be a valid index, which `delta_inputs` ensures by adding the
  // reference when it is not listed yet.
  const RebuildSession& ref_session = inputs.sessions[inputs.reference_session];
  const auto& ref_distance = distances[inputs.reference_session];
  const DeltaReference reference = build_delta_reference(
      *ref_session.data, inputs.reference_lap,
      ref_distance ? std::optional<SeriesView>(view_of(*ref_distance)) : std::nullopt);
  for (std::size_t k = 0; k < inputs.sessions.size(); ++k) {
    const RebuildSession& s = inputs.sessions[k];
    if (!s.write) continue;
    if (stop.stop_requested()) return std::nullopt;
    SessionDeltaChannels result{s.file, {}, {}, {}};
    if (const auto& d = distances[k]) {
      result.distance = per_lap_relative_series(d->time, d->distance, s.laps);
      // Works on the running distance `d`, not on the per-lap distance just stored in the result.
      if (auto dt = delta_t_by_distance(s.ticked, view_of(*d), reference)) {
        result.delta_t = channel_of(std::move(*dt));
      }
    }
    // A stop is noticed only between steps; none of the computations receives the token.
    if (stop.stop_requested()) return std::nullopt;
    // Stands outside the distance test, so a session without a distance series can still get a GPS
    // delta.
    if (auto gps = delta_t_by_gps(*s.data, s.ticked, reference)) {
      result.delta_gps = channel_of(std::move(*gps));
    }
    out.sessions.push_back(std::move(result));
  }
  return out;
}

void install_comparison_channels(LoadedSession& loaded, Comparison& compare,
                                 ComparisonChannels channels) {
  // The compared files' tables are no plot's: they are written here. Formulas may read the
  // distance and delta channels, so theirs are computed again at once.
  for (SessionDeltaChannels& s : channels.sessions) {
    if (!s.file) continue;
    Dataset* ds = compared_dataset(compare, *s.file);
    if (!ds) continue;
    store(*ds, "distance", s.distance, "m");
    store(*ds, "delta_t", s.delta_t, "s");
    store(*ds, "delta_gps", s.delta_gps, "s");
  }
  if (!channels.with_deltas) {
    // Covers every compared file, including those that have no entry in this result.
    for (ComparedFile& f : compare.compared_files) remove_delta_channels(f.dataset);
  }
  // A separate pass after the stores and removals, so that formulas read the final set of
  // channels.
  for (const SessionDeltaChannels& s : channels.sessions) {
    if (!s.file) continue;
    if (Dataset* ds = compared_dataset(compare, *s.file)) recompute_virtual_channels(*ds);
  }
  // The session's are asked of the channel step, which brings its curves in step.
  if (!loaded.session) return;
  ChannelChanges& changes = loaded.channel_changes;
  for (SessionDeltaChannels& s : channels.sessions) {
    if (s.file) continue;
    ask_store(changes, "distance", s.distance, "m");
    ask_store(changes, "delta_t", s.delta_t, "s");
    ask_store(changes, "delta_gps", s.delta_gps, "s");
  }
  if (!channels.with_deltas) {
    // Without deltas, the curves that showed them, or waited for them, go too.
    for (const char* name : {"delta_t", "delta_gps"}) {
      changes.add(RemoveComputedChannel{name, /*automatic=*/true, /*drop_waiting_curves=*/true});
    }
  }
}

std::optional<ComparisonChannels> start_comparison_rebuild(ComparisonRebuild& rebuild,
                                                           RebuildInputs inputs) {
  rebuild.job.reset();
  if (rebuild_sample_count(inputs) < kInlineRebuildSamples)
    return compute_comparison_channels(inputs);
  // The inputs move into the job, whose shared pointers keep the copies alive until it is done.
  rebuild.job = start_job<ComparisonChannels>(
      [inputs = std::move(inputs)](std::stop_token stop) -> Result<ComparisonChannels> {
        if (auto channels = compute_comparison_channels(inputs, stop)) return std::move(*channels);
        return Err(std::string("stopped"));
      });
  return std::nullopt;
}

std::optional<ComparisonChannels> poll_comparison_rebuild(ComparisonRebuild& rebuild) {
  if (!rebuild.job) return std::nullopt;
  auto received = rebuild.job->try_receive();
  // Nothing received and not closed means still computing, so the job is kept. Closed without a
  // value means no answer will come, and the job is let go.
  if (!received.value && !received.closed) return std::nullopt;
  rebuild.job.reset();
  if (!received.value || !received.value->ok()) return std::nullopt;
  ComparisonChannels& channels = received.value->value();
  if (channels.generation != rebuild.generation) return std::nullopt;  // a stale answer
  return std::move(channels);
}

}  // namespace vexo
