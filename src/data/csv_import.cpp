#include "data/csv_import.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/atomic_file.h"
#include "base/platform.h"
#include "data/csv_cells.h"
#include "data/csv_clock.h"
#include "data/csv_tokenizer.h"
#include "windows/i18n.h"

namespace vexo {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Length of the well-formed UTF-8 sequence starting with the non-ASCII byte at `i`; 0 when
// the bytes there form none.
std::size_t utf8_sequence_length(const unsigned char* p, std::size_t n, std::size_t i) {
  const unsigned char c = p[i];
  std::size_t len = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (n - i < len || p[i + 1] < lo || p[i + 1] > hi) return 0;
  for (std::size_t k = 2; k < len; ++k) {
    if ((p[i + k] & 0xC0) != 0x80) return 0;
  }
  return len;
}

struct TextScan {
  std::size_t first_invalid_utf8 = kNone;  // offset of the first byte that starts no sequence
  std::size_t line_feeds = 0;              // LF bytes before that offset
};

// One pass over the text: UTF-8 validity and the LF count (for reserving), sixteen bytes at
// a time, since nearly every byte of a CSV file is ASCII.
TextScan scan_text(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  TextScan out;
  std::size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    while (n - i >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (_mm_movemask_epi8(v) != 0) break;  // a byte outside ASCII
      out.line_feeds += static_cast<std::size_t>(
          std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))));
      i += 16;
    }
#endif
    if (i >= n) break;
    if (p[i] < 0x80) {
      out.line_feeds += p[i] == '\n';
      ++i;
      continue;
    }
    const std::size_t len = utf8_sequence_length(p, n, i);
    if (len == 0) {
      out.first_invalid_utf8 = i;
      break;
    }
    i += len;
  }
  return out;
}

// Line number (from 1) of a byte offset; CR, LF and CR LF each end a line.
std::size_t line_of(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  const std::size_t end = std::min(offset, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
      ++line;
  }
  return line;
}

Error header_error(const std::string& why) {
  return Err(
      fmt::format(fmt::runtime(translate("En-tête illisible : {}", "Unreadable header: {}")), why));
}

Error row_error(const std::string& why) {
  return Err(
      fmt::format(fmt::runtime(translate("Ligne illisible : {}", "Unreadable row: {}")), why));
}

std::string invalid_utf8_text(std::string_view text, std::size_t offset) {
  return fmt::format(fmt::runtime(translate("texte UTF-8 invalide à la ligne {}",
                                            "invalid UTF-8 text on line {}")),
                     line_of(text, offset));
}

std::string open_quote_text(std::string_view text, std::size_t record_begin) {
  return fmt::format(fmt::runtime(translate("guillemet ouvert et jamais fermé depuis la ligne {}",
                                            "quote opened and never closed since line {}")),
                     line_of(text, record_begin));
}

std::string too_many_cells_text(std::string_view text, std::size_t record_begin) {
  return fmt::format(
      fmt::runtime(translate("trop de valeurs manquantes pour la taille du fichier, ligne {}",
                             "too many missing values for the size of the file, line {}")),
      line_of(text, record_begin));
}

// Short rows give NaN for their missing cells, so a tiny hostile file (a wide header, then
// thousands of one-byte rows) could ask for gigabytes. A full row spends at least a byte per
// cell; allow sixteen cells per byte of the file, and four million cells whatever its size.
std::size_t cell_budget(std::size_t bytes) {
  constexpr std::size_t kFloor = std::size_t{1} << 22;
  constexpr std::size_t kPerByte = 16;
  if (bytes > std::numeric_limits<std::size_t>::max() / kPerByte)
    return std::numeric_limits<std::size_t>::max();
  return std::max(kFloor, bytes * kPerByte);
}

}  // namespace

Result<Dataset> import_csv_bytes(std::string_view bytes, std::string source) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const TextScan scan = scan_text(bytes);
  const std::size_t bad_utf8 = scan.first_invalid_utf8;
  CsvTokenizer tok(bytes);
  std::string_view field;

  std::vector<std::string> names;
  if (tok.next_record()) {
    while (tok.next_field(field)) names.emplace_back(field);
  }
  if (tok.failed()) return header_error(open_quote_text(bytes, tok.record_begin()));
  if (bad_utf8 != kNone && bad_utf8 < tok.position())
    return header_error(invalid_utf8_text(bytes, bad_utf8));
  if (names.size() < 2) {
    return Err(translate("Le CSV doit contenir une colonne temps et au moins un canal.",
                         "The CSV needs a time column and at least one channel."));
  }

  const std::size_t channel_count = names.size() - 1;
  const std::size_t max_rows = cell_budget(bytes.size()) / channel_count;
  // About one row per line feed; files with CR alone grow their columns as they go.
  const std::size_t reserve_rows = std::min(scan.line_feeds + 1, max_rows);
  std::vector<std::vector<double>> columns(channel_count);
  for (auto& col : columns) col.reserve(reserve_rows);
  std::vector<std::int64_t> stamps;
  stamps.reserve(reserve_rows);
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

  while (tok.next_record()) {
    if (stamps.size() >= max_rows) return row_error(too_many_cells_text(bytes, tok.record_begin()));
    std::int64_t stamp = kNoStamp;
    if (tok.next_field(field)) stamp = parse_cell_stamp(field);
    std::size_t k = 0;
    while (k < channel_count && tok.next_field(field))
      columns[k++].push_back(parse_cell_number(field));
    while (tok.next_field(field)) {
    }  // cells beyond the last channel are ignored
    if (tok.failed()) return row_error(open_quote_text(bytes, tok.record_begin()));
    if (bad_utf8 != kNone && bad_utf8 < tok.position())
      return row_error(invalid_utf8_text(bytes, bad_utf8));
    for (; k < channel_count; ++k) columns[k].push_back(kNaN);
    stamps.push_back(stamp);
  }
  if (stamps.empty()) {
    return Err(
        translate("Aucune donnée exploitable dans le fichier.", "No usable data in the file."));
  }

  CsvTimeBase clock = build_csv_time_base(stamps);
  Dataset ds;
  ds.source = std::move(source);
  ds.time = std::move(clock.time);
  ds.epoch_utc = clock.epoch_utc;
  ds.channels.reserve(channel_count);
  for (std::size_t k = 0; k < channel_count; ++k) {
    Channel ch;
    ch.name = std::move(names[k + 1]);
    ch.values = std::move(columns[k]);
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

Result<Dataset> import_csv(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) {
    return Err(
        fmt::format(fmt::runtime(translate("Ouverture impossible : {}", "Cannot open file: {}")),
                    bytes.error()));
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return import_csv_bytes(text, platform::path_display(path));
}

}  // namespace vexo
