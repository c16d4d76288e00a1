/*
 * Adds to a data set the channels derived from its samples, and can take them out again. Aliases
 * come first, then the distance, then the GPS accelerations, and names already present win over
 * derived ones. The returned record notes what was added, and undoing relies on it.
 */
#include "session/loading/session_preparation.h"

#include <algorithm>
#include <utility>

#include "analysis/distance_series.h"
#include "analysis/gps_accel.h"
#include "base/samples.h"
#include "base/unicode.h"
#include "session/channels/channel_removal.h"
#include "session/loading/loaded_session.h"

namespace vexo {

std::vector<Channel> make_alias_channels(const Dataset& ds,
                                         const std::vector<AliasConfig>& aliases) {
  std::vector<Channel> made;
  const auto already_made = [&](const std::string& name) {
    return std::any_of(made.begin(), made.end(), [&](const Channel& c) { return c.name == name; });
  };
  for (const AliasConfig& alias : aliases) {
    const std::string target(unicode::trim(alias.target));
    if (target.empty()) continue;
    if (find_channel_exact(ds, target)) continue;
    // The data set does not change in this loop, so two aliases with one target are caught only
    // here; the first that found a source wins.
    if (already_made(target)) continue;
    for (const AliasCandidate& candidate : alias.candidates) {
      const auto source = find_channel_exact(ds, candidate.channel);
      if (!source) continue;
      const Channel& from = ds.channels[*source];
      Channel ch;
      ch.name = target;
      ch.values.reserve(from.values.size());
      // With scale 2 and offset 1, a sample of 10 becomes 21.
      for (double v : from.values) ch.values.push_back(v * candidate.scale + candidate.offset);
      ch.time = from.time;
      made.push_back(std::move(ch));
      break;
    }
  }
  return made;
}

SessionPreparation derive_session_channels(Dataset& ds, std::vector<AliasConfig> aliases) {
  SessionPreparation prep;
  // The whole list is made before the first push, so growing the table cannot disturb the channels
  // being read.
  for (Channel& ch : make_alias_channels(ds, aliases)) {
    prep.alias_channels.push_back(ch.name);
    ds.channels.push_back(std::move(ch));
  }
  prep.aliases = std::move(aliases);
  // An alias may have just made "distance"; the flag then stays false and undoing removes it by
  // its alias name.
  if (!find_channel_exact(ds, "distance")) {
    if (auto distance = compute_distance_series(ds)) {
      set_computed_channel(ds, "distance", to_samples(distance->distance),
                           to_samples(distance->time), "m");
      prep.distance = true;
    }
  }
  // One of the three names already present is enough to skip all three.
  if (!find_channel_exact(ds, "gps_a_long") && !find_channel_exact(ds, "gps_a_lat") &&
      !find_channel_exact(ds, "gps_slope")) {
    if (auto accel = compute_gps_accelerations(ds)) {
      store_gps_accel_channels(ds, *accel);
      prep.gps_accel = true;
    }
  }
  return prep;
}

SessionPreparation prepare_session(Dataset& ds, std::vector<AliasConfig> aliases) {
  prefer_large_pages_for_samples(ds);
  return derive_session_channels(ds, std::move(aliases));
}

void undo_session_preparation(Dataset& ds, const SessionPreparation& prep) {
  std::erase_if(ds.channels, [&](const Channel& ch) {
    if (std::find(prep.alias_channels.begin(), prep.alias_channels.end(), ch.name) !=
        prep.alias_channels.end())
      return true;
    // Alias channels went by name alone; computed ones must also be virtual and flagged in the
    // record.
    if (!ch.is_virtual) return false;
    if (prep.distance && ch.name == "distance") return true;
    return prep.gps_accel &&
           (ch.name == "gps_a_long" || ch.name == "gps_a_lat" || ch.name == "gps_slope");
  });
  ++ds.data_version;
}

void apply_channel_aliases(LoadedSession& loaded, const std::vector<AliasConfig>& aliases) {
  if (!loaded.session) return;
  Dataset& ds = *loaded.session;
  // The old alias channels leave first, or their names would count as taken and the new scales
  // would not apply.
  remove_channels_named(ds.channels, loaded.alias_channels);
  loaded.alias_channels.clear();
  for (Channel& ch : make_alias_channels(ds, aliases)) {
    loaded.alias_channels.push_back(ch.name);
    ds.channels.push_back(std::move(ch));
  }
}

}  // namespace vexo
