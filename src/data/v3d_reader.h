#pragma once
// Reading a V3D session file back into a Dataset, with the lap settings and the channel
// aliases saved beside it. A reading either succeeds whole or returns one error text in the
// current language; it never hands back part of a session.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "data/alias_config.h"
#include "data/dataset.h"
#include "data/lap_config.h"

namespace vexo {

struct V3dSession {
  Dataset dataset;
  std::optional<LapConfig> laps;
  std::vector<AliasConfig> aliases;
};

// Reads the whole file, then parses it; the session's source is the path as shown to the
// user (the source stored in the file is not used, so a copied file shows where it is now).
Result<V3dSession> read_v3d_file(const std::filesystem::path& path);

// The reader's core over bytes in memory. Blobs are inflated and decoded on up to `threads`
// threads of the worker pool (0: one per processor core), each into its own channel.
Result<V3dSession> parse_v3d_bytes(std::span<const std::uint8_t> bytes, std::string source,
                                   std::size_t threads = 0);

}  // namespace vexo
