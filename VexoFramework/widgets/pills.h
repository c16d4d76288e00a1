/*
 * Declares passive marks, drawn at the layout cursor, whose responses report hover but no clicks.
 */
#pragma once
// Pills, chips and the legend dot.

#include <cstdint>
#include <optional>
#include <string_view>

#include "VexoFramework/color.h"
#include "VexoFramework/response.h"

namespace vexo::fw {

enum class Tone : std::uint8_t { Neutral, Accent, Success, Warning, Danger };

// `strong` colours the icon and text, `fill` the background behind them.
struct ToneColors {
  Color strong;
  Color fill;
};
ToneColors tone_colors(Tone tone);

Response tone_pill(Tone tone, std::optional<std::string_view> icon, std::string_view text);
Response bordered_chip(std::string_view text);
Response key_hint_chip(std::string_view key, std::string_view action);
Response color_dot(Color color);

}  // namespace vexo::fw
