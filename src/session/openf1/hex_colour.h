#pragma once
// Colours written as six hexadecimal digits, as the OpenF1 service gives team colours.

#include <string_view>

#include "VexoFramework/color.h"

namespace vexo {

// "3671C6", "#3671c6" or with white space around: opaque red 36, green 71, blue C6. Any
// other text gives the opaque grey A0A0A0.
fw::Color parse_hex_colour(std::string_view text);

}  // namespace vexo
