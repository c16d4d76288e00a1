#pragma once
// One compared selection as the plot windows receive it: a lap (or a whole file) of some
// data set, aligned at its own start, shifted by its own offset, drawn in its own colour.
// The application builds the list every frame in comparison mode; it is empty otherwise.

#include <cstdint>
#include <string>

#include "data/dataset.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

struct ComparedTrace {
  std::string label;                 // file display name, " · " and the lap label for a lap
  const Dataset* dataset = nullptr;  // lent for the frame; a null one contributes nothing
  double start = 0.0;                // s, on that data set's time base
  double end = 0.0;
  double time_offset = 0.0;  // s, added to the start-aligned time
  CurveColor colour;
  bool highlighted = false;  // the comparison's offset-drag entry
  bool chosen_reference = false;  // designated as the deltas' reference ("Δréf")
  bool operator==(const ComparedTrace&) const = default;
};

// The name the application uses for the entries it hands to the windows.
using ComparedEntryLabel = ComparedTrace;

}  // namespace vexo
