#pragma once
// Writing a session as a V3D file: each channel's values in the narrowest exact encoding,
// each time base as runs of equal steps when that is clearly shorter, every array deflated
// on all processor cores, and the file replaced only once it is whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "data/alias_config.h"
#include "data/dataset.h"
#include "data/lap_config.h"

namespace vexo {

// Stores the session with the lap settings and aliases in force. The dataset is only read.
// The file is written beside its target and renamed over it, so a failure leaves any earlier
// file at the path as it was.
Result<void> write_v3d_file(const std::filesystem::path& path, const Dataset& ds,
                            const LapConfig& laps, std::span<const AliasConfig> aliases);

// The whole file in memory. Blobs are compressed on the worker pool, on at most `threads`
// threads (0: one per processor core), handed out one by one so that a run of large blobs
// does not leave the other threads idle; each lands in its own slot, so the bytes do not
// depend on the timing.
Result<std::vector<std::uint8_t>> encode_v3d_bytes(const Dataset& ds, const LapConfig& laps,
                                                   std::span<const AliasConfig> aliases,
                                                   std::size_t threads = 0);

// The version text written into the header: the build number, at least four digits.
std::string v3d_app_version();

}  // namespace vexo
