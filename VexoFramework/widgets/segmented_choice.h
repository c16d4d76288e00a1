#pragma once
// A few exclusive options drawn as adjacent buttons in one thin frame, the current one
// highlighted (the Raw/Compare mode, the lap strip's sector mode and card order).

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace vexo::fw {

struct SegmentOption {
  std::uint8_t value = 0;
  std::string_view text;  // already in the current language
};

// Sets `value` to the clicked option's value; true when it changed. `id` keeps two controls
// of one window apart.
bool segmented_choice(std::string_view id, std::uint8_t& value,
                      std::span<const SegmentOption> options);

// The width the control takes, before it is drawn: where a row must know whether it fits.
float segmented_choice_width(std::span<const SegmentOption> options);

// The same with the id made of the option texts, enough while no two controls of one window
// offer the same texts.
bool segmented_choice(std::uint8_t& value, std::span<const SegmentOption> options);

// The same for a one-byte enumeration, whose values are the options' bytes.
template <class E>
requires(std::is_enum_v<E> &&
         sizeof(E) == 1) bool segmented_choice(std::string_view id, E& value,
                                               std::span<const SegmentOption> options) {
  auto byte = static_cast<std::uint8_t>(value);
  if (!segmented_choice(id, byte, options)) return false;
  value = static_cast<E>(byte);
  return true;
}

}  // namespace vexo::fw
