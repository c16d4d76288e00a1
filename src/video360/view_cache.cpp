#include "video360/view_cache.h"

// Stub for the parallel work: replaced by the cache's keys.
namespace vexo {

bool operator==(const ViewKey&, const ViewKey&) { return false; }
void forget_view_key(ViewCache&, const ViewKey&) {}

}  // namespace vexo
