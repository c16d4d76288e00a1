#pragma once

#include <cstdint>
#include <optional>

#include "settings/prefs.h"

namespace vexo {

// Appearance and what the preferences file keeps.
struct PreferenceState {
  UserPrefs user;  // what the preferences file keeps, written whole on each change
  std::optional<std::uint8_t> last_palette_index;
};

}  // namespace vexo
