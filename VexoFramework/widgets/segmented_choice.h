#pragma once
// A few exclusive options drawn as adjacent buttons in one thin frame, the current one
// highlighted (the Raw/Compare mode, the lap strip's sector mode and card order).

#include <cstdint>
#include <span>
#include <string_view>

namespace vexo::fw {

struct SegmentOption {
  std::uint8_t value = 0;
  std::string_view text;  // already in the current language
};

// Sets `value` to the clicked option's value; true when it changed. The control's id comes
// from the address of `value`, so two controls in one window stay apart.
bool segmented_choice(std::uint8_t& value, std::span<const SegmentOption> options);

}  // namespace vexo::fw
