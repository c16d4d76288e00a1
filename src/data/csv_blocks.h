#pragma once
// Cutting the data rows of a CSV text into blocks that parse on their own, in parallel.
//
// Where no field is quoted, a record is a run of bytes without CR or LF, so a block may end
// after any line-end byte: each block starts at a record (or a blank line) and its records
// can be counted before they are parsed, which gives every block the index of its first row
// in the outputs. A quote in the rows would let a line end sit inside a field, and a byte
// outside UTF-8 is an error only the reader in file order words exactly; either makes the
// plan decline, and the rows are read in file order instead.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vexo {

struct CsvBlock {
  std::size_t begin = 0;      // byte offset in the text
  std::size_t end = 0;        // one past the block's last byte
  std::size_t first_row = 0;  // index of the block's first record among all rows
  std::size_t rows = 0;       // records (non-blank lines) in the block
};

struct CsvBlockPlan {
  std::vector<CsvBlock> blocks;  // in file order, covering [begin, text end)
  std::size_t rows = 0;          // all the records
};

// Offset of the first byte of `text` that starts no well-formed UTF-8 sequence; npos when
// the whole text is UTF-8.
std::size_t first_invalid_utf8(std::string_view text);

// Blocks of about `block_bytes` (at least 1) over text[begin, end of text), where `begin`
// is the end of the header (a line end or the end of the text). Empty when the rows hold a
// quote or a byte that is not UTF-8. Scans the blocks in parallel on the worker pool.
std::optional<CsvBlockPlan> plan_csv_blocks(std::string_view text, std::size_t begin,
                                            std::size_t block_bytes);

}  // namespace vexo
