#pragma once
// What the channel-alias and channel-glossary windows keep between frames.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plot_model/common/plot_curve.h"

namespace vexo {

// A curve that an alias edit left without its channel, set aside while the alias window is
// open: typing a target letter by letter removes the alias channel for a keystroke, and the
// curve comes back, settings and colour included, once the name exists again.
struct HeldCurve {
  std::size_t tab = 0;  // the tab whose windows held it (the live windows are the active tab's)
  std::uint64_t window_id = 0;
  bool x_curve = false;      // one of the window's X curves
  std::size_t position = 0;  // its place in that list when it was set aside
  std::string channel;       // the name it showed
  PlotCurve curve;
};

// The session the held curves were taken from, told by its source and its time base's
// storage: another file, or the same file read again, gives another mark.
struct HeldSessionMark {
  std::string source;
  const double* time_base = nullptr;
  std::size_t samples = 0;
  bool operator==(const HeldSessionMark&) const = default;
};

struct AliasGlossaryState {
  std::string glossary_search;  // kept while the program runs, not saved
  // Dropped when the alias window closes or the session changes.
  std::vector<HeldCurve> held_curves;
  HeldSessionMark held_session;
};

}  // namespace vexo
