#include "fusion_mono/mono_antenna.h"

namespace vexo::fusion {

// Placeholder until the filter lands: no channels.
std::vector<Channel> fuse_mono_antenna(const Dataset&, const FusionConfig&) { return {}; }

}  // namespace vexo::fusion
