#pragma once
// Reading a V3D session file back into a Dataset, with the lap settings and the channel
// aliases saved beside it. A reading either succeeds whole or returns one error text in the
// current language; it never hands back part of a session.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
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

// Reads the file blob by blob as they are decoded, so that no second copy of it is held
// beside the session; the session's source is the path as shown to the user (the source
// stored in the file is not used, so a copied file shows where it is now). `threads` as for
// parse_v3d_bytes. A stop requested through `stop` ends the read between blobs with
// `read_cancelled()`.
Result<V3dSession> read_v3d_file(const std::filesystem::path& path, std::size_t threads = 0,
                                 std::stop_token stop = {});

// The reader's core over bytes in memory. Blobs are inflated and decoded on up to `threads`
// threads of the worker pool (0: one per processor core), each straight into its channel's
// arrays, whose pages were asked to be large before they were written. Memory is bounded by
// what the channels hold: a blob longer than its channel needs is checked, not kept.
Result<V3dSession> parse_v3d_bytes(std::span<const std::uint8_t> bytes, std::string source,
                                   std::size_t threads = 0);

}  // namespace vexo
