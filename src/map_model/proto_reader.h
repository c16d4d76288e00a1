#pragma once
// A minimal reader of the protocol buffers wire format, enough for vector tiles: varints,
// length-delimited fields as views into the bytes, and skipping a field by its wire type.
// A nested message is read with a new reader over its own slice, so every limit is
// relative to the enclosing message.

#include <cstdint>
#include <span>

#include "base/result.h"

namespace vexo {

struct ProtoReader {
  std::span<const std::uint8_t> data;
  std::uint64_t pos = 0;  // bytes from the start of `data`

  bool at_end() const { return pos >= data.size(); }
};

// One base-128 varint, at most ten bytes; the tenth contributes only its lowest bit.
Result<std::uint64_t> read_varint(ProtoReader& reader);

// A varint length and that many bytes, returned as a view into the reader's data.
Result<std::span<const std::uint8_t>> read_length_delimited(ProtoReader& reader);

// Moves past the payload of a field whose key has already been read. Groups (wire types 3
// and 4) and the unused types 6 and 7 fail.
Result<void> skip_field(ProtoReader& reader, std::uint32_t wire_type);

}  // namespace vexo
