#pragma once
// GPMF value types: widths, numbers, structure layouts (TYPE), scaling (SCAL) and texts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelo-gpmf/record.h"

namespace kelo::gpmf {

// Bytes of one element of a simple type; 0 for a type without a width.
std::uint64_t gpmf_type_width(std::uint8_t type_char);

std::optional<double> read_gpmf_number(std::uint8_t type_char, Bytes bytes);
std::vector<double> gpmf_record_numbers(const KlvRecord& r);

struct RecordLayout {
  std::vector<std::uint8_t> types;
  std::vector<std::uint64_t> offsets;
  std::uint8_t struct_size = 0;
};

std::optional<RecordLayout> record_layout(const KlvRecord& r,
                                          const std::optional<std::string>& type_text);
std::optional<std::vector<std::vector<double>>> decode_record_samples(
    const KlvRecord& r, const std::optional<std::string>& type_text,
    std::span<const double> scales);

class SampleRows;
// decode_record_samples appending to `rows`; on failure `rows` is left as it was.
bool decode_record_into(const KlvRecord& r, const std::optional<std::string>& type_text,
                        std::span<const double> scales, SampleRows& rows);

std::string gpmf_record_text(const KlvRecord& r);
std::vector<std::string> gpmf_row_texts(const KlvRecord& r);
std::optional<std::string> gpmf_row_text(const KlvRecord& r, std::uint64_t index);

std::string latin1_to_text(Bytes bytes);
std::string hex_text(Bytes bytes);

}  // namespace kelo::gpmf
