#pragma once
// Whole-file reads and writes. A write goes to a temporary file in the same folder, is
// flushed to disk and then renamed over the target, so a failed or interrupted write never
// leaves the user's file half-written.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vexo {

// On failure the error text is the system's reason alone (callers put it in their own
// message).
Result<void> write_file_atomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view text);

// Reads the whole file; the error text is the system's reason.
Result<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path);

// The system's text for an errno value.
std::string system_error_text(int errnum);

}  // namespace vexo
