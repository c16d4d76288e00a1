#pragma once
// What installing a session derives from its samples, done before the install on the worker
// that read or merged them: the frame that swaps the session in then does no work that grows
// with the samples. The session is the worker's own until it is handed over, so the worker
// edits it in place exactly as the install would.

#include <string>
#include <vector>

#include "data/alias_config.h"
#include "data/dataset.h"

namespace vexo {

struct LoadedSession;

// What was added to a session before its install, so that an install finding other aliases
// than those it was prepared with can take it back and derive again.
struct SessionPreparation {
  std::vector<AliasConfig> aliases;         // the alias channels were made from these
  std::vector<std::string> alias_channels;  // their names, at the end of the table
  bool distance = false;                    // "distance" was computed
  bool gps_accel = false;                   // "gps_a_long", "gps_a_lat", "gps_slope" were
};

// Large pages for the arrays (merging those in use costs about a copy of them), then the
// derived channels below.
SessionPreparation prepare_session(Dataset& ds, std::vector<AliasConfig> aliases);

// In the install's order: the channels `aliases` make, then the distance and the GPS
// accelerations the session lacks.
SessionPreparation derive_session_channels(Dataset& ds, std::vector<AliasConfig> aliases);

// Takes out of `ds` what the preparation added.
void undo_session_preparation(Dataset& ds, const SessionPreparation& prep);

// The channels `aliases` add to `ds`: for each target not in `ds`, the first candidate
// found, scaled and offset, on the candidate's times.
std::vector<Channel> make_alias_channels(const Dataset& ds,
                                         const std::vector<AliasConfig>& aliases);

// The aliases' channels of the loaded session made again from `aliases`, in place of those
// it made before.
void apply_channel_aliases(LoadedSession& loaded, const std::vector<AliasConfig>& aliases);

}  // namespace vexo
