/*
 * Queues a zoom on the time windows and either shares the range or moves the cursor.
 */
#include "session/laps/time_windows_range.h"

#include "plot_model/common/view_history.h"

namespace vexo {

namespace {

void queue_time_windows_range(std::vector<PlotWindow>& windows, double start, double end) {
  for (PlotWindow& w : windows) {
    if (w.kind != PlotKind::Time) continue;
    // Recorded from the present view before the new range is queued, so undo returns to what was
    // on screen.
    record_view_step(w.zoom_undo, w.zoom_redo, XRange{w.view_start, w.view_end});
    w.pending_x_range = XRange{start, end};
  }
}

}  // namespace

void show_time_windows_range(ViewState& view, double start, double end) {
  // Written as a negation so that NaN bounds are refused along with empty and reversed ranges.
  if (!(start < end)) return;
  queue_time_windows_range(view.windows, start, end);
  view.shared_x_range = XRange{start, end};
}

void set_time_windows_range(ViewState& view, LoadedSession& loaded, double start, double end) {
  if (start < end) queue_time_windows_range(view.windows, start, end);
  loaded.cursor_time = start;
}

}  // namespace vexo
