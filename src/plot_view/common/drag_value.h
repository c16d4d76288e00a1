#pragma once
// The localized drag value of the plot menus: a number field that changes by dragging
// sideways, or by typing after a double click (or Ctrl+click). The number is shown through
// localize_numbers and typed text is read with parse_setting_number, so a decimal comma and
// the minus sign U+2212 work in either language and a typed "inf" or "nan" never becomes the
// value. Dragged and typed values are clamped to the range.

#include <cstdint>
#include <limits>
#include <string_view>

namespace vexo {

struct DragOptions {
  double speed = 1.0;  // change per pixel of drag
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  std::string_view prefix;
  std::string_view suffix;
  int decimals = 3;         // shown decimals
  bool trim_zeros = false;  // at most `decimals`: trailing zeros of the fraction dropped
  float width = 90.0f;      // points
};

// True when the value changed this frame. `id` is hashed in the current id scope.
bool drag_value(std::string_view id, double& value, const DragOptions& options);

// The same, reporting an edit once it is committed: in the frame a drag that moved the value
// stops, or in the frame a typed value lands. The value follows the pointer during the drag,
// so a caller that reruns something costly on each edit reruns it once per drag.
bool committed_drag_value(std::string_view id, double& value, const DragOptions& options);

// A labelled row: the label text, then the drag value on the same line.
bool drag_value_row(std::string_view label, std::string_view id, double& value,
                    const DragOptions& options);

// num_input of the framework, but a non-finite typed number leaves the value as it was.
bool finite_num_input(std::string_view id_source, std::uint64_t salt, std::string_view label,
                      double& value);

}  // namespace vexo
