#pragma once
// The controls beside one ticked selection of the comparison panel: colour swatch, time
// offset, mouse offset, automatic alignment (or the alignment reference's mark) and "Δréf".

#include <optional>
#include <span>

#include "app/comparison/comparison_actions.h"
#include "session/comparison/comparison_state.h"

namespace vexo {

// The width entry `p`'s controls take on a line.
float selection_time_offset_row_width(std::size_t p, const ComparedEntry& entry);

// Draws entry `p`'s controls on the current line. `drag_at_start` and `choice_at_start` are
// the frame-start copies, so every row shows the state the frame began with.
void selection_time_offset_row(std::size_t p, std::span<const ComparedEntry> entries,
                               std::optional<std::size_t> drag_at_start,
                               const std::optional<DeltaRefChoice>& choice_at_start,
                               ComparisonActions& actions);

}  // namespace vexo
