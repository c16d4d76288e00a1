/*
 * Converts each corrected channel's values and times to samples and stores it in the dataset as a
 * computed channel.
 */
#include "session/rtk/rtk_channel_store.h"

#include "data/dataset.h"

namespace vexo {

void store_rtk_channels(Dataset& ds, const std::vector<rtk::CorrectedChannel>& channels) {
  for (const rtk::CorrectedChannel& c : channels) {
    // Stays empty for a channel without times of its own.
    SharedTime time;
    if (c.time) time = SharedTime(to_samples(*c.time));
    set_computed_channel(ds, c.name, to_samples(c.values), std::move(time), c.unit);
  }
}

}  // namespace vexo
