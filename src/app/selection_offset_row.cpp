/*
 * Accepts the row's arguments, draws nothing and leaves the comparison actions as they were.
 */
#include "app/selection_offset_row.h"

namespace vexo {

void selection_time_offset_row(std::size_t, std::span<const ComparedEntry>,
                               std::optional<std::size_t>, const std::optional<DeltaRefChoice>&,
                               ComparisonActions&) {}

}  // namespace vexo
