#pragma once
// Cosworth PDS logger files: a small binary header, a section directory, a names table and a
// master data index of sample blocks, with XML conversion records (pds_expr.h) beside them.
// Every channel comes out on its own time base in engineering units.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/dataset.h"
#include "data/pds_expr.h"

namespace vexo {

struct PdsNameEntry {
  std::string name;
  std::string unit;
  std::optional<PdsSampleType> sample_type;
};

struct PdsBlock {
  std::uint64_t start = 0;     // ticks of 100 ns
  std::uint32_t interval = 0;  // ticks of 100 ns
  std::uint32_t count = 0;
  std::uint32_t offset = 0;
  bool operator==(const PdsBlock&) const = default;
};

// A stop requested through `stop` ends the read early with `read_cancelled()`.
Result<Dataset> read_pds_file(const std::filesystem::path& path, std::stop_token stop = {});
// The same over the file's bytes already in memory; `path_text` becomes the source.
Result<Dataset> read_pds_bytes(std::string_view path_text, std::span<const std::uint8_t> bytes);

// The header's recording date and time as UTC seconds; nullopt when it is not a valid date.
std::optional<double> pds_header_date(std::span<const std::uint8_t> bytes);

// UTF-16LE code units up to the first zero unit, unpaired surrogates as U+FFFD, trimmed.
std::string read_utf16_text(std::span<const std::uint8_t> window);

void retain_blocks_with_interval(std::vector<PdsBlock>& blocks, std::uint32_t interval);

// Where a logger wrote each block's offset one block late, moves those blocks back to where
// their data lie (see pds_reader.cpp). `sizes[i]` is blocks[i]'s byte size.
struct PdsBlockRef {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::size_t channel = 0;   // index in the channel order
  std::size_t position = 0;  // index in that channel's block list
};
// Returns the new offsets for the blocks to correct, as (ref index in `refs`, new offset).
std::vector<std::pair<std::size_t, std::uint32_t>> shifted_block_repairs(std::vector<PdsBlockRef> refs);

}  // namespace vexo
