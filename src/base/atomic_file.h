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

// Who may read a written file: everyone (as the umask allows), or its owner alone. An
// owner-only file has its mode before it takes the target's name, so it is never readable by
// others, not even for a moment.
enum class FileAccess : std::uint8_t { Shared, OwnerOnly };

// On failure the error text is the system's reason alone (callers put it in their own
// message). An empty path is refused.
Result<void> write_file_atomic(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes,
                               FileAccess access = FileAccess::Shared);
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view text,
                               FileAccess access = FileAccess::Shared);

// Reads the whole file; the error text is the system's reason.
Result<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path);
// The same, refusing a file longer than `max_bytes` without reading it all.
Result<std::vector<std::uint8_t>> read_file_bytes_at_most(const std::filesystem::path& path,
                                                          std::size_t max_bytes);

// For tests: the next write_file_atomic of this process writes half of its bytes to the
// temporary and then fails as a full disk would.
void fail_next_atomic_write_for_tests();

// The system's text for an errno value.
std::string system_error_text(int errnum);

}  // namespace vexo
