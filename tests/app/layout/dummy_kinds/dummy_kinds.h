#pragma once
// Two kinds added from outside the program, each in a file of its own the way a feature fills
// its entry: a note that is a tile or a floating window, and a side panel. Each keeps its
// open panes in the live tab's kind panes.

#include <cstdint>

#include "session/view/window_kind.h"

namespace vexo::testing {

inline constexpr std::uint8_t kDummyNote = 200;
inline constexpr std::uint8_t kDummyPanel = 201;
// A note whose body asks to move the cursor there.
inline constexpr double kDummyNoteCursor = 2.5;

WindowKind dummy_note_kind();
WindowKind dummy_panel_kind();

// How often each kind's body was drawn, by pane id.
int dummy_draws(std::uint8_t kind, std::uint64_t id);
void forget_dummy_draws();

}  // namespace vexo::testing
