/*
 * Expands a compressed GPMF payload into interleaved big-endian samples. A 16-bit window of the
 * bit stream indexes a table that gives, for each possible window, the decoded step: a run of
 * repeated values, a signed difference, an escape or the end mark. The decoder copies the first
 * sample raw, then rebuilds one channel after another, because a channel's data is found only from
 * where the previous end mark stopped. A stream that ends early or overruns its sample count
 * yields nullopt, not a partial result.
 */
#include "kelo-gpmf/compressed.h"

#include <memory>
#include <string_view>

namespace kelo::gpmf {

namespace {

// Difference codes by magnitude 1..38, as bit strings.
constexpr std::string_view kCodes[] = {"10",
                                       "1100",
                                       "11011",
                                       "11101",
                                       "110100",
                                       "110101",
                                       "111110",
                                       "1110000",
                                       "1110011",
                                       "1111000",
                                       "1111001",
                                       "1111011",
                                       "11100100",
                                       "11100101",
                                       "11110100",
                                       "111000101",
                                       "111000110",
                                       "111101010",
                                       "1110001000",
                                       "1110001110",
                                       "1111010110",
                                       "1111111100",
                                       "11100010010",
                                       "11100011111",
                                       "11110101110",
                                       "111000100111",
                                       "111000111101",
                                       "111101011111",
                                       "1110001001101",
                                       "1110001111001",
                                       "1111010111101",
                                       "11100010011000",
                                       "11100011110000",
                                       "11110101111000",
                                       "11110101111001",
                                       "111000100110010",
                                       "111000100110011",
                                       "111000111100011"};

bool bit(std::uint16_t w, int i) {
  return ((w >> (15 - i)) & 1) != 0;
}

// The `then_zero_one` test tells the run prefix 1111111101 from 1111111100, which is the code of
// magnitude 22.
bool starts_with_ones_then(std::uint16_t w, int ones, bool then_zero_one) {
  for (int i = 0; i < ones; ++i) {
    if (!bit(w, i)) return false;
  }
  if (then_zero_one) return !bit(w, ones) && bit(w, ones + 1);
  return true;
}

}  // namespace

// Decodes what the window starts with: an optional run prefix, further zero bits, then a
// difference code and its sign bit. For 0x5000 (0101 and zeros) the leading 0 gives run 1, "10" is
// magnitude 1 and the next 1 makes it negative, so the entry has difference -1, length 4 and run
// 1.
CodeEntry gpmf_code_entry(std::uint16_t w) {
  if (w == 0xE3C4) return {0, CodeKind::Escape, 16, 1, 0};
  if (w == 0xE3C5) return {0, CodeKind::End, 16, 0, 0};
  int run = 0, len = 0;
  if (starts_with_ones_then(w, 8, true)) {  // 1111111101
    run = 128, len = 10;
  } else if (starts_with_ones_then(w, 9, false)) {
    run = 64, len = 9;
  } else if (starts_with_ones_then(w, 7, false) && !bit(w, 7)) {  // 11111110
    run = 32, len = 8;
  } else if (starts_with_ones_then(w, 6, false) && !bit(w, 6)) {  // 1111110
    run = 16, len = 7;
  }
  // No code begins with 0, so zeros here can only lengthen the run. The largest run is 128 + 6 =
  // 134, which fits the 8-bit field.
  while (len < 16 && !bit(w, len) && run < 255) {
    ++run;
    ++len;
  }
  CodeEntry e;
  e.kind = CodeKind::Difference;
  const int left = 16 - len;
  for (int m = 0; m < static_cast<int>(std::size(kCodes)); ++m) {
    const std::string_view code = kCodes[m];
    const int n = static_cast<int>(code.size());
    // The code and its sign must both fit in the window. The longest code needs 15 + 1 bits, so it
    // matches only when no run precedes it.
    if (left < n + 1) continue;
    bool match = true;
    for (int i = 0; i < n && match; ++i) match = bit(w, len + i) == (code[i] == '1');
    if (!match) continue;
    const bool negative = bit(w, len + n);
    e.difference = static_cast<std::int16_t>(negative ? -(m + 1) : (m + 1));
    e.length = static_cast<std::uint8_t>(len + n + 1);
    e.advance = 1;
    e.run = static_cast<std::uint8_t>(run);
    return e;
  }
  if (len == 0) return {0, CodeKind::Invalid, 16, 0, 0};
  // With no code matched after it, the run stands alone with advance 0, and the next lookup starts
  // at the bits that follow it.
  e.length = static_cast<std::uint8_t>(len);
  e.run = static_cast<std::uint8_t>(run);
  return e;
}

const CodeTable& build_gpmf_code_table() {
  static const std::unique_ptr<CodeTable> table = [] {
    auto t = std::make_unique<CodeTable>();
    // A 16-bit counter would wrap to 0 and never reach 65536.
    for (std::uint32_t w = 0; w < 65536; ++w)
      (*t)[w] = gpmf_code_entry(static_cast<std::uint16_t>(w));
    return t;
  }();
  return *table;
}

namespace {

class BitReader {
 public:
  BitReader(std::span<const std::uint8_t> data, std::uint64_t bit_pos)
      : data_(data), pos_(bit_pos) {}
  // The next `n` (≤ 16) bits, most significant first; bits past the end read as 0.
  std::uint32_t peek(int n) const {
    std::uint32_t v = 0;
    std::uint64_t byte = pos_ / 8;
    // Three bytes always cover 16 bits from any bit offset.
    std::uint32_t window = 0;
    for (int k = 0; k < 3; ++k) {
      window = (window << 8) | (byte + k < data_.size() ? data_[byte + k] : 0u);
    }
    // At bit offset 3 with n = 16 the shift is 24 - 3 - 16 = 5, which drops the bits after the
    // wanted ones.
    v = (window >> (24 - static_cast<int>(pos_ % 8) - n)) & ((1u << n) - 1);
    return v;
  }
  void skip(std::uint64_t n) { pos_ += n; }
  std::uint64_t pos() const { return pos_; }

 private:
  std::span<const std::uint8_t> data_;
  std::uint64_t pos_;
};

}  // namespace

std::optional<DecompressedPayload> decompress_gpmf_payload(std::span<const std::uint8_t> p) {
  if (p.size() < 8) return std::nullopt;
  const std::uint8_t type = p[0];
  const std::uint8_t struct_size = p[1];
  const std::uint16_t repeat = static_cast<std::uint16_t>((p[2] << 8) | p[3]);
  const std::uint64_t total = std::uint64_t{struct_size} * repeat;
  if (total == 0) return std::nullopt;
  std::uint64_t width = 0, unit = 0;
  switch (type) {
    case 'b':
    case 'B':
      width = 1, unit = 1;
      break;
    case 's':
    case 'S':
      width = 2, unit = 2;
      break;
    case 'l':
    case 'L':
      width = 4, unit = 2;
      break;
    default:
      return std::nullopt;
  }
  std::uint64_t channels = struct_size / width;
  // A 32-bit value is coded as two separate 16-bit channels, high half first, with no carry
  // between them; an 'l' struct of 12 bytes has 6 channels.
  if (width == 4) channels *= 2;
  if (channels == 0 || channels * unit > total) return std::nullopt;
  const std::uint64_t per_channel = total / (channels * unit);
  if (p.size() - 4 < struct_size) return std::nullopt;

  // The 8 spare bytes give room for a store just past the last sample; the final resize cuts them
  // off.
  std::vector<std::uint8_t> out(total + 8, 0);
  std::copy(p.begin() + 4, p.begin() + 4 + struct_size, out.begin());
  const CodeTable& table = build_gpmf_code_table();
  const std::span<const std::uint8_t> data = p.subspan(4);  // positions count from offset 4
  std::uint64_t pos = struct_size;
  const std::uint32_t mask = unit == 1 ? 0xFFu : 0xFFFFu;

  const auto store = [&](std::uint64_t sample, std::uint64_t c, std::uint32_t value) {
    // Samples are interleaved: with 3 channels of 2 bytes, channel 1 of sample 4 lies at (1 + 3 *
    // 4) * 2 = 26.
    const std::uint64_t at = (c + channels * sample) * unit;
    if (at + unit > out.size()) return false;
    if (unit == 1) {
      out[at] = static_cast<std::uint8_t>(value);
    } else {
      out[at] = static_cast<std::uint8_t>(value >> 8);
      out[at + 1] = static_cast<std::uint8_t>(value);
    }
    return true;
  };

  for (std::uint64_t c = 0; c < channels; ++c) {
    std::uint32_t value = unit == 1 ? out[c] : (std::uint32_t{out[2 * c]} << 8) | out[2 * c + 1];
    std::int32_t q = 0;
    if (unit == 1) {
      if (pos + 1 > data.size()) return std::nullopt;
      q = data[pos];
      pos += 1;
    } else {
      if (pos + 2 > data.size()) return std::nullopt;
      q = (data[pos] << 8) | data[pos + 1];
      pos += 2;
    }
    // The bit codes start on an even offset, so a padding byte may follow a one-byte factor.
    pos += pos % 2;
    BitReader bits(data, pos * 8);
    std::uint64_t index = 1;
    for (;;) {
      const CodeEntry& e = table[bits.peek(16)];
      if (e.kind == CodeKind::Invalid) return std::nullopt;
      if (e.kind == CodeKind::End) {
        // The end mark may come early; the remaining samples then repeat the last value.
        for (; index < per_channel; ++index) {
          if (!store(index, c, value)) return std::nullopt;
        }
        bits.skip(16);
        break;
      }
      if (e.kind == CodeKind::Escape) {
        bits.skip(16);
        std::int32_t diff = 0;
        if (unit == 1) {
          diff = static_cast<std::int8_t>(bits.peek(8));
          bits.skip(8);
        } else {
          diff = static_cast<std::int16_t>(bits.peek(16));
          bits.skip(16);
        }
        // The product fits in 32 bits even at 65535 * -32768, and the mask wraps the sum to the
        // sample width: for bytes, 250 + 2 * 5 gives 4.
        value = (value + static_cast<std::uint32_t>(q * diff)) & mask;
        if (!store(index, c, value)) return std::nullopt;
        index += 1;
      } else {
        for (int r = 0; r < e.run; ++r, ++index) {
          if (!store(index, c, value)) return std::nullopt;
        }
        value = (value + static_cast<std::uint32_t>(q * e.advance * e.difference)) & mask;
        // For a run standing alone, advance is 0: this store is provisional and the next entry
        // writes the same slot again.
        if (!store(index, c, value)) return std::nullopt;
        index += e.advance;
        bits.skip(e.length);
      }
      // Bits past the end read as zeros, which decode as runs of 16, so a truncated stream fails
      // here or in a store instead of looping forever.
      if (index > per_channel) return std::nullopt;
    }
    // The next channel starts at the word after the one holding the end mark's last bit.
    pos = (bits.pos() + 15) / 16 * 2;
  }
  out.resize(total);
  return DecompressedPayload{std::move(out), repeat, type, struct_size};
}

}  // namespace kelo::gpmf
