/*
 * Walks GPMF records and decodes devices and streams from them. next_klv_record is the
 * bounds-checked step under the nested walks, while find_devc_offsets finds where they start.
 * parse_gpmf_device hands each STRM child to parse_stream, and read_gpmf_stream below it takes the
 * layout in one walk, the texts and counts in a second and the data records in a third. Records
 * are views into the caller's bytes, which must outlive them.
 */
#include "kelo-gpmf/klv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "kelo-gpmf/civil_date.h"
#include "kelo-gpmf/compressed.h"
#include "kelo-gpmf/value.h"

namespace kelo::gpmf {

using kelo::mp4::be16;
using kelo::mp4::read_fourcc;

std::optional<KlvRecord> next_klv_record(KlvCursor& c) {
  const std::uint64_t len = c.range.size();
  // The position is compared first because the subtraction is unsigned and would wrap for a cursor
  // past the end.
  if (c.pos > len || len - c.pos < 8) return std::nullopt;
  const std::uint8_t* p = c.range.data() + c.pos;
  KlvRecord r;
  r.fourcc = read_fourcc(p);
  r.type_char = p[4];
  r.struct_size = p[5];
  r.repeat = be16(p + 6);
  const std::uint64_t n = std::uint64_t{r.struct_size} * r.repeat;
  // A payload longer than what is left ends the walk with the cursor unmoved, so asking again
  // gives none again.
  if (n > len - c.pos - 8) return std::nullopt;
  r.payload = c.range.subspan(c.pos + 8, n);
  const std::uint64_t end = c.pos + 8 + n;
  // Payloads are padded to four bytes: 6 bytes skip 2 more, 8 skip none. The limit lets the last
  // record lack its padding.
  c.pos = std::min(end + ((4 - n % 4) % 4), len);
  return r;
}

std::vector<std::uint64_t> find_devc_offsets(Bytes b) {
  std::vector<std::uint64_t> out;
  const std::uint64_t len = b.size();
  std::uint64_t pos = 0;
  // The length is tested first, since len - 8 would wrap on a shorter range.
  while (len >= 8 && pos <= len - 8) {
    const std::uint8_t* p = b.data() + pos;
    if (p[0] == 'D' && p[1] == 'E' && p[2] == 'V' && p[3] == 'C' && p[4] == 0) {
      const std::uint64_t n = std::uint64_t{p[5]} * be16(p + 6);
      if (n <= len - pos - 8) {
        out.push_back(pos);
        // A whole record is stepped over, so the letters DEVC inside its payload are not reported.
        // A match whose length does not fit is passed one byte at a time instead.
        pos += 8 + n;
        continue;
      }
    }
    ++pos;
  }
  return out;
}

namespace {

// Puts the first letter in the highest byte, as the big-endian read of a record's key below does;
// the two must agree for the switches to match. The casts through uint8_t keep a char above 127
// from spreading its sign bit.
constexpr std::uint32_t key(const char (&k)[5]) {
  return (std::uint32_t(std::uint8_t(k[0])) << 24) | (std::uint32_t(std::uint8_t(k[1])) << 16) |
         (std::uint32_t(std::uint8_t(k[2])) << 8) | std::uint32_t(std::uint8_t(k[3]));
}
std::uint32_t key(const FourCC& f) {
  return kelo::mp4::be32(f.data());
}

// Keys compare as integers: records are many and the comparisons run for each of them.
bool is_metadata_key(std::uint32_t k) {
  // A key listed here can't be chosen as a stream's data record, however large its payload.
  switch (k) {
    case key("DVID"):
    case key("DVNM"):
    case key("EMPT"):
    case key("FMWR"):
    case key("GPSA"):
    case key("GPSF"):
    case key("GPSP"):
    case key("GPSU"):
    case key("LRVO"):
    case key("LRVS"):
    case key("MTRX"):
    case key("ORIN"):
    case key("ORIO"):
    case key("PRJT"):
    case key("RMRK"):
    case key("SCAL"):
    case key("SIUN"):
    case key("STMP"):
    case key("STNM"):
    case key("TIMO"):
    case key("TMPC"):
    case key("TSMP"):
    case key("TYPE"):
    case key("UNIT"):
    case key("VERS"):
      return true;
    default:
      return false;
  }
}

std::uint32_t clamp_u32(double v) {
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

std::uint64_t clamp_u64(double v) {
  if (!(v > 0)) return 0;
  // The limit is 2^64, since UINT64_MAX itself has no exact double.
  if (v >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(v);
}

std::optional<double> first_number(const KlvRecord& r) {
  return read_gpmf_number(r.type_char, r.payload);
}

// parse_gpsu_time of the record's text, read from its bytes themselves when they are only
// digits and dots, as the cameras write them: the text would then be the same.
std::optional<double> gpsu_time(const KlvRecord& r) {
  const bool plain = r.type_char != 'G' &&
                     std::all_of(r.payload.begin(), r.payload.end(),
                                 [](std::uint8_t b) { return (b >= '0' && b <= '9') || b == '.'; });
  if (!plain) return parse_gpsu_time(gpmf_record_text(r));
  return parse_gpsu_time(
      std::string_view(reinterpret_cast<const char*>(r.payload.data()), r.payload.size()));
}

}  // namespace

bool read_stream_layout(const KlvRecord& strm, StreamLayout& s) {
  if (strm.type_char != 0) return false;
  // The layout is reused from stream to stream, so what an earlier stream set has to be cleared
  // here. After a false return its contents are not to be used.
  s.type.reset();
  s.scales.size = 0;
  s.stream_time.reset();
  s.gps_fix.reset();
  s.gps_precision.reset();
  s.gps_utc.reset();
  std::optional<KlvRecord> scal;
  // The properties first, wherever they stand: TYPE and SCAL may follow the data they describe.
  KlvRecord best{};
  bool have_data = false;
  for (KlvCursor c{strm.payload}; auto r = next_klv_record(c);) {
    switch (key(r->fourcc)) {
      case key("STMP"):
        // An unreadable number leaves an earlier STMP in force, as with GPSF and GPSP; a later
        // GPSU replaces the earlier one even when it doesn't parse.
        if (auto v = first_number(*r)) s.stream_time = clamp_u64(*v);
        break;
      case key("TYPE"):
        s.type = *r;
        break;
      case key("SCAL"):
        scal = *r;
        break;
      case key("GPSF"):
        if (auto v = first_number(*r)) s.gps_fix = *v;
        break;
      case key("GPSP"):
        if (auto v = first_number(*r)) s.gps_precision = *v;
        break;
      case key("GPSU"):
        s.gps_utc = gpsu_time(*r);
        break;
      default:
        break;
    }
    // The data record is the largest one that is neither nested nor a property (the first of
    // equal ones).
    if (r->type_char == 0 || is_metadata_key(key(r->fourcc))) continue;
    // The flag lets a record with an empty payload count as data, which the size comparison alone
    // would refuse. With payloads of 0, 40 and 40 bytes, the first of 40 is kept.
    if (!have_data || r->payload.size() > best.payload.size()) best = *r, have_data = true;
  }
  if (!have_data) return false;
  s.data_fourcc = best.fourcc;
  // Decoded after the walk, so only the last SCAL costs the work.
  if (scal) scale_list(*scal, s.scales);
  return true;
}

std::optional<GpmfStream> read_gpmf_stream(const KlvRecord& strm, const DataRecordSink& data) {
  StreamLayout layout;
  if (!read_stream_layout(strm, layout)) return std::nullopt;
  GpmfStream s;
  s.data_fourcc = layout.data_fourcc;
  s.stream_time = layout.stream_time;
  s.gps_fix = layout.gps_fix;
  s.gps_precision = layout.gps_precision;
  s.gps_utc = layout.gps_utc;
  for (KlvCursor c{strm.payload}; auto r = next_klv_record(c);) {
    switch (key(r->fourcc)) {
      case key("TSMP"): {
        auto v = first_number(*r);
        // An unreadable TSMP clears the count, where an unreadable TMPC keeps the earlier
        // temperature.
        s.total_samples = v ? std::optional<std::uint32_t>(clamp_u32(*v)) : std::nullopt;
        break;
      }
      case key("TMPC"):
        if (auto v = first_number(*r)) s.temperature_c = *v;
        break;
      case key("EMPT"): {
        auto v = first_number(*r);
        s.empty_count = v ? clamp_u32(*v) : 0;
        break;
      }
      case key("STNM"):
        s.name = gpmf_record_text(*r);
        break;
      case key("ORIN"):
        s.orientation_in = gpmf_record_text(*r);
        break;
      case key("SIUN"):
        // SI units win in either order: they overwrite a UNIT already read, and the flag stops a
        // later one.
        s.units = gpmf_row_texts(*r);
        s.units_are_si = true;
        break;
      case key("UNIT"):
        if (!s.units_are_si) s.units = gpmf_row_texts(*r);
        break;
      case key("GPSF"):
      case key("GPSP"):
      case key("GPSU"):
      case key("GPSA"):
      case key("LRVO"):
      case key("LRVS"):
      case key("PRJT"):
        // Repeated keys are kept in record order. The GPS ones are held here as text besides their
        // numeric form from the layout.
        s.text_properties.emplace_back(r->fourcc, gpmf_record_text(*r));
        break;
      default:
        break;
    }
  }
  ColumnList columns;
  for_each_data_record(strm, layout, DataRecords::kAll, columns,
                       [&](const KlvRecord& r, std::span<const RecordColumn> cols) {
                         // Set even by a record without rows, so the last record that decodes
                         // gives the type.
                         s.data_type = r.type_char;
                         if (r.repeat > 0)
                           s.max_elements = std::max<std::uint64_t>(s.max_elements, cols.size());
                         data(r, cols);
                       });
  return s;
}

namespace {

std::optional<GpmfStream> parse_stream(const KlvRecord& strm) {
  SampleRows rows;
  const auto keep = [&rows](const KlvRecord& r, std::span<const RecordColumn> columns) {
    append_record_rows(r, columns, rows);
  };
  auto s = read_gpmf_stream(strm, keep);
  // The rows gather outside the stream because the sink runs while the stream is still being
  // built.
  if (s) s->samples = std::move(rows);
  return s;
}

bool parse_two_digits(std::string_view s, std::size_t at, int& out) {
  if (at + 2 > s.size()) return false;
  const char a = s[at], b = s[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  out = (a - '0') * 10 + (b - '0');
  return true;
}

}  // namespace

std::optional<double> parse_gpsu_time(std::string_view t) {
  int yy, mo, dd, hh, mi;
  if (!parse_two_digits(t, 0, yy) || !parse_two_digits(t, 2, mo) || !parse_two_digits(t, 4, dd) ||
      !parse_two_digits(t, 6, hh) || !parse_two_digits(t, 8, mi)) {
    return std::nullopt;
  }
  double ss = 0;
  const char* first = t.data() + 10;
  // The five pairs read above guarantee ten characters, so the start of the seconds lies within
  // the text or at its end.
  const char* last = t.data() + t.size();
  auto res = std::from_chars(first, last, ss, std::chars_format::fixed);
  // The seconds must use up the whole text and can't be missing. The upper bound of 61 admits a
  // leap second such as 60.5, and the negated range test refuses NaN.
  if (res.ec != std::errc() || res.ptr != last || !(ss >= 0 && ss < 61)) return std::nullopt;
  if (mo < 1 || mo > 12 || dd < 1 || dd > 31 || hh > 23 || mi > 59) return std::nullopt;
  const std::int64_t days =
      days_from_civil(2000 + yy, static_cast<unsigned>(mo), static_cast<unsigned>(dd));
  // "230102030405.5" is 2 January 2023, day 19359: 19359 * 86400 + 3 * 3600 + 4 * 60 + 5.5 =
  // 1672628645.5.
  return static_cast<double>(days * 86400 + hh * 3600 + mi * 60) + ss;
}

// Must refuse the same records as parse_gpmf_device, because callers count devices by it without
// decoding them. The walk goes to the end even once a name is found: a later DVNM replaces it, and
// a later DVID may refuse the device.
std::optional<KlvRecord> gpmf_device_name_record(const KlvRecord& rec) {
  if (rec.fourcc != fourcc("DEVC") || rec.type_char != 0) return std::nullopt;
  KlvRecord name{};
  KlvCursor c{rec.payload};
  while (auto r = next_klv_record(c)) {
    if (r->fourcc == fourcc("DVNM")) {
      name = *r;
    } else if (r->fourcc == fourcc("DVID") && r->type_char == 'F' && r->payload.size() < 4) {
      return std::nullopt;
    }
  }
  return name;
}

std::optional<std::string> gpmf_device_name(const KlvRecord& rec) {
  const auto name = gpmf_device_name_record(rec);
  if (!name) return std::nullopt;
  return gpmf_record_text(*name);
}

std::optional<GpmfDevice> parse_gpmf_device(const KlvRecord& rec) {
  if (rec.fourcc != fourcc("DEVC") || rec.type_char != 0) return std::nullopt;
  GpmfDevice d;
  KlvCursor c{rec.payload};
  while (auto r = next_klv_record(c)) {
    if (r->fourcc == fourcc("DVNM")) {
      d.name = gpmf_record_text(*r);
    } else if (r->fourcc == fourcc("DVID")) {
      if (r->type_char == 'F') {
        // A four-character id that is too short drops the whole device, streams included.
        if (r->payload.size() < 4) return std::nullopt;
        d.device_fourcc = read_fourcc(r->payload.data());
      } else if (auto v = first_number(*r)) {
        d.device_id = clamp_u32(*v);
      }
    } else if (r->fourcc == fourcc("STRM")) {
      // Streams without a data record are left out, so positions in this list may differ from
      // those of the STRM records.
      if (auto s = parse_stream(*r)) d.streams.push_back(std::move(*s));
    } else if (r->type_char != 0) {
      GpmfProperty p;
      p.fourcc = r->fourcc;
      p.type_char = r->type_char;
      p.values = gpmf_record_numbers(*r);
      // These types get a text beside whatever numbers they yield; for other types the text stays
      // unset, which tells readers to format the values.
      switch (r->type_char) {
        case 'F':
        case 'G':
        case 'U':
        case 'c':
          p.text = gpmf_record_text(*r);
          break;
        default:
          break;
      }
      d.properties.push_back(std::move(p));
    }
  }
  return d;
}

// The cursor is a copy, so the caller's own position does not move. A record that fails to
// decompress is skipped, and the results then no longer match the DISP records by index.
std::vector<std::vector<std::uint8_t>> decompress_disp_records(KlvCursor cursor) {
  std::vector<std::vector<std::uint8_t>> out;
  while (auto r = next_klv_record(cursor)) {
    if (r->fourcc != fourcc("DISP") || r->type_char != '#') continue;
    if (auto d = decompress_gpmf_payload(r->payload)) out.push_back(std::move(d->bytes));
  }
  return out;
}

}  // namespace kelo::gpmf
