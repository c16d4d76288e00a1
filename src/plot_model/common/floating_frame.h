#pragma once
// How a window that floats over the central area is framed: its default size, its frame and
// what the floating arrangement does with it. The plot windows, the map and every other kind
// with windows of their own give one; the host frames them all from it.

namespace vexo {

struct FloatingFrame {
  // Sizes are the toolkit's pixels unless `in_points`; a zero height fits the contents once.
  float width = 0, height = 0;
  bool in_points = false;
  // The smallest outer size the user may drag it to; none while both are zero.
  float min_width = 0, min_height = 0;
  // A new window opens in the middle of the central area rather than where the toolkit
  // puts it.
  bool centred_first = false;
  bool resizable = true;
  bool collapsible = false;
  // Without a title bar the window has no close button: its body closes it.
  bool title_bar = true;
  bool scrollbar = true;
  // The toolkit keeps its place and size between runs.
  bool saved_settings = true;
  // Kept over the central area when it strays out of it.
  bool kept_inside = true;
  // The kind gives its window's place, size and limits itself each frame, before the window
  // begins; the host then gives none of its own.
  bool places_itself = false;
  // A dialog: Escape closes it, and it lies above the floating windows.
  bool dialog = false;
  // The dialogs are lifted above it; a window that floats above everything stays where the
  // toolkit's order puts it.
  bool under_dialogs = true;
  // What the floating arrangement does with the kind's panes that keep a place of their own:
  // snap their edges to the others' (within 10 points), open new ones a cascade step from the
  // one before, and take a cell of an arrange-in-grid.
  bool snaps = false;
  bool cascades = false;
  bool in_grid = false;
};

// Style a kind pushed for its window's frame only, which the host pops once the window began.
struct PushedStyle {
  int vars = 0;
  int colours = 0;
};

}  // namespace vexo
