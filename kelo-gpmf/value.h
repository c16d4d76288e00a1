#pragma once
// GPMF value types: widths, numbers, structure layouts (TYPE), scaling (SCAL) and texts.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelo-gpmf/record.h"

namespace kelo::gpmf {

// Bytes of one element of a simple type; 0 for a type without a width.
constexpr std::uint64_t gpmf_type_width(std::uint8_t t) {
  switch (t) {
    case 'b':
    case 'B':
    case 'c':
      return 1;
    case 's':
    case 'S':
      return 2;
    case 'l':
    case 'L':
    case 'f':
    case 'F':
    case 'q':
      return 4;
    case 'd':
    case 'j':
    case 'J':
    case 'Q':
      return 8;
    case 'G':
    case 'U':
      return 16;
    default:
      return 0;
  }
}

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

// How one column of a record's rows reads: its type, its offset inside the structure and the
// SCAL divisor its numbers are divided by (0: left as read).
struct RecordColumn {
  std::uint8_t type = 0;
  std::uint64_t offset = 0;
  double divisor = 1.0;
};

// The columns of a record's rows, checked so that every row reads whole; none for a record
// that decode_record_into refuses (a text type, a bad layout, a row running past the payload).
std::optional<std::vector<RecordColumn>> record_columns(const KlvRecord& r,
                                                        const std::optional<std::string>& type_text,
                                                        std::span<const double> scales);

// The numbers of a SCAL record as record_columns takes them, held in place: a row has at most
// 255 columns, so the numbers after the first 255 divide nothing.
struct ScaleList {
  std::array<double, 255> first;
  std::size_t size = 0;
  std::span<const double> view() const { return {first.data(), size}; }
};
void scale_list(const KlvRecord& scal, ScaleList& out);

// record_columns held in place, for the records of a long track read one after another: a
// structure of at most 255 bytes has at most 255 columns.
struct ColumnList {
  std::array<RecordColumn, 255> at;
  std::size_t size = 0;
  std::span<const RecordColumn> view() const { return {at.data(), size}; }
};
// record_columns into `out`, the scales being scale_list of the SCAL record (or none); false
// where record_columns gives none.
bool record_columns_into(const KlvRecord& r, const std::optional<std::string>& type_text,
                         const ScaleList& scales, ColumnList& out);

// Row `e` (below r.repeat) of the record, one number per column, into out[0, columns.size()),
// the columns being record_columns of it, which checked that every row holds them.
void read_record_row(const KlvRecord& r, std::span<const RecordColumn> columns, std::uint64_t e,
                     double* out);
// Rows [first, first + count) of the record as read_record_row reads them, row j to
// out + j * stride.
void read_record_rows(const KlvRecord& r, std::span<const RecordColumn> columns,
                      std::uint64_t first, std::size_t count, double* out, std::size_t stride);

class SampleRows;
// Every row of the record, read through its columns, appended to `rows`.
void append_record_rows(const KlvRecord& r, std::span<const RecordColumn> columns,
                        SampleRows& rows);
// decode_record_samples appending to `rows`; on failure `rows` is left as it was.
bool decode_record_into(const KlvRecord& r, const std::optional<std::string>& type_text,
                        std::span<const double> scales, SampleRows& rows);

std::string gpmf_record_text(const KlvRecord& r);
std::vector<std::string> gpmf_row_texts(const KlvRecord& r);
std::optional<std::string> gpmf_row_text(const KlvRecord& r, std::uint64_t index);

std::string latin1_to_text(Bytes bytes);
std::string hex_text(Bytes bytes);

}  // namespace kelo::gpmf
