/*
 * Refuses a time base of fewer than three samples before resolving inputs, then keeps only the
 * run's channels.
 */
#include "fusion_mono/mono_antenna.h"

#include "fusion/fusion_inputs.h"
#include "fusion_mono/mono_core.h"

namespace vexo::fusion {

std::vector<Channel> fuse_mono_antenna(const Dataset& ds, const FusionConfig& config) {
  if (ds.time.size() < 3) return {};
  return run_mono(resolve_fusion_inputs(ds, config), config).channels;
}

}  // namespace vexo::fusion
