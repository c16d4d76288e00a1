#pragma once
// The largest preferences or layout file the program reads. Real ones hold a few kilobytes
// to a few megabytes; anything far larger is not one of them, and reading it whole at every
// start would only stall the program or exhaust its memory.

#include <cstddef>

namespace vexo {

inline constexpr std::size_t kSettingsFileLimitBytes = std::size_t{64} << 20;

}  // namespace vexo
