#include "fusion/navigation_filter.h"

namespace vexo::fusion {

// Placeholder until the filter lands: no channels.
std::vector<Channel> fuse_navigation(const Dataset&, const FusionConfig&) { return {}; }

}  // namespace vexo::fusion
