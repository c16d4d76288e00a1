// The vector tile decoder on arbitrary bytes, and the wire-format reader under it walked field
// by field as a nested message would be. Every tile must decode or fail whole; a decoded tile's
// ranges must lie within its layer's buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "map_model/proto_reader.h"
#include "map_model/vectile.h"

namespace {

void check_ranges(const vexo::TileLayer& layer) {
  for (const vexo::TileFeature& f : layer.features) {
    if (f.first_part + f.part_count > layer.parts.size()) std::abort();
    if (f.first_tag + f.tag_count > layer.tags.size()) std::abort();
    for (const vexo::TilePart& part : layer.parts_of(f)) {
      if (part.size == 0 || part.first + part.size > layer.points.size()) std::abort();
    }
  }
}

// Reads keys and skips their payloads to the end of the bytes or the first fault, descending
// into each length-delimited payload as a message of its own, up to a few levels.
void walk(std::span<const std::uint8_t> bytes, int depth) {
  vexo::ProtoReader r{bytes};
  while (!r.at_end()) {
    const std::uint64_t before = r.pos;
    auto key = vexo::read_varint(r);
    if (!key.ok()) return;
    const auto wire = static_cast<std::uint32_t>(*key & 7);
    if (wire == 2) {
      auto body = vexo::read_length_delimited(r);
      if (!body.ok()) return;
      if (body->data() < bytes.data() || body->data() + body->size() > bytes.data() + bytes.size())
        std::abort();
      if (depth < 4) walk(*body, depth + 1);
    } else if (!vexo::skip_field(r, wire).ok()) {
      return;
    }
    if (r.pos <= before || r.pos > bytes.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto tile = vexo::decode_vector_tile(1, 2, bytes); tile.ok()) {
    for (const vexo::TileLayer& layer : tile->layers) check_ranges(layer);
  }
  walk(bytes, 0);
  return 0;
}
