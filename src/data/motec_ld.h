#pragma once
// MoTeC .ld logger files: the chain of channel records, each channel's samples scaled to
// physical values on a uniform time base (one shared by every channel of the same rate and
// length), and the approximate clock of the header's date and time texts.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/dataset.h"

namespace vexo {

// What the chain walk keeps of one channel record, in chain order.
struct MotecChannelRecord {
  std::string name;  // the full name when the 32-byte field held only its head
  std::string unit;
  std::uint32_t data_offset = 0;
  std::uint32_t sample_count = 0;
  std::uint16_t sample_size = 0;
  std::uint16_t rate = 0;
  std::int16_t shift = 0;
  std::int16_t multiplier = 1;
  std::int16_t divisor = 1;
  std::int16_t decimal_places = 0;
  std::uint8_t sample_type = 0;  // byte 101: 1 signed integer, 3 float
  // Files written by the logger vendor's own software leave byte 101 empty and keep the type
  // as a word at 18 (0, 3 and 5 signed integer, 7 float) and the unit at 72. Present only
  // when byte 101 held no type it is known for; the unit was then read from 72.
  std::optional<std::uint16_t> type_word;
};

enum class MotecEncoding { I16, I32, F32 };

// The encoding of a record's samples; nullopt when its size and type name none we decode.
std::optional<MotecEncoding> motec_encoding(const MotecChannelRecord& r);

// Reads a whole .ld file already in memory. `path_text` becomes the dataset's source.
Result<Dataset> read_motec_ld(std::string_view path_text, std::span<const std::uint8_t> bytes);
// The same from the file, reading its records and then its sample blocks a piece at a time,
// so that no copy of the file is held beside the decoded channels.
Result<Dataset> read_motec_file(const std::filesystem::path& path);

// Sample decoders: `data` is exactly count × size bytes, little-endian.
Samples motec_i16_samples(std::span<const std::uint8_t> data);
Samples motec_i32_samples(std::span<const std::uint8_t> data);
Samples motec_f32_samples(std::span<const std::uint8_t> data);

// i × step for i = 0 … n − 1, each product formed from the integer i.
Samples uniform_sample_times(double step, std::size_t n);

// The header's date ("%d/%m/%Y", else "%m/%d/%Y") and time ("%H:%M:%S") as UTC seconds;
// nullopt when either does not match the whole text.
std::optional<double> motec_header_clock(std::string_view date, std::string_view time);

}  // namespace vexo
