#pragma once
// Filled circles written into a draw list exactly as ImDrawList::AddCircleFilled writes them
// (the same vertices, indices and draw command), without its per-circle path, reservation and
// scratch: a dense marker series paints tens of thousands of small circles a frame.

#include <imgui.h>

#include <span>
#include <vector>

namespace vexo::fw::plot {

// One filled circle of `radius` and colour `col` about every centre, in order. `offsets` is
// the caller's buffer for the circle's outline about its centre; it only grows.
void fill_circles(ImDrawList* list, std::span<const ImVec2> centres, float radius, ImU32 col,
                  std::vector<ImVec2>& offsets);

}  // namespace vexo::fw::plot
