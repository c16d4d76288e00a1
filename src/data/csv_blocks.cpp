#include "data/csv_blocks.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/parallel_for.h"

namespace vexo {

namespace {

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

bool is_line_end(char c) {
  return c == '\n' || c == '\r';
}

struct BlockScan {
  std::size_t records = 0;
  bool quote = false;
  bool non_ascii = false;
  bool invalid_utf8 = false;
};

// Counts the records of text[begin, end) (runs of bytes other than CR and LF; the byte before
// `begin` is a line end or the header's end) and notes quotes and bytes outside ASCII.
BlockScan scan_block(std::string_view text, std::size_t begin, std::size_t end) {
  const char* p = text.data() + begin;
  const char* const stop = text.data() + end;
  BlockScan out;
  bool after_break = true;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i dq = _mm_set1_epi8('"');
  // Per byte: 0xFF where the byte is a line end; the one before the first chunk counts as one.
  __m128i earlier = _mm_insert_epi16(zero, 0xFF00, 7);
  __m128i high = zero;
  __m128i quotes = zero;
  __m128i counts = zero;  // records per byte lane, emptied before a lane can wrap
  __m128i total = zero;   // two 64-bit sums
  int chunks = 0;
  for (; stop - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
    // A record starts at a byte that is no line end and follows one.
    const __m128i before = _mm_or_si128(_mm_slli_si128(breaks, 1), _mm_srli_si128(earlier, 15));
    counts = _mm_sub_epi8(counts, _mm_andnot_si128(breaks, before));
    earlier = breaks;
    high = _mm_or_si128(high, v);
    quotes = _mm_or_si128(quotes, _mm_cmpeq_epi8(v, dq));
    if (++chunks == 255) {
      total = _mm_add_epi64(total, _mm_sad_epu8(counts, zero));
      counts = zero;
      chunks = 0;
    }
  }
  total = _mm_add_epi64(total, _mm_sad_epu8(counts, zero));
  out.records = static_cast<std::size_t>(_mm_cvtsi128_si64(total)) +
                static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
  out.quote = _mm_movemask_epi8(quotes) != 0;
  out.non_ascii = _mm_movemask_epi8(high) != 0;
  after_break = (_mm_movemask_epi8(earlier) & 0x8000) != 0;
#endif
  for (; p != stop; ++p) {
    const bool brk = is_line_end(*p);
    out.records += !brk && after_break;
    after_break = brk;
    out.quote |= *p == '"';
    out.non_ascii |= static_cast<unsigned char>(*p) >= 0x80;
  }
  return out;
}

// The offset just past the first line end at or after `at`; the text's end when none.
std::size_t cut_after_line_end(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  const auto* first = text.data() + at;
  const auto* last = text.data() + text.size();
  const auto* hit = std::find_if(first, last, is_line_end);
  return hit == last ? text.size() : static_cast<std::size_t>(hit - text.data()) + 1;
}

}  // namespace

std::size_t first_invalid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    while (n - i >= 16) {  // nearly every byte of a CSV file is ASCII
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (_mm_movemask_epi8(v) != 0) break;
      i += 16;
    }
    if (i >= n) break;
#endif
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = utf8_sequence_length(p, n, i);
    if (len == 0) return i;
    i += len;
  }
  return std::string_view::npos;
}

std::optional<CsvBlockPlan> plan_csv_blocks(std::string_view text, std::size_t begin,
                                            std::size_t block_bytes) {
  block_bytes = std::max<std::size_t>(block_bytes, 1);
  CsvBlockPlan plan;
  for (std::size_t at = std::min(begin, text.size()); at < text.size();) {
    const std::size_t end =
        cut_after_line_end(text, at + std::min(block_bytes - 1, text.size() - at));
    plan.blocks.push_back(CsvBlock{at, end, 0, 0});
    at = end;
  }
  std::vector<BlockScan> scans(plan.blocks.size());
  const auto scanned = parallel_for(plan.blocks.size(), [&](std::size_t i) {
    const CsvBlock& b = plan.blocks[i];
    scans[i] = scan_block(text, b.begin, b.end);
    // A block ends after a line end, so no multi-byte sequence crosses into the next one.
    if (scans[i].non_ascii &&
        first_invalid_utf8(text.substr(b.begin, b.end - b.begin)) != std::string_view::npos)
      scans[i].invalid_utf8 = true;
  });
  if (!scanned) return std::nullopt;
  for (std::size_t i = 0; i < plan.blocks.size(); ++i) {
    if (scans[i].quote || scans[i].invalid_utf8) return std::nullopt;
    plan.blocks[i].first_row = plan.rows;
    plan.blocks[i].rows = scans[i].records;
    plan.rows += scans[i].records;
  }
  return plan;
}

}  // namespace vexo
