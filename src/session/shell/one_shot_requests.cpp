/*
 * Counts the pending one-shot requests through one table and compares two counts to find those
 * that nothing took. The caller keeps the counts from the start of a frame and hands them back at
 * its end with the state as it then is. Both counts use the table's order, so an index means the
 * same request in each and also finds its name.
 */
#include "session/shell/one_shot_requests.h"

#include <cassert>
#include <cstdio>

namespace vexo {

namespace {

// `field` is a pointer to an optional member of `PlotWindow`, which lets one loop serve several
// kinds of request.
template <typename Field>
unsigned windows_with(const AppState& s, Field field) {
  unsigned n = 0;
  for (const PlotWindow& w : s.view.windows) n += (w.*field).has_value() ? 1u : 0u;
  return n;
}

struct OneShotRequest {
  std::string_view name;
  unsigned (*pending)(const AppState&);
};

// Every one-shot request, with where it lives. Open flags of windows and dialogs are not
// requests: they stay set while their window is shown.
constexpr OneShotRequest kRequests[] = {
    {"rename_focus", [](const AppState& s) -> unsigned { return s.view.rename_focus; }},
    {"arrange_grid_request",
     [](const AppState& s) -> unsigned { return s.view.central.arrange_grid_request; }},
    {"user_guide_requested",
     [](const AppState& s) -> unsigned { return s.dialogs.user_guide_requested; }},
    {"pending_lap_cut",
     [](const AppState& s) { return windows_with(s, &PlotWindow::pending_lap_cut); }},
    {"pending_calibration",
     [](const AppState& s) { return windows_with(s, &PlotWindow::pending_calibration); }},
    {"channel_changes",
     [](const AppState& s) {
       // This one counts queued changes, so it can exceed one; a step that takes only some of them
       // still lowers it.
       return static_cast<unsigned>(s.loaded.channel_changes.requests.size());
     }},
    {"drag_shift", [](const AppState& s) { return windows_with(s, &PlotWindow::drag_shift); }},
    {"zoom_all_request",
     [](const AppState& s) { return windows_with(s, &PlotWindow::zoom_all_request); }},
    {"pending_time_range",
     [](const AppState& s) { return windows_with(s, &PlotWindow::pending_time_range); }},
    {"drop_refusal", [](const AppState& s) { return windows_with(s, &PlotWindow::drop_refusal); }},
    {"gate_request",
     [](const AppState& s) -> unsigned {
       // The map's state may be absent, which counts as nothing pending.
       return s.view.map_state && s.view.map_state->placed_gate.has_value();
     }},
    {"fusion_run_requested",
     [](const AppState& s) -> unsigned { return s.analysis.fusion_dock.run_requested; }},
    {"split_request",
     [](const AppState& s) -> unsigned {
       return s.view.map_state && s.view.map_state->placed_split.has_value();
     }},
};
// A row added to the table without raising the constant, or the reverse, fails to compile.
static_assert(std::size(kRequests) == kOneShotRequestCount);

}  // namespace

PendingRequests pending_requests(const AppState& state) {
  PendingRequests out{};
  for (std::size_t i = 0; i < kOneShotRequestCount; ++i) out[i] = kRequests[i].pending(state);
  return out;
}

std::vector<std::string_view> unconsumed_requests(const PendingRequests& at_start,
                                                  const AppState& now) {
  std::vector<std::string_view> out;
  const PendingRequests at_end = pending_requests(now);
  for (std::size_t i = 0; i < kOneShotRequestCount; ++i) {
    // A request set during the frame has a start count of 0 and is not reported. Going from 2 to 1
    // counts as taken; staying at 2 is reported, even if one was taken and another set meanwhile.
    if (at_start[i] > 0 && at_end[i] >= at_start[i]) out.push_back(kRequests[i].name);
  }
  return out;
}

void check_requests_consumed(const PendingRequests& at_start, const AppState& now) {
  const std::vector<std::string_view> left = unconsumed_requests(at_start, now);
  for (std::string_view name : left) {
    // A `string_view` need not end in a null character, hence the explicit length.
    std::fprintf(stderr, "one-shot request taken by no step this frame: %.*s\n",
                 static_cast<int>(name.size()), name.data());
  }
  // The names are printed before the assertion, since a failing one ends the program.
  assert(left.empty() && "a one-shot request was taken by no step");
}

}  // namespace vexo
