#pragma once
// The one-shot requests of the application state: set by one step and taken by another,
// in the same frame or, when set after the step that takes it has run, in the next one.
// So a request pending at the start of a frame must be taken (its count must go down) by
// the end of it; debug builds stop at the end of `app_update` when one was not.

#include <array>
#include <string_view>
#include <vector>

#include "session/shell/app_state.h"

namespace vexo {

inline constexpr std::size_t kOneShotRequestCount = 13;

// How many of each request are pending; counters count themselves, flags count one, window
// and map outputs one per window.
using PendingRequests = std::array<unsigned, kOneShotRequestCount>;

PendingRequests pending_requests(const AppState& state);

// The names of the requests that were pending at `at_start` and that no step took by now.
std::vector<std::string_view> unconsumed_requests(const PendingRequests& at_start,
                                                  const AppState& now);

// Prints the requests no step took and fails an assertion (debug builds only, where
// `app_update` calls it).
void check_requests_consumed(const PendingRequests& at_start, const AppState& now);

}  // namespace vexo
