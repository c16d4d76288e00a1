#pragma once
// Full Unicode upper-casing for the capitals of chips and category headers.

#include <string>
#include <string_view>

namespace vexo::fw {

std::string to_upper(std::string_view text);

}  // namespace vexo::fw
