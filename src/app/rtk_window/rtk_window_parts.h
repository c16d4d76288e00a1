#pragma once
// The rows of the GPS alignment window, top to bottom, each drawn by its own file.

#include <optional>
#include <string_view>

#include "VexoFramework/color.h"

namespace vexo {

struct Dataset;
struct RtkWindowContext;
struct RtkWindowState;

// Text in the body font: strong (semibold), or in one colour; wrapped at the window's edge.
void rtk_strong_text(std::string_view text);
void rtk_coloured_text(std::string_view text, fw::Color colour);
void rtk_weak_text(std::string_view text);

// The "Session" grid: start time and offset, the note of where the time came from, the
// median position and the three position channels.
void rtk_session_grid(RtkWindowState& state, const Dataset& ds, const std::optional<double>& lat,
                      const std::optional<double>& lon);

// The search button (with its spinner while the search runs), the table of bases and the
// warnings of the last search.
void rtk_search_rows(RtkWindowState& state, const RtkWindowContext& frame,
                     const std::optional<double>& lat, const std::optional<double>& lon);

}  // namespace vexo
