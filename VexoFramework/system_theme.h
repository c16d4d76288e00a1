#pragma once
// Whether the desktop prefers a dark look: the XDG desktop portal's colour scheme, else the
// GNOME interface settings, else the user's GTK settings file. No answer means light.

#include <optional>

namespace vexo::fw {

std::optional<bool> query_system_dark();

}  // namespace vexo::fw
