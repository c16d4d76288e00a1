/*
 * Wraps the fault-code readers of the proto namespace as functions returning a Result. Each runs
 * one wire step on the caller's reader and turns a fault into words in the current language only
 * when there is one. The reader's position is the shared state, and it may already have moved when
 * an error comes back, so a failed reader is no place to resume from.
 */
#include "map_model/proto_reader.h"

#include <fmt/format.h>

#include "i18n/i18n.h"
#include "map_model/proto_wire.h"

namespace vexo {

namespace proto {

std::string fault_text(Fault fault, std::uint32_t wire_type) {
  switch (fault) {
    case Fault::kNone:
      break;
    case Fault::kTruncatedVarint:
      return translate("varint tronqué", "truncated varint");
    case Fault::kVarintTooLong:
      return translate("varint trop long", "varint too long");
    case Fault::kInvalidLength:
      return translate("longueur invalide", "invalid length");
    case Fault::kTruncatedField:
      return translate("champ tronqué", "truncated field");
    case Fault::kOverflow:
      return translate("dépassement", "overflow");
    case Fault::kUnknownWireType:
      // The same words in both languages: "wire type" is the protocol's own term.
      return fmt::format("wire type inconnu : {}", wire_type);
  }
  // Reached for kNone, which gives an empty text; the callers below test for it first.
  return {};
}

}  // namespace proto

Result<std::uint64_t> read_varint(ProtoReader& reader) {
  std::uint64_t value = 0;
  if (const proto::Fault f = proto::read_varint(reader, value); f != proto::Fault::kNone) {
    // The 0 is a filler: only kUnknownWireType prints the wire type, and reading a varint cannot
    // return that fault.
    return Err(proto::fault_text(f, 0));
  }
  return value;
}

Result<std::span<const std::uint8_t>> read_length_delimited(ProtoReader& reader) {
  std::span<const std::uint8_t> bytes;
  if (const proto::Fault f = proto::read_length_delimited(reader, bytes);
      f != proto::Fault::kNone) {
    return Err(proto::fault_text(f, 0));
  }
  return bytes;
}

Result<void> skip_field(ProtoReader& reader, std::uint32_t wire_type) {
  if (const proto::Fault f = proto::skip_field(reader, wire_type); f != proto::Fault::kNone) {
    return Err(proto::fault_text(f, wire_type));
  }
  return Ok();
}

}  // namespace vexo
