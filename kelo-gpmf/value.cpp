#include "kelo-gpmf/value.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "kelo-gpmf/klv.h"
#include "kelo-mp4/text.h"

namespace kelo::gpmf {

using kelo::mp4::be16;
using kelo::mp4::be32;
using kelo::mp4::be64;

namespace {

// The number of a numeric type at p, its bytes known to be there: rows of a record whose
// columns record_columns checked are read without a check per value, a good part of
// decoding them.
inline double gpmf_number_at(std::uint8_t t, const std::uint8_t* p) {
  switch (t) {
    case 'b':
      return static_cast<double>(static_cast<std::int8_t>(p[0]));
    case 'B':
      return static_cast<double>(p[0]);
    case 's':
      return static_cast<double>(static_cast<std::int16_t>(be16(p)));
    case 'S':
      return static_cast<double>(be16(p));
    case 'l':
      return static_cast<double>(static_cast<std::int32_t>(be32(p)));
    case 'L':
      return static_cast<double>(be32(p));
    case 'f':
      return static_cast<double>(std::bit_cast<float>(be32(p)));
    case 'q':
      return static_cast<double>(static_cast<std::int32_t>(be32(p))) / 65536.0;
    case 'd':
      return std::bit_cast<double>(be64(p));
    case 'j':
      return static_cast<double>(static_cast<std::int64_t>(be64(p)));
    case 'J':
      return static_cast<double>(be64(p));
    case 'Q':
      return static_cast<double>(static_cast<std::int64_t>(be64(p))) / 4294967296.0;
    default:
      return 0.0;  // a text type: the callers have refused it
  }
}

}  // namespace

std::optional<double> read_gpmf_number(std::uint8_t t, Bytes b) {
  const std::uint64_t w = gpmf_type_width(t);
  if (w == 0 || b.size() < w) return std::nullopt;
  switch (t) {
    case 'c':
    case 'F':
    case 'G':
    case 'U':
      return std::nullopt;  // text types
    default:
      return gpmf_number_at(t, b.data());
  }
}

std::vector<double> gpmf_record_numbers(const KlvRecord& r) {
  std::vector<double> out;
  const std::uint64_t w = gpmf_type_width(r.type_char);
  if (w == 0) return out;
  const std::uint64_t n = r.payload.size() / w;
  for (std::uint64_t i = 0; i < n; ++i) {
    if (auto v = read_gpmf_number(r.type_char, r.payload.subspan(i * w, w))) out.push_back(*v);
  }
  return out;
}

namespace {

// Calls column(type, offset) for each column of the record's structure, in order; false for a
// layout that record_layout refuses (the columns called so far are then to be dropped).
template <class Column>
bool visit_layout(const KlvRecord& r, const std::optional<std::string>& type_text,
                  Column&& column) {
  if (r.type_char == '?') {
    if (!type_text) return false;
    std::uint64_t offset = 0;
    for (char ch : *type_text) {
      const auto t = static_cast<std::uint8_t>(ch);
      const std::uint64_t w = gpmf_type_width(t);
      if (w == 0) return false;
      column(t, offset);
      offset += w;
    }
    return offset <= r.struct_size;
  }
  const std::uint64_t w = gpmf_type_width(r.type_char);
  if (w == 0 || r.struct_size % w != 0) return false;
  for (std::uint64_t k = 0; k < r.struct_size / w; ++k) column(r.type_char, k * w);
  return true;
}

}  // namespace

std::optional<RecordLayout> record_layout(const KlvRecord& r,
                                          const std::optional<std::string>& type_text) {
  RecordLayout layout;
  layout.struct_size = r.struct_size;
  const bool ok = visit_layout(r, type_text, [&](std::uint8_t t, std::uint64_t offset) {
    layout.types.push_back(t);
    layout.offsets.push_back(offset);
  });
  if (!ok) return std::nullopt;
  return layout;
}

void scale_list(const KlvRecord& scal, ScaleList& out) {
  out.size = 0;
  // gpmf_record_numbers reads every number of a numeric type and none of a text type.
  const std::uint64_t w = gpmf_type_width(scal.type_char);
  if (w == 0 || !read_gpmf_number(scal.type_char, scal.payload)) return;
  out.size = static_cast<std::size_t>(std::min<std::uint64_t>(scal.payload.size() / w, 255));
  for (std::size_t i = 0; i < out.size; ++i) {
    out.first[i] = gpmf_number_at(scal.type_char, scal.payload.data() + i * w);
  }
}

bool record_columns_into(const KlvRecord& r, const std::optional<std::string>& type_text,
                         const ScaleList& scale_numbers, ColumnList& out) {
  out.size = 0;
  switch (r.type_char) {
    case 'F':
    case 'G':
    case 'U':
    case 'c':
      return false;
    default:
      break;
  }
  const std::uint64_t ss = r.struct_size;
  const std::uint64_t size = r.payload.size();
  if (std::uint64_t{r.repeat} * ss > size) return false;
  const std::span<const double> scales = scale_numbers.view();
  bool rows_read = true;
  const bool ok = visit_layout(r, type_text, [&](std::uint8_t t, std::uint64_t offset) {
    // A layout ending past the structure is refused once visited: the columns stop here.
    if (out.size == out.at.size()) {
      rows_read = false;
      return;
    }
    const std::size_t k = out.size++;
    RecordColumn& c = out.at[k];
    c = RecordColumn{t, offset, 1.0};
    if (scales.size() == 1) {
      c.divisor = scales[0];
    } else if (k < scales.size()) {
      c.divisor = scales[k];
    }
    // An element is read from the rest of the payload, like the structure it belongs to, so
    // the last row is the one that could run short.
    if (r.repeat == 0) return;
    const std::uint64_t at = (std::uint64_t{r.repeat} - 1) * ss + c.offset;
    if (c.offset > ss || at > size || size - at < gpmf_type_width(c.type)) rows_read = false;
    // A text type inside a '?' structure reads no number.
    if (t == 'c' || t == 'F' || t == 'G' || t == 'U') rows_read = false;
  });
  if (!ok || !rows_read) {
    out.size = 0;
    return false;
  }
  return true;
}

std::optional<std::vector<RecordColumn>> record_columns(const KlvRecord& r,
                                                        const std::optional<std::string>& type_text,
                                                        std::span<const double> scales) {
  ScaleList list;  // NOLINT: only its first `size` numbers are read
  // Past 255 numbers only the count mattered (one number divides every column).
  list.size = std::min<std::size_t>(scales.size(), 255);
  std::copy(scales.begin(), scales.begin() + static_cast<std::ptrdiff_t>(list.size),
            list.first.begin());
  ColumnList columns;
  if (!record_columns_into(r, type_text, list, columns)) return std::nullopt;
  const std::span<const RecordColumn> view = columns.view();
  return std::vector<RecordColumn>(view.begin(), view.end());
}

void read_record_row(const KlvRecord& r, std::span<const RecordColumn> columns, std::uint64_t e,
                     double* out) {
  const std::uint8_t* row = r.payload.data() + e * r.struct_size;
  for (const RecordColumn& c : columns) {
    const double v = gpmf_number_at(c.type, row + c.offset);
    *out++ = c.divisor == 0.0 ? v : v / c.divisor;
  }
}

namespace {

// The rows of a record whose columns all have the numeric type T, side by side, each
// divided by its column's divisor: the type is chosen once for the record, not per value.
template <std::uint8_t T>
void read_rows_of(const KlvRecord& r, std::span<const RecordColumn> columns, std::uint64_t first,
                  std::size_t count, double* out, std::size_t stride) {
  const std::size_t width = columns.size();
  std::uint64_t offsets[255];
  double divisors[255];
  constexpr std::uint64_t w = gpmf_type_width(T);
  bool packed = width == stride && r.struct_size == width * w;
  for (std::size_t k = 0; k < width; ++k) {
    offsets[k] = columns[k].offset;
    divisors[k] = columns[k].divisor;
    packed = packed && offsets[k] == k * w && divisors[k] == divisors[0];
  }
  const std::uint8_t* row = r.payload.data() + first * r.struct_size;
  if (packed && width > 0) {
    // Rows back to back on both sides with one divisor: one run of values, in a loop the
    // compiler can turn into vector code.
    const double d = divisors[0];
    const std::size_t n = count * width;
    for (std::size_t i = 0; i < n; ++i) out[i] = gpmf_number_at(T, row + i * w) / d;
    return;
  }
  for (std::size_t j = 0; j < count; ++j, row += r.struct_size, out += stride) {
    for (std::size_t k = 0; k < width; ++k)
      out[k] = gpmf_number_at(T, row + offsets[k]) / divisors[k];
  }
}

using RowsReader = void (*)(const KlvRecord&, std::span<const RecordColumn>, std::uint64_t,
                            std::size_t, double*, std::size_t);

// read_rows_of the type among Types, or none.
template <std::uint8_t... Types>
RowsReader reader_of(std::uint8_t type) {
  RowsReader found = nullptr;
  ((found = type == Types ? &read_rows_of<Types> : found), ...);
  return found;
}

}  // namespace

void read_record_rows(const KlvRecord& r, std::span<const RecordColumn> columns,
                      std::uint64_t first, std::size_t count, double* out, std::size_t stride) {
  // One type and no zero divisor (a zero leaves the value undivided): the common records.
  const std::uint8_t type = columns.empty() ? 0 : columns[0].type;
  bool uniform = true;
  for (const RecordColumn& c : columns) uniform = uniform && c.type == type && c.divisor != 0.0;
  if (const RowsReader read =
          uniform ? reader_of<'b', 'B', 's', 'S', 'l', 'L', 'f', 'q', 'd', 'j', 'J', 'Q'>(type)
                  : nullptr) {
    return read(r, columns, first, count, out, stride);
  }
  for (std::size_t j = 0; j < count; ++j) read_record_row(r, columns, first + j, out + j * stride);
}

void append_record_rows(const KlvRecord& r, std::span<const RecordColumn> columns,
                        SampleRows& rows) {
  const std::size_t width = columns.size();
  rows.reserve(r.repeat, std::size_t{r.repeat} * width);
  double row[256];  // a structure holds at most 255 bytes, so at most 255 columns
  for (std::uint64_t e = 0; e < r.repeat; ++e) {
    read_record_row(r, columns, e, row);
    for (std::size_t k = 0; k < width; ++k) rows.add(row[k]);
    rows.end_row();
  }
}

bool decode_record_into(const KlvRecord& r, const std::optional<std::string>& type_text,
                        std::span<const double> scales, SampleRows& rows) {
  const auto columns = record_columns(r, type_text, scales);
  if (!columns) return false;
  append_record_rows(r, *columns, rows);
  return true;
}

std::optional<std::vector<std::vector<double>>> decode_record_samples(
    const KlvRecord& r, const std::optional<std::string>& type_text,
    std::span<const double> scales) {
  SampleRows rows;
  if (!decode_record_into(r, type_text, scales, rows)) return std::nullopt;
  std::vector<std::vector<double>> out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) out.emplace_back(rows[i].begin(), rows[i].end());
  return out;
}

std::string latin1_to_text(Bytes bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::uint8_t b : bytes) kelo::mp4::append_utf8(out, b);
  return out;
}

std::string hex_text(Bytes bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

namespace {
std::string text_of(std::uint8_t type, Bytes bytes) {
  if (type == 'G') return hex_text(bytes);
  std::string s = latin1_to_text(bytes);
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return std::string(kelo::mp4::trim_unicode(s));
}
}  // namespace

std::string gpmf_record_text(const KlvRecord& r) {
  return text_of(r.type_char, r.payload);
}

std::optional<std::string> gpmf_row_text(const KlvRecord& r, std::uint64_t index) {
  const std::uint64_t ss = r.struct_size;
  const std::uint64_t start = index * ss;
  if (ss == 0 || start >= r.payload.size()) return std::nullopt;
  const std::uint64_t len = std::min<std::uint64_t>(ss, r.payload.size() - start);
  return text_of(r.type_char, r.payload.subspan(start, len));
}

std::vector<std::string> gpmf_row_texts(const KlvRecord& r) {
  std::vector<std::string> out;
  if (r.struct_size == 0) return out;
  for (std::uint64_t i = 0; i < r.repeat; ++i) {
    if (auto t = gpmf_row_text(r, i)) out.push_back(std::move(*t));
  }
  return out;
}

}  // namespace kelo::gpmf
