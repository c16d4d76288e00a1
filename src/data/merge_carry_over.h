#pragma once
// What a session keeps of its own when other sources are merged onto it: the merge makes
// plain copies of its channels under its prefix, so its formulas and its lap settings, which
// name channels and times of the session, are carried across here.

#include "data/dataset.h"
#include "data/lap_config.h"
#include "data/merge_sources.h"

namespace vexo {

// Appends the formula channels of `session` to `merged` under their own names, without values
// (the recomputation gives them), with their calibration and filter. Their formulas read the
// session's channels by the name they had: the formula lookup finds the first source's channel
// under its prefix. A formula channel whose name a merged channel already has is not carried.
void carry_formula_channels(const Dataset& session, Dataset& merged);

// The lap settings of `session` on the merged timeline, where the merge placed it: manual cuts
// moved by its offset, a trigger on one of its recorded channels renamed to that channel's
// merged name (a trigger names its channel exactly); the gate (map positions), the minimum lap
// and the standing-start thresholds as they were.
LapConfig lap_config_after_merge(const LapConfig& config, const Dataset& session,
                                 const MergePlacement& placed);

}  // namespace vexo
