/*
 * Runs one frame of the lap strip against the session: keys change the selected lap and the pin
 * first, then the inputs are gathered and drawn, and the clicks collected in LapStripRequests are
 * applied last. Laps and sector ranges are on the session time base while the cursor and the time
 * windows use the views' axis, so keys and clicks both convert through shown_range_of, and a range
 * with no place on that axis moves nothing.
 */
#include "app/laps/lap_strip_step.h"

#include <algorithm>

#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/palette.h"
#include "app/laps/lap_strip.h"
#include "i18n/i18n.h"
#include "session/comparison/comparison.h"
#include "session/laps/time_windows_range.h"
#include "session/layout/central_panes.h"

namespace vexo {

namespace {

// Moves the cursor to a lap's start on the views' axis; a lap outside the joined view
// leaves it where it is.
void cursor_to_lap_start(LoadedSession& loaded, const Comparison& compare, std::size_t lap) {
  const Lap& l = loaded.session_laps[lap];
  if (const auto shown = shown_range_of(loaded, compare, XRange{l.start, l.end})) {
    loaded.cursor_time = shown->lo;
  }
}

LapStripKeys read_lap_strip_keys() {
  fw::Keyboard& keys = fw::context().keyboard;
  LapStripKeys out;
  out.down = keys.consume_key(fw::Key::Down);
  out.up = keys.consume_key(fw::Key::Up);
  out.pin = keys.consume_key(fw::Key::R);
  return out;
}

}  // namespace

void apply_lap_strip_keys(LoadedSession& loaded, const Comparison& compare, LapStripKeys keys) {
  const std::size_t n = loaded.session_laps.size();
  std::size_t& lap = loaded.selected_lap;
  // With no laps n - 1 would wrap around, hence the precondition. With 5 laps and lap 4 current, ↓
  // stays at 4, and ↓ with ↑ in the same frame ends at 3.
  if (keys.down) lap = std::min(n - 1, lap + 1);
  if (keys.up && lap > 0) lap -= 1;
  // An arrow pressed at either end still brings the cursor back to the lap's start.
  if ((keys.down || keys.up) && lap < n) cursor_to_lap_start(loaded, compare, lap);
  if (keys.pin) loaded.reference_lap_pin = std::min(n - 1, lap);
  lap = std::min(lap, n - 1);
}

void apply_lap_strip_requests(LoadedSession& loaded, Comparison& compare, ViewState& view,
                              const LapStripRequests& requests) {
  // The zoom comes first because a Shift+click below may switch compare mode on, and the range has
  // to be converted with the comparison the card was drawn with.
  if (requests.sector_range) {
    if (const auto shown = shown_range_of(loaded, compare, *requests.sector_range)) {
      set_time_windows_range(view, loaded, shown->lo, shown->hi);
    }
  }
  const std::size_t n = loaded.session_laps.size();
  if (requests.clicked_lap && *requests.clicked_lap < n) {
    loaded.selected_lap = *requests.clicked_lap;
    cursor_to_lap_start(loaded, compare, *requests.clicked_lap);
  }
  if (requests.right_clicked_lap && *requests.right_clicked_lap < n) {
    loaded.reference_lap_pin = *requests.right_clicked_lap;
  }
  if (requests.shift_clicked_lap && *requests.shift_clicked_lap < n) {
    compare.compare_mode = true;
    toggle_compared_entry(compare, CompareMain{}, *requests.shift_clicked_lap);
  }
}

bool lap_strip_shown(const LoadedSession& loaded, const ViewState& view) {
  return view.lap_strip_shown && !loaded.session_laps.empty();
}

void lap_strip_contents(LoadedSession& loaded, Comparison& compare, ViewState& view,
                        AnalysisSettings& analysis) {
  if (!lap_strip_shown(loaded, view)) return;
  // Keys before the inputs, so that a lap pinned with R reads as the reference at once.
  if (!fw::text_field_has_focus()) apply_lap_strip_keys(loaded, compare, read_lap_strip_keys());
  // The keys are skipped while a text field has focus, and their clamp with them, so an index left
  // over from a longer list of laps is brought back in range here.
  loaded.selected_lap = std::min(loaded.selected_lap, loaded.session_laps.size() - 1);

  const std::span<const Lap> laps = loaded.session_laps;
  const double min_lap_s = analysis.lap_config.min_lap_s;
  // LapStripInputs keeps spans into bests and order, so both are named locals that live until the
  // drawing is done.
  const SectorBests bests = sector_bests(laps, loaded.sector_times, min_lap_s);
  const std::vector<std::size_t> order =
      lap_display_order(laps, static_cast<LapOrder>(analysis.lap_order));
  LapStripInputs inputs{
      .palette = fw::current_palette(),
      .english = is_english(),
      .order = order,
      .cursor_time = shown_to_session_time(loaded, compare, loaded.cursor_time),
      .laps = laps,
      .sectors = loaded.sector_times,
      .top_speeds = loaded.lap_speeds,
      .current_lap = loaded.selected_lap,
      .compare_mode = compare.compare_mode,
      .compared_entries = compare.compared_entries,
      .reference_lap = strip_reference_lap(laps, loaded.reference_lap_pin, min_lap_s),
      .min_lap_s = min_lap_s,
      .fastest_lap = fastest_counting_lap(laps, laps.size(), min_lap_s),
      .best_sectors = bests.best,
      .any_lap_has_sectors = any_lap_has_sectors(loaded.sector_times),
      .sector_mode = static_cast<SectorMode>(analysis.sector_display),
      .lap_order = static_cast<LapOrder>(analysis.lap_order),
      .theoretical_best = bests.theoretical_best,
  };
  LapStripRequests requests;
  lap_bar_contents(inputs, requests);
  // lap_display_order has already run with the former choice, so it reads a new one in the next
  // frame.
  analysis.sector_display = static_cast<std::uint8_t>(inputs.sector_mode);
  analysis.lap_order = static_cast<std::uint8_t>(inputs.lap_order);
  apply_lap_strip_requests(loaded, compare, view, requests);
}

}  // namespace vexo
