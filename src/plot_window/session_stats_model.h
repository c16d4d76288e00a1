#pragma once
// The session summary's rows, from the laps, their sectors, the keep threshold and the
// session's speed; cached in the window until one of those changes.

#include <optional>
#include <string>
#include <vector>

namespace vexo {

struct SessionStatsCache {};

}  // namespace vexo
