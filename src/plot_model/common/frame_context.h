#pragma once
// What every window and view of one frame reads of the session, built once before the
// central area is drawn. The spans and pointers lend the application's state for the frame:
// nothing between the build and the last window's draw may change what they point to.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "data/dataset.h"
#include "data/lap.h"
#include "data/lap_config.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

namespace fw {
struct Palette;
}

struct FrameContext {
  const Dataset* shown = nullptr;  // none without a session
  // The shown axis's laps and their sector durations (the joined laps' while a joined view
  // is shown), the lap-split mode's pending cuts.
  std::span<const Lap> laps;
  std::span<const std::vector<double>> sector_durations;
  std::span<const double> cut_times;
  // The session's lap count, which lap labels read against even on the joined laps.
  std::size_t lap_count = 0;
  double min_lap_s = 5.0;  // shorter laps never count as bests
  std::span<const Seg> split_lines;
  std::optional<GateConfig> gate;
  // The session's selected lap, none while the joined laps are shown (their axis is theirs).
  std::optional<std::pair<double, double>> selected_lap;
  // The X range of the linked time windows; each window reads it through `linked_range`.
  std::optional<XRange> shared_range;
  // The comparison's entries as the views draw them; empty outside compare mode.
  std::vector<ComparedEntryLabel> compared;
  const fw::Palette* palette = nullptr;
  // The datum the values windows show their differences against: the first time window's.
  std::optional<double> datum;
  double cursor_s = 0.0;  // the session's cursor, on the axis the views show
  bool playing = false;   // the attached video plays, moving the cursor
};

// The shared range for a window that follows the linked time windows, else none.
inline std::optional<XRange> linked_range(const PlotWindow& w, const FrameContext& ctx) {
  return w.settings.time.linked ? ctx.shared_range : std::nullopt;
}

// The length of the session's lap list the laps belong to (a joined view holds some of them
// only): what lap labels and the laps that count are read against.
inline std::size_t session_lap_count(const FrameContext& ctx) {
  return ctx.lap_count > ctx.laps.size() ? ctx.lap_count : ctx.laps.size();
}

}  // namespace vexo
