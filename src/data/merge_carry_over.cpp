/*
 * Carries the formula channels and lap settings of a session over to its merged dataset. Both
 * functions run after the merge, yet need a session that still has its channels, which
 * merge_sources takes out of its sources.
 */
#include "data/merge_carry_over.h"

#include <fmt/format.h>

namespace vexo {

void carry_formula_channels(const Dataset& session, Dataset& merged) {
  // Counted before anything is appended, so carried channels are not compared with one another.
  const std::size_t merged_channels = merged.channels.size();
  for (const Channel& ch : session.channels) {
    if (!ch.formula) continue;
    bool taken = false;
    for (std::size_t i = 0; i < merged_channels && !taken; ++i)
      taken = merged.channels[i].name == ch.name;
    if (taken) continue;
    Channel carried;
    carried.name = ch.name;
    carried.cal = ch.cal;
    carried.filter = ch.filter;
    carried.formula = ch.formula;
    carried.is_virtual = ch.is_virtual;
    merged.channels.push_back(std::move(carried));
  }
}

LapConfig lap_config_after_merge(const LapConfig& config, const Dataset& session,
                                 const MergePlacement& placed) {
  LapConfig out = config;
  // A cut at 12.0 with an offset of 3.5 lands at 15.5.
  for (double& t : out.manual) t += placed.offset_s;
  if (out.trigger) {
    // A formula channel keeps its name across the merge; a recorded one takes the prefix.
    if (const auto index = find_channel_exact(session, out.trigger->channel);
        index && !session.channels[*index].formula) {
      out.trigger->channel = fmt::format("{}:{}", placed.prefix, out.trigger->channel);
    }
  }
  return out;
}

}  // namespace vexo
