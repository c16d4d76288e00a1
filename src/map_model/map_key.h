#pragma once
// The MapTiler key as its users take it: the text the user typed, without the white space
// around it. A key of white space alone is no key.

#include <string>
#include <string_view>

namespace vexo {

// Empty when there is no key to send.
std::string usable_map_key(std::string_view typed);

}  // namespace vexo
