#pragma once
// The user's MapTiler key, kept out of every layout file: a per-user file readable by its
// owner only, under the user's configuration folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vexo {

// The program's folder in the user's configuration folder ($XDG_CONFIG_HOME, else
// ~/.config, + "/vexoviewer"); none when the user has no home folder.
std::optional<std::filesystem::path> map_key_folder();

// The stored key; none when there is none or it cannot be read.
std::optional<std::string> read_stored_map_key();
// Stores the key (an empty key removes the entry).
Result<void> store_map_key(std::string_view key);

// The same in a given folder (the file is "maptiler_key" in it).
std::optional<std::string> read_stored_map_key_in(const std::filesystem::path& folder);
Result<void> store_map_key_in(const std::filesystem::path& folder, std::string_view key);

}  // namespace vexo
