#pragma once
// The function reference: a searchable list of the formula language (channel names,
// constants, operators, functions and a few recipes) for the virtual channels. Fixed text; it
// reads nothing of the session, so it opens without one.

#include <cstddef>
#include <string_view>
#include <vector>

#include "session/computed_channels/virtual_channel_editor.h"

namespace vexo {

// Draws the window while `editor.reference_open` is set; its close button clears the flag.
// Returns the flag as it stands after the frame.
bool show_function_reference_window(VirtualChannelEditor& editor);

// Draws the sections whose entries match `query` (already trimmed and lower-cased), or
// "Aucun résultat." when none does.
void formula_reference(std::string_view query);

// A section with the entries the query keeps, by their indices in the reference.
struct KeptReferenceSection {
  std::size_t section = 0;
  std::vector<std::size_t> entries;
};

// The sections that keep at least one entry, in order.
std::vector<KeptReferenceSection> kept_reference_sections(std::string_view query);

}  // namespace vexo
