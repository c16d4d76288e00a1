#include "map_model/vectile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/unicode.h"
#include "map_model/proto_wire.h"

namespace vexo {

namespace {

using proto::Fault;
using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t kVarint = 0;
constexpr std::uint32_t kFixed64 = 1;
constexpr std::uint32_t kLengthDelimited = 2;
constexpr std::uint32_t kFixed32 = 5;

std::string bytes_as_text(Bytes bytes) {
  return unicode::to_utf8_lossy(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::int64_t zigzag(std::uint64_t v) {
  return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

template <class T>
std::string number_text(T value) {
  // Plain to_chars gives the shortest text that reads back to the same value.
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string(buffer.data(), end);
}

// The varints of one packed geometry field, the common case, read straight from its bytes.
// A varint that runs past the end of the field, or grows too long, is a fault of the tile.
class FieldCommands {
 public:
  explicit FieldCommands(Bytes bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  // False at the end of the list or on a fault (then `fault` is set).
  bool next(std::uint64_t& out) {
    if (p_ == end_) return false;
    if (*p_ < 0x80) {
      out = *p_++;
      return true;
    }
    ProtoReader r{Bytes(p_, end_)};
    fault = proto::read_varint(r, out);
    p_ += r.pos;
    return fault == Fault::kNone;
  }

  Fault fault = Fault::kNone;

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// The command list of several geometry fields, read beforehand (rare: a tile normally has
// one per feature).
class ListCommands {
 public:
  explicit ListCommands(std::span<const std::uint64_t> list) : list_(list) {}
  bool next(std::uint64_t& out) {
    if (i_ == list_.size()) return false;
    out = list_[i_++];
    return true;
  }

  Fault fault = Fault::kNone;

 private:
  std::span<const std::uint64_t> list_;
  std::size_t i_ = 0;
};

// Reads what is left only to find a malformed varint in it.
template <class Commands>
Fault drain(Commands& commands) {
  std::uint64_t ignored = 0;
  while (commands.next(ignored)) {
  }
  return commands.fault;
}

// Appends the parts of one command list to the layer's shared buffers. Nothing is reserved
// from a command's count: a tile may claim far more points than it carries, and the
// buffers' own growth keeps to what is present.
template <class Commands>
Fault decode_geometry(Commands commands, std::vector<TilePoint>& points,
                      std::vector<TilePart>& parts) {
  std::int64_t cx = 0;
  std::int64_t cy = 0;
  std::size_t start = points.size();  // the first point of the part in progress
  std::uint64_t command = 0;
  while (commands.next(command)) {
    const std::uint64_t id = command & 7;
    const std::uint64_t count = command >> 3;
    if (id == 7) continue;  // ClosePath: rings are closed by their users
    if (id != 1 && id != 2) {
      // The part in progress stays; what follows is only checked.
      if (const Fault f = drain(commands); f != Fault::kNone) return f;
      break;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
      if (id == 1 && points.size() > start) {
        parts.push_back(TilePart{start, points.size() - start});
        start = points.size();
      }
      std::uint64_t dx = 0;
      std::uint64_t dy = 0;
      if (!commands.next(dx) || !commands.next(dy)) {
        // The part in progress is dropped; the rest is only checked.
        points.resize(start);
        return drain(commands);
      }
      // Wrapping sums, as the encoding's own arithmetic.
      cx = static_cast<std::int64_t>(static_cast<std::uint64_t>(cx) +
                                     static_cast<std::uint64_t>(zigzag(dx)));
      cy = static_cast<std::int64_t>(static_cast<std::uint64_t>(cy) +
                                     static_cast<std::uint64_t>(zigzag(dy)));
      points.push_back(TilePoint{static_cast<float>(cx), static_cast<float>(cy)});
    }
  }
  if (commands.fault != Fault::kNone) return commands.fault;
  if (points.size() > start) parts.push_back(TilePart{start, points.size() - start});
  return Fault::kNone;
}

// Appends the commands of one packed field, read to its end, to a list of several fields'.
Fault append_commands(Bytes field, std::vector<std::uint64_t>& list) {
  FieldCommands commands(field);
  std::uint64_t v = 0;
  while (commands.next(v)) list.push_back(v);
  return commands.fault;
}

class TileDecoder {
 public:
  Fault fault = Fault::kNone;
  std::uint32_t bad_wire_type = 0;

  bool tile(Bytes bytes, std::vector<TileLayer>& layers) {
    ProtoReader r{bytes};
    while (!r.at_end()) {
      std::uint32_t field = 0;
      std::uint32_t wire = 0;
      if (!key(r, field, wire)) return false;
      if (field == 3 && wire == kLengthDelimited) {
        Bytes body;
        if (!ok(proto::read_length_delimited(r, body))) return false;
        TileLayer& l = layers.emplace_back();
        if (!layer(body, l)) return false;
      } else if (!skip(r, wire)) {
        return false;
      }
    }
    return true;
  }

 private:
  bool ok(Fault f) {
    fault = f;
    return f == Fault::kNone;
  }

  bool key(ProtoReader& r, std::uint32_t& field, std::uint32_t& wire) {
    std::uint64_t k = 0;
    if (!ok(proto::read_varint(r, k))) return false;
    wire = static_cast<std::uint32_t>(k & 7);
    field = static_cast<std::uint32_t>(k >> 3);
    return true;
  }

  bool skip(ProtoReader& r, std::uint32_t wire) {
    bad_wire_type = wire;
    return ok(proto::skip_field(r, wire));
  }

  bool layer(Bytes bytes, TileLayer& out) {
    ProtoReader r{bytes};
    while (!r.at_end()) {
      std::uint32_t field = 0;
      std::uint32_t wire = 0;
      if (!key(r, field, wire)) return false;
      if (wire == kLengthDelimited && field >= 1 && field <= 4) {
        Bytes body;
        if (!ok(proto::read_length_delimited(r, body))) return false;
        switch (field) {
          case 1:
            out.name = bytes_as_text(body);
            break;
          case 2:
            if (!feature(body, out)) return false;
            break;
          case 3:
            out.keys.push_back(bytes_as_text(body));
            break;
          default:
            if (!value(body, out.values.emplace_back())) return false;
            break;
        }
      } else if (field == 5 && wire == kVarint) {
        std::uint64_t extent = 0;
        if (!ok(proto::read_varint(r, extent))) return false;
        out.extent = static_cast<std::uint32_t>(extent);
      } else if (!skip(r, wire)) {
        return false;
      }
    }
    return true;
  }

  bool value(Bytes bytes, std::string& out) {
    ProtoReader r{bytes};
    while (!r.at_end()) {
      std::uint32_t field = 0;
      std::uint32_t wire = 0;
      if (!key(r, field, wire)) return false;
      if (field == 1 && wire == kLengthDelimited) {
        Bytes body;
        if (!ok(proto::read_length_delimited(r, body))) return false;
        out = bytes_as_text(body);
      } else if (field == 2 && wire == kFixed32) {
        const std::uint64_t at = r.pos;
        if (!skip(r, wire)) return false;
        std::uint32_t raw = 0;
        std::memcpy(&raw, bytes.data() + at, sizeof raw);
        if constexpr (std::endian::native == std::endian::big) raw = __builtin_bswap32(raw);
        out = number_text(std::bit_cast<float>(raw));
      } else if (field == 3 && wire == kFixed64) {
        const std::uint64_t at = r.pos;
        if (!skip(r, wire)) return false;
        std::uint64_t raw = 0;
        std::memcpy(&raw, bytes.data() + at, sizeof raw);
        if constexpr (std::endian::native == std::endian::big) raw = __builtin_bswap64(raw);
        out = number_text(std::bit_cast<double>(raw));
      } else if (field >= 4 && field <= 7 && wire == kVarint) {
        std::uint64_t v = 0;
        if (!ok(proto::read_varint(r, v))) return false;
        switch (field) {
          case 4:
            out = number_text(static_cast<std::int64_t>(v));
            break;
          case 5:
            out = number_text(v);
            break;
          case 6:
            out = number_text(zigzag(v));
            break;
          default:
            out = v != 0 ? "true" : "false";
            break;
        }
      } else if (!skip(r, wire)) {
        return false;
      }
    }
    return true;
  }

  bool feature(Bytes bytes, TileLayer& layer) {
    TileFeature& out = layer.features.emplace_back();
    out.first_part = layer.parts.size();
    out.first_tag = layer.tags.size();
    const std::size_t first_point = layer.points.size();
    ProtoReader r{bytes};
    // Almost every feature has one geometry field, decoded as soon as it is read. A further
    // one continues the command list: its varints are checked as it comes, and the parts are
    // made again from the whole list once, at the end of the feature (once per field would
    // cost the square of their number, which a tile of many tiny fields could make endless).
    Bytes first_geometry;
    bool seen_geometry = false;
    std::vector<std::uint64_t> list;  // the commands of every geometry field, once there are two
    while (!r.at_end()) {
      std::uint32_t field = 0;
      std::uint32_t wire = 0;
      if (!key(r, field, wire)) return false;
      if ((field == 2 || field == 4) && wire == kLengthDelimited) {
        Bytes body;
        if (!ok(proto::read_length_delimited(r, body))) return false;
        if (field == 2) {
          if (!ok(tags(body, layer.tags))) return false;
        } else if (!seen_geometry) {
          seen_geometry = true;
          first_geometry = body;
          if (!ok(decode_geometry(FieldCommands(body), layer.points, layer.parts))) return false;
        } else {
          if (list.empty() && !ok(append_commands(first_geometry, list))) return false;
          if (!ok(append_commands(body, list))) return false;
        }
      } else if (field == 3 && wire == kVarint) {
        std::uint64_t type = 0;
        if (!ok(proto::read_varint(r, type))) return false;
        out.geom_type = static_cast<std::uint8_t>(type);
      } else if (!skip(r, wire)) {
        return false;
      }
    }
    if (!list.empty()) {
      layer.parts.resize(out.first_part);
      layer.points.resize(first_point);
      if (!ok(decode_geometry(ListCommands(list), layer.points, layer.parts))) return false;
    }
    out.part_count = layer.parts.size() - out.first_part;
    out.tag_count = layer.tags.size() - out.first_tag;
    return true;
  }

  static Fault tags(Bytes bytes, std::vector<TileTag>& out) {
    ProtoReader r{bytes};
    std::uint64_t k = 0;
    std::uint64_t v = 0;
    while (!r.at_end()) {
      if (const Fault f = proto::read_varint(r, k); f != Fault::kNone) return f;
      if (r.at_end()) break;  // an odd last element has no partner
      if (const Fault f = proto::read_varint(r, v); f != Fault::kNone) return f;
      out.push_back(TileTag{static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(v)});
    }
    return Fault::kNone;
  }
};

}  // namespace

Result<VectorTile> decode_vector_tile(std::int64_t x, std::int64_t y,
                                      std::span<const std::uint8_t> bytes) {
  VectorTile tile{.x = x, .y = y, .layers = {}};
  TileDecoder decoder;
  if (!decoder.tile(bytes, tile.layers))
    return Err(proto::fault_text(decoder.fault, decoder.bad_wire_type));
  return tile;
}

}  // namespace vexo
