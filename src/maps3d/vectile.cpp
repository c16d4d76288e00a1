/*
 * Decodes a protobuf vector tile into layers of features, tags, text values and point lists.
 * decode_vector_tile hands the bytes to a TileDecoder, whose methods nest as the messages do:
 * tile, then layer, then feature or value, each with its own reader over a slice of its parent. A
 * feature's geometry is gathered while its fields are read and decoded once at the end through
 * CommandStream. The first wire fault stops the whole decode and becomes the error text.
 */
#include "maps3d/vectile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/unicode.h"
#include "maps3d/proto_wire.h"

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

// Even inputs halve and odd ones turn negative: 4 gives 2, and 3 gives 1 xor all ones, which is
// -2. The mask is built in unsigned arithmetic, where wrapping is defined.
std::int64_t zigzag(std::uint64_t v) {
  return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

template <class T>
std::string number_text(T value) {
  // Plain to_chars gives the shortest text that reads back to the same value.
  std::array<char, 32> buffer{};
  // The error code can be ignored: a shortest-form double needs at most 24 characters and a 64-bit
  // integer 20, so 32 are enough.
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string(buffer.data(), end);
}

// The varints of one or more packed geometry fields, read in order as one list. Their
// bytes were checked when the fields were read, so every read here is of a whole varint.
class CommandStream {
 public:
  explicit CommandStream(std::span<const Bytes> slices) : slices_(slices) { settle(); }

  bool next(std::uint64_t& out) {
    if (slice_ == slices_.size()) return false;
    (void)proto::read_varint(reader_, out);
    // Moving on as soon as a slice ends lets the test at the top of next() detect the end of the
    // whole list.
    if (reader_.at_end()) {
      ++slice_;
      settle();
    }
    return true;
  }

  // An upper bound on the integers left, from the bytes actually present.
  std::uint64_t bytes_left() const {
    std::uint64_t left = slice_ == slices_.size() ? 0 : reader_.data.size() - reader_.pos;
    for (std::size_t i = slice_ + 1; i < slices_.size(); ++i) left += slices_[i].size();
    return left;
  }

 private:
  // Afterwards either slice_ equals slices_.size() or reader_ stands before an unread byte.
  // Without skipping empty slices, next() would read from a reader that has nothing left.
  void settle() {
    while (slice_ < slices_.size() && slices_[slice_].empty()) ++slice_;
    if (slice_ < slices_.size()) reader_ = ProtoReader{slices_[slice_]};
  }

  // A view, so the caller's slices must outlive the stream.
  std::span<const Bytes> slices_;
  std::size_t slice_ = 0;
  ProtoReader reader_;
};

// A command integer holds its id in the low three bits and a repeat count above them. Points are
// offsets from the previous one, and the cursor carries over between parts. For 9, 4, 6, 10, 3, 0:
// 9 is one move, by (2, 3); 10 is one line step, by (-2, 0); the result is one part, (2, 3) to (0,
// 3).
void decode_geometry(std::span<const Bytes> slices, std::vector<std::vector<TilePoint>>& parts) {
  CommandStream commands(slices);
  std::int64_t cx = 0;
  std::int64_t cy = 0;
  std::vector<TilePoint> part;
  std::uint64_t command = 0;
  while (commands.next(command)) {
    const std::uint64_t id = command & 7;
    const std::uint64_t count = command >> 3;
    // No coordinates follow a close, so the next integer is again a command.
    if (id == 7) continue;  // ClosePath: rings are closed by their users
    // How many integers follow an unknown id cannot be told, so reading stops here; the part built
    // so far is still kept.
    if (id != 1 && id != 2) break;
    // A point takes two varints of at least one byte each, so 10 bytes left allow for 5 points at
    // most.
    if (id == 2) {
      // Never from the count alone: a tile may claim far more points than it holds.
      part.reserve(part.size() +
                   static_cast<std::size_t>(std::min(count, commands.bytes_left() / 2)));
    }
    for (std::uint64_t i = 0; i < count; ++i) {
      // Each move starts a new part, repeated ones too: a single move command with count 3 gives
      // three parts of one point.
      if (id == 1 && !part.empty()) parts.push_back(std::exchange(part, {}));
      std::uint64_t dx = 0;
      std::uint64_t dy = 0;
      if (!commands.next(dx) || !commands.next(dy)) return;  // the part in progress is dropped
      // Wrapping sums, as the encoding's own arithmetic.
      cx = static_cast<std::int64_t>(static_cast<std::uint64_t>(cx) +
                                     static_cast<std::uint64_t>(zigzag(dx)));
      cy = static_cast<std::int64_t>(static_cast<std::uint64_t>(cy) +
                                     static_cast<std::uint64_t>(zigzag(dy)));
      // The running sum stays in 64 bits and only the stored copy is rounded to float, so rounding
      // does not build up along a part.
      part.push_back(TilePoint{static_cast<float>(cx), static_cast<float>(cy)});
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
}

// The bool methods return false at the first fault and their callers pass it straight up, so fault
// still names what failed. Fields with an unexpected number or wire type are skipped.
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
        // Added before its body is read, so a failure leaves a partial layer in the list;
        // decode_vector_tile then drops the whole tile.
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

  // Key 26, for example, splits into wire type 2 and field 3, which at the top level is a layer.
  bool key(ProtoReader& r, std::uint32_t& field, std::uint32_t& wire) {
    std::uint64_t k = 0;
    if (!ok(proto::read_varint(r, k))) return false;
    wire = static_cast<std::uint32_t>(k & 7);
    field = static_cast<std::uint32_t>(k >> 3);
    return true;
  }

  bool skip(ProtoReader& r, std::uint32_t wire) {
    // Set before the skip so the error text can name it. Successful skips set it too, so it means
    // something only together with a fault.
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
            if (!feature(body, out.features.emplace_back())) return false;
            break;
          case 3:
            out.keys.push_back(bytes_as_text(body));
            break;
          default:
            // The entry is added even if the message holds no known field, which keeps later
            // values at the positions that tags refer to.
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

  // Whatever its type, a value ends up as text; if several known fields occur, the last one wins.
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
        // The position is noted first because the skip moves past the four bytes; they are copied
        // only once the skip has succeeded.
        const std::uint64_t at = r.pos;
        if (!skip(r, wire)) return false;
        std::uint32_t raw = 0;
        std::memcpy(&raw, bytes.data() + at, sizeof raw);
        // The wire order is little-endian, so big-endian hosts must swap.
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
            // Negative numbers arrive as their 64-bit two's complement pattern, so all ones reads
            // as -1.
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

  bool feature(Bytes bytes, TileFeature& out) {
    ProtoReader r{bytes};
    // Almost every feature has one geometry field; a second one continues the first's
    // command list, so they are decoded together once the feature's fields are read.
    Bytes first_geometry;
    std::vector<Bytes> all_geometry;
    unsigned geometry_fields = 0;
    while (!r.at_end()) {
      std::uint32_t field = 0;
      std::uint32_t wire = 0;
      if (!key(r, field, wire)) return false;
      if ((field == 2 || field == 4) && wire == kLengthDelimited) {
        Bytes body;
        if (!ok(proto::read_length_delimited(r, body))) return false;
        // Checked once here, which is why CommandStream and tags can ignore the results of their
        // own reads.
        if (!ok(proto::check_packed_varints(body))) return false;
        if (field == 2) {
          tags(body, out.tags);
        } else {
          if (geometry_fields == 0) {
            first_geometry = body;
          } else {
            // The second field brings the saved first one along, so features with a single
            // geometry field never allocate this list.
            if (geometry_fields == 1) all_geometry.push_back(first_geometry);
            all_geometry.push_back(body);
          }
          ++geometry_fields;
        }
      } else if (field == 3 && wire == kVarint) {
        std::uint64_t type = 0;
        if (!ok(proto::read_varint(r, type))) return false;
        out.geom_type = static_cast<std::uint8_t>(type);
      } else if (!skip(r, wire)) {
        return false;
      }
    }
    // With no geometry field, parts stays empty and the feature is still valid.
    if (geometry_fields == 1) {
      decode_geometry(std::span<const Bytes>(&first_geometry, 1), out.parts);
    } else if (geometry_fields > 1) {
      decode_geometry(all_geometry, out.parts);
    }
    return true;
  }

  static void tags(Bytes bytes, std::vector<TileTag>& out) {
    ProtoReader r{bytes};
    // Each varint takes at least one byte, so the bytes bound the pairs.
    out.reserve(out.size() + bytes.size() / 2);
    std::uint64_t k = 0;
    std::uint64_t v = 0;
    while (!r.at_end()) {
      (void)proto::read_varint(r, k);
      if (r.at_end()) break;  // an odd last element has no partner
      (void)proto::read_varint(r, v);
      // These are positions in the layer's keys and values, which may come after the feature in
      // the bytes, so they are stored as read.
      out.push_back(TileTag{static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(v)});
    }
  }
};

}  // namespace

// Gives either a complete tile or an error, never a partial tile. Empty input gives a tile without
// layers. x and y are only passed through; points stay in the tile's own units.
Result<VectorTile> decode_vector_tile(std::int64_t x, std::int64_t y,
                                      std::span<const std::uint8_t> bytes) {
  VectorTile tile{.x = x, .y = y, .layers = {}};
  TileDecoder decoder;
  if (!decoder.tile(bytes, tile.layers))
    return Err(proto::fault_text(decoder.fault, decoder.bad_wire_type));
  return tile;
}

}  // namespace vexo
