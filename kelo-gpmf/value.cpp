#include "kelo-gpmf/value.h"

#include <bit>
#include <cmath>

#include "kelo-gpmf/klv.h"
#include "kelo-mp4/text.h"

namespace kelo::gpmf {

using kelo::mp4::be16;
using kelo::mp4::be32;
using kelo::mp4::be64;

std::uint64_t gpmf_type_width(std::uint8_t t) {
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

std::optional<RecordLayout> record_layout(const KlvRecord& r,
                                          const std::optional<std::string>& type_text) {
  RecordLayout layout;
  layout.struct_size = r.struct_size;
  if (r.type_char == '?') {
    if (!type_text) return std::nullopt;
    std::uint64_t offset = 0;
    for (char ch : *type_text) {
      const auto t = static_cast<std::uint8_t>(ch);
      const std::uint64_t w = gpmf_type_width(t);
      if (w == 0) return std::nullopt;
      layout.types.push_back(t);
      layout.offsets.push_back(offset);
      offset += w;
    }
    if (offset > r.struct_size) return std::nullopt;
    return layout;
  }
  const std::uint64_t w = gpmf_type_width(r.type_char);
  if (w == 0 || r.struct_size % w != 0) return std::nullopt;
  for (std::uint64_t k = 0; k < r.struct_size / w; ++k) {
    layout.types.push_back(r.type_char);
    layout.offsets.push_back(k * w);
  }
  return layout;
}

std::optional<std::vector<RecordColumn>> record_columns(const KlvRecord& r,
                                                        const std::optional<std::string>& type_text,
                                                        std::span<const double> scales) {
  switch (r.type_char) {
    case 'F':
    case 'G':
    case 'U':
    case 'c':
      return std::nullopt;
    default:
      break;
  }
  auto layout = record_layout(r, type_text);
  if (!layout) return std::nullopt;
  const std::uint64_t ss = r.struct_size;
  const std::uint64_t size = r.payload.size();
  if (std::uint64_t{r.repeat} * ss > size) return std::nullopt;
  const std::size_t width = layout->types.size();
  std::vector<RecordColumn> columns(width);
  for (std::size_t k = 0; k < width; ++k) {
    RecordColumn& c = columns[k];
    c.type = layout->types[k];
    c.offset = layout->offsets[k];
    if (scales.size() == 1) {
      c.divisor = scales[0];
    } else if (k < scales.size()) {
      c.divisor = scales[k];
    }
    // An element is read from the rest of the payload, like the structure it belongs to, so
    // the last row is the one that could run short.
    if (r.repeat == 0) continue;
    const std::uint64_t at = (std::uint64_t{r.repeat} - 1) * ss + c.offset;
    if (c.offset > ss || at > size || size - at < gpmf_type_width(c.type)) return std::nullopt;
    if (!read_gpmf_number(c.type, r.payload.subspan(at))) return std::nullopt;  // a text type
  }
  return columns;
}

void read_record_row(const KlvRecord& r, std::span<const RecordColumn> columns, std::uint64_t e,
                     double* out) {
  const std::uint8_t* row = r.payload.data() + e * r.struct_size;
  for (const RecordColumn& c : columns) {
    const double v = gpmf_number_at(c.type, row + c.offset);
    *out++ = c.divisor == 0.0 ? v : v / c.divisor;
  }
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
