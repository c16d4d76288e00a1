/*
 * Copies the text from the first to the last non-blank character, keeping any blanks inside.
 */
#include "map_model/map_key.h"

namespace vexo {

std::string usable_map_key(std::string_view typed) {
  constexpr std::string_view kBlank = " \t\r\n\f\v";
  const std::size_t first = typed.find_first_not_of(kBlank);
  // Empty input also ends here; substr would throw on npos.
  if (first == std::string_view::npos) return {};
  const std::size_t last = typed.find_last_not_of(kBlank);
  return std::string(typed.substr(first, last - first + 1));
}

}  // namespace vexo
