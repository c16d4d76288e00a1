#pragma once
// The cursor and zoom commands of a time window: the zoom arithmetic shared by the menu
// entries and the keys, the keyboard shortcuts of a hovered plot, and the "Curseur" and
// "Zoom" submenus of its settings popup. Every command only changes the window's fields
// or returns a cursor request; the view applies them.

#include <optional>
#include <string>

#include "plot_model/common/plot_window.h"
#include "plot_model/time/time_axis.h"

namespace vexo {

// What the view hands the commands each frame, in x-axis units.
struct TimeCommandFrame {
  double cursor = 0.0;   // s
  double step_s = 0.01;  // cursor step of the arrow keys
  XRange bounds;         // the plot's current x bounds
  XRange extent;         // the whole x span that may be shown
  std::optional<XMapping> mapping;
};

// The cursor step of the arrow keys in seconds: step_ms / 1000, at least 0.0001.
double cursor_step_seconds(double step_ms);

// [max(c − (c − lo)·f, extent lo), min(c + (hi − c)·f, extent hi)] with c the centre
// clamped into the bounds; an end that is not a number is taken from the extent.
XRange zoomed_range(XRange bounds, XRange extent, double centre, double factor);

// Each records a step (current bounds back, forward history emptied) first.
void zoom_show_all(PlotWindow& window, const TimeCommandFrame& frame);
void zoom_by_factor(PlotWindow& window, const TimeCommandFrame& frame, double factor);
// The newest back (forward) range becomes the pending range, the current bounds going the
// other way; nothing with an empty history.
void undo_zoom(PlotWindow& window, XRange current);
void redo_zoom(PlotWindow& window, XRange current);

inline constexpr double kZoomInFactor = 0.6;
inline constexpr double kZoomOutFactor = 1.6666666666666667;

// The move-to window opened on the cursor, its text the cursor with three decimals.
void open_move_to(PlotWindow& window, double cursor);

// The shortcuts of a hovered time plot, consumed so that no other widget sees them; the
// cursor request, if any. Does nothing while a text field has the keyboard focus.
std::optional<double> time_plot_keys(PlotWindow& window, const TimeCommandFrame& frame);

// Submenu contents.
void time_cursor_menu(PlotWindow& window, double cursor);
void time_zoom_menu(PlotWindow& window, const TimeCommandFrame& frame);
bool cursor_step_row(double& step_ms);

}  // namespace vexo
