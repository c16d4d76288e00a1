#pragma once
// Splits comma-separated text into records and fields without copying.
//
// The dialect: fields separated by commas; a field that starts with a double quote runs to
// the matching closing quote, a doubled quote inside it standing for one quote, and any bytes
// after the closing quote up to the next separator belong to the field as written; a quote
// elsewhere in a field is an ordinary byte. CR, LF and CR LF each end a record and blank
// lines are skipped. A quoted field still open at the end of the text is an error: silently
// folding the rest of a file into one field would hide every following row.
//
// Call flow:
//   CsvTokenizer tok(text);
//   while (tok.next_record()) {
//     std::string_view f;
//     while (tok.next_field(f)) { ... }   // `f` stays valid until the next call
//     if (tok.failed()) { ... }
//   }
//
// Fields point into the text, except those that needed unquoting of doubled quotes or held
// bytes after their closing quote: those point into one scratch buffer reused for every such
// field, so the hot path allocates nothing.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vexo {

class CsvTokenizer {
 public:
  explicit CsvTokenizer(std::string_view text) : text_(text) {}

  // Moves to the next non-blank record; false at the end of the text.
  bool next_record() {
    in_record_ = false;
    if (failed_) return false;
    while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
    if (pos_ >= text_.size()) return false;
    record_begin_ = pos_;
    in_record_ = true;
    return true;
  }

  // The next field of the current record; false once the record has no more fields (or the
  // text ended inside a quoted field, see failed()).
  [[gnu::always_inline]] bool next_field(std::string_view& field) {
    if (!in_record_) return false;
    const std::size_t n = text_.size();
    if (pos_ < n && text_[pos_] == '"') {
      if (!quoted_field(field)) {
        in_record_ = false;
        failed_ = true;
        return false;
      }
    } else {
      const std::size_t begin = pos_;
      pos_ = static_cast<std::size_t>(find_break(text_.data() + pos_, text_.data() + n) -
                                      text_.data());
      field = text_.substr(begin, pos_ - begin);
    }
    if (pos_ < n && text_[pos_] == ',') {
      ++pos_;
    } else {
      in_record_ = false;  // at a line end or the end of the text
    }
    return true;
  }

  // Whether the text ended inside a quoted field.
  bool failed() const { return failed_; }
  // Byte offset where the current (or last) record starts.
  std::size_t record_begin() const { return record_begin_; }
  // Byte offset just past what has been read.
  std::size_t position() const { return pos_; }

 private:
  static bool is_break(char c) { return c == ',' || c == '\n' || c == '\r'; }

  // The first comma, CR or LF from `p`, eight bytes at a time: a byte equal to c is a zero
  // byte of w ^ c, and the lowest flagged byte of the zero-byte test is always a true one.
  static const char* find_break(const char* p, const char* end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    auto zero_bytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    while (end - p >= 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, p, 8);
      const std::uint64_t hits = zero_bytes(w ^ (kOnes * ',')) | zero_bytes(w ^ (kOnes * '\n')) |
                                 zero_bytes(w ^ (kOnes * '\r'));
      if (hits != 0) {
        if constexpr (std::endian::native == std::endian::little)
          return p + (std::countr_zero(hits) >> 3);
        break;  // big-endian: finish byte by byte
      }
      p += 8;
    }
    while (p != end && !is_break(*p)) ++p;
    return p;
  }

  // Reads a field that starts with a quote; false when the closing quote is missing.
  bool quoted_field(std::string_view& field) {
    const std::size_t n = text_.size();
    const std::size_t begin = pos_ + 1;
    std::size_t close = text_.find('"', begin);
    if (close == std::string_view::npos) return false;
    // The common case: "text" followed by a separator, a line end or the end.
    if (close + 1 >= n || is_break(text_[close + 1])) {
      field = text_.substr(begin, close - begin);
      pos_ = close + 1;
      return true;
    }
    scratch_.assign(text_.data() + begin, close - begin);
    std::size_t p = close + 1;
    for (;;) {
      if (p < n && text_[p] == '"') {  // doubled quote: one quote, still inside the quotes
        scratch_.push_back('"');
        close = text_.find('"', p + 1);
        if (close == std::string_view::npos) return false;
        scratch_.append(text_.data() + p + 1, close - p - 1);
        p = close + 1;
        continue;
      }
      // Past the closing quote: the rest up to the separator is kept as written.
      const std::size_t tail = p;
      while (p < n && !is_break(text_[p])) ++p;
      scratch_.append(text_.data() + tail, p - tail);
      break;
    }
    pos_ = p;
    field = scratch_;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t record_begin_ = 0;
  bool in_record_ = false;
  bool failed_ = false;
  std::string scratch_;
};

}  // namespace vexo
