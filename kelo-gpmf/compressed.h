#pragma once
// Decoder of compressed GPMF payloads (records of type '#'): per channel the first value raw,
// then a quantisation factor and a variable-length code of the successive differences.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelo::gpmf {

struct DecompressedPayload {
  std::vector<std::uint8_t> bytes;  // struct size × repeat bytes
  std::uint16_t repeat = 0;
  std::uint8_t type_char = 0;
  std::uint8_t struct_size = 0;
};

enum class CodeKind : std::uint8_t { Difference = 0, End = 1, Escape = 2, Invalid = 3 };

struct CodeEntry {
  std::int16_t difference = 0;
  CodeKind kind = CodeKind::Invalid;
  std::uint8_t length = 0;
  std::uint8_t advance = 0;
  std::uint8_t run = 0;
  bool operator==(const CodeEntry&) const = default;
};

using CodeTable = std::array<CodeEntry, 65536>;

CodeEntry gpmf_code_entry(std::uint16_t window);
// Built once per process on first use, then only read.
const CodeTable& build_gpmf_code_table();

std::optional<DecompressedPayload> decompress_gpmf_payload(std::span<const std::uint8_t> payload);

}  // namespace kelo::gpmf
