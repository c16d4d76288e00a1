#pragma once
// Whole-buffer zlib and raw-deflate coding for data whose sizes are known (V3D blobs, ZIP
// entries). The output buffer is the declared size, so a stream that would expand beyond it
// fails cleanly instead of growing without bound.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/large_blocks.h"

namespace vexo {

enum class InflateError {
  BadData,       // not a valid stream, or a checksum mismatch
  SizeMismatch,  // the stream decodes to a length other than the declared one
};

struct InflateResult {
  std::vector<std::uint8_t> bytes;
  std::optional<InflateError> error;
};

// Most a deflate stream of `compressed` bytes can expand to (the format's limit is about
// 1032:1); a declared length beyond it cannot be honest.
std::uint64_t max_inflated_size(std::uint64_t compressed);

// Inflates a zlib stream (RFC 1950) that must decode to exactly `declared_len` bytes.
InflateResult inflate_zlib(std::span<const std::uint8_t> input, std::size_t declared_len);
// Inflates a zlib stream straight into `out`, which it must fill exactly; for callers that
// decode in place and would otherwise copy. Nothing on success.
std::optional<InflateError> inflate_zlib_into(std::span<const std::uint8_t> input,
                                              std::span<std::uint8_t> out);
// Inflates a zlib stream that must decode to exactly `declared_len` bytes into `parts`, one
// after the other; the bytes past them are decoded through a small buffer of its own and
// dropped. A caller keeps only what it needs of a stream that says it is much longer (a blob
// of a gigabyte behind a channel of two values), so memory stays bounded by the parts while
// the whole stream is still checked. The parts may not add up to more than `declared_len`.
std::optional<InflateError> inflate_zlib_parts(std::span<const std::uint8_t> input,
                                               std::span<const std::span<std::uint8_t>> parts,
                                               std::uint64_t declared_len);
// The same for a raw deflate stream (RFC 1951), as ZIP entries hold.
InflateResult inflate_raw(std::span<const std::uint8_t> input, std::size_t declared_len);

// Compresses into a zlib stream at the given level (1..12; 6 is zlib's default).
std::vector<std::uint8_t> deflate_zlib(std::span<const std::uint8_t> input, int level = 6);

// A stream in room of the worst-case size, of which only the first `size` bytes were written.
struct DeflatedBytes {
  Block data;
  std::size_t size = 0;
  std::span<const std::uint8_t> bytes() const { return {data.get(), size}; }
};
// The same stream, written straight into room that is neither cleared nor trimmed: the pages
// past its end are never touched, so a large array costs only the pages its stream fills and
// no copy. Throws std::bad_alloc when memory runs out.
DeflatedBytes deflate_zlib_untrimmed(std::span<const std::uint8_t> input, int level = 6);

}  // namespace vexo
