#pragma once
// The keys of the windows' shortcuts that the framework's table does not name, by their GLFW
// codes, and the modifiers that keep a key from being a plain one.

#include <cstdint>

#include "VexoFramework/keyboard.h"

namespace vexo {

inline constexpr fw::Key kKeyD = static_cast<fw::Key>('D');
inline constexpr fw::Key kKeyH = static_cast<fw::Key>('H');
inline constexpr fw::Key kKeyM = static_cast<fw::Key>('M');
inline constexpr fw::Key kKeyY = static_cast<fw::Key>('Y');
inline constexpr fw::Key kKeyZ = static_cast<fw::Key>('Z');
inline constexpr fw::Key kKeyInsert = static_cast<fw::Key>(260);

// A plain key: Shift may be held, Ctrl (and the other command modifiers) not.
inline constexpr std::uint8_t kNotPlain = fw::kCtrl | fw::kAlt | fw::kSuper;

}  // namespace vexo
