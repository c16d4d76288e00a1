#pragma once
// The window where the user types the MapTiler Cloud key: a short note on what the key gives,
// where the service shows it, and the masked field that edits the key in place.

#include <string>

namespace vexo {

// The window's contents. Every edit takes effect at once; nothing is checked here, the
// services that send the key report a refusal.
void maptiler_key_body(std::string& maptiler_key);

}  // namespace vexo
