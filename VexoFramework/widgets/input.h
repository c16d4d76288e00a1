#pragma once
// Input widgets: the search-style text field, the toggle pill and the labelled number input.

#include <string>
#include <string_view>

#include "VexoFramework/response.h"

namespace vexo::fw {

// A label "Shown text##id": the text drawn, and the text the widget's id is made from, so a
// translated label keeps its widget's state across a language switch. Without "##" both are
// the whole label.
struct LabelParts {
  std::string_view shown;
  std::string_view id;
};
LabelParts split_label(std::string_view label);

// Edits the caller's text; `changed` tells the text changed (typed or cleared). The label is
// the placeholder, with its "##id".
Response text_field(std::string& text, std::string_view label);

// Flips `value` when clicked. The label is drawn on the pill, with its "##id".
Response toggle_switch(bool& value, std::string_view label);

// The value is replaced only when the edit is committed (Enter or focus lost) and reads as
// a different number; returns whether it changed. `id_source` keeps inputs with the same
// label apart.
bool num_input(std::string_view id_source, std::string_view label, double& value);
bool num_input(std::string_view id_source, int salt, std::string_view label, double& value);

}  // namespace vexo::fw
