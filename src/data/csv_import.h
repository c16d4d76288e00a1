#pragma once
// Import of session CSV files (the Vexo3D logger box's export and any file of that shape):
// a header row naming the time column and the channels, then one row per sample with the
// time stamp first. Builds one shared time base for every channel.

#include <cstddef>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/dataset.h"

namespace vexo {

// Reads and imports the file; the dataset's `source` is the display text of the path. The
// error text is in the current language.
// A stop requested through `stop` ends the parse early with `read_cancelled()`.
Result<Dataset> import_csv(const std::filesystem::path& path, std::stop_token stop = {});

// The same import over bytes already in memory; `source` becomes the dataset's `source`.
Result<Dataset> import_csv_bytes(std::string_view bytes, std::string source);

// The same with the rows parsed in parallel blocks of about `block_bytes` (0: in file order
// only); the result does not depend on it. The two above use blocks of a megabyte.
Result<Dataset> import_csv_bytes(std::string_view bytes, std::string source,
                                 std::size_t block_bytes, std::stop_token stop = {});

}  // namespace vexo
