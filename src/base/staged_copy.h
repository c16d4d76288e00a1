#pragma once
// A long copy spread over frames: a frame copies a bounded number of bytes and the rest waits
// for the next frames, so no frame holds the UI thread for a copy of gigabytes of samples.

#include <cstddef>
#include <span>

#include "base/samples.h"

namespace vexo {

// About a millisecond or two of copying into fresh memory.
inline constexpr std::size_t kFrameCopyBytes = std::size_t{8} << 20;

// What a frame may still copy; every staged copy of the frame takes from the same budget.
struct CopyBudget {
  std::size_t bytes = kFrameCopyBytes;
};

// Appends to `to` the values of `from` past its present length, as many as the budget allows,
// and takes them off the budget. True once `to` holds all of `from` (a `to` longer than
// `from` is cut back to it).
bool copy_within_budget(Samples& to, std::span<const double> from, CopyBudget& budget);

}  // namespace vexo
