#pragma once
// The user's MapTiler key, kept out of every layout file: a per-user file readable by its
// owner only, under the user's configuration folder.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vexo {

// The stored key; none when there is none or it cannot be read.
std::optional<std::string> read_stored_map_key();
// Stores the key (an empty key removes the entry).
Result<void> store_map_key(std::string_view key);

}  // namespace vexo
