#pragma once
// Input widgets: the search-style text field, the toggle pill and the labelled number input.

#include <string>
#include <string_view>

#include "VexoFramework/response.h"

namespace vexo::fw {

// Edits the caller's text; `changed` tells the text changed (typed or cleared).
Response text_field(std::string& text, std::string_view placeholder);

// Flips `value` when clicked.
Response toggle_switch(bool& value, std::string_view label);

// The value is replaced only when the edit is committed (Enter or focus lost) and reads as
// a different number; returns whether it changed. `id_source` keeps inputs with the same
// label apart.
bool num_input(std::string_view id_source, std::string_view label, double& value);
bool num_input(std::string_view id_source, int salt, std::string_view label, double& value);

}  // namespace vexo::fw
