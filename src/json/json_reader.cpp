// The pull reader: tokens, strings, numbers, skipping, containers and the error texts.
// The texts and their positions follow the common Rust JSON reader, whose wording our
// files' readers have always reported.

#include "json/json_reader.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "base/unicode.h"
#include "json/json_writer.h"
#include "json/reader_access.h"

namespace vexo::json {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A string as Rust's Debug shows it in error texts: "a\"b\n".
std::string debug_quoted(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    // Through unsigned char, UTF-8 bytes from 0x80 up stay above the 0x20 test below and are
    // copied as they are; a signed char would make them negative.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

// Decimal exponent of the first significant digit of a number text that std::from_chars
// found out of range: non-negative means too large, negative means it underflows to zero.
long long magnitude_of(std::string_view text) {
  // Works on the text alone, since from_chars reports too large and too small with the same error
  // code. "123e400" has its first digit at 10^2 and gives 402; "0.001e-400" gives −3 − 400 = −403.
  std::size_t i = text[0] == '-' ? 1 : 0;
  long long int_digits = 0;
  long long first = std::numeric_limits<long long>::min();  // exponent of the first non-zero digit
  long long place = 0;
  // The count must be known first: the first digit's exponent is the number of integer digits
  // after it.
  for (; i < text.size() && is_digit(text[i]); ++i) ++int_digits;
  i = text[0] == '-' ? 1 : 0;
  for (; i < text.size() && is_digit(text[i]); ++i, ++place) {
    if (text[i] != '0' && first == std::numeric_limits<long long>::min())
      first = int_digits - 1 - place;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    // Fraction digits count down from −1, so in "0.05" the 5 gives −2; they matter only when the
    // integer part was all zeros.
    for (long long k = 1; i < text.size() && is_digit(text[i]); ++i, ++k) {
      if (text[i] != '0' && first == std::numeric_limits<long long>::min()) first = -k;
    }
  }
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      // Stops growing at ten digits, so a very long exponent keeps its sign and stays huge without
      // overflowing.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  if (first == std::numeric_limits<long long>::min()) return -1;  // all zeros
  return first + exponent;
}

}  // namespace

double Number::as_double() const {
  switch (kind) {
    case Kind::Unsigned:
      return static_cast<double>(u);
    case Kind::Signed:
      return static_cast<double>(i);
    case Kind::Float:
      return f;
  }
  return f;
}

namespace {

// Consumes the rest of a keyword whose first letter has been seen.
Result<void> parse_ident(Reader& r, std::string_view rest, std::string_view doc, std::size_t& pos) {
  // `pos` must be the reader's own position, because r.error reports from there. Each byte is
  // consumed before it is compared, so the column reported is that of the byte that did not match.
  for (const char c : rest) {
    if (pos >= doc.size()) return r.error("EOF while parsing a value");
    if (doc[pos++] != c) return r.error("expected ident");
  }
  return Ok();
}

std::string_view keyword_of(Token t) {
  return t == Token::Null ? "null" : t == Token::True ? "true" : "false";
}

// Consumes the keyword (null, true or false) that `t` announced.
Result<void> parse_keyword(Reader& r, Token t, std::string_view doc, std::size_t& pos) {
  // peek chose the token by its first letter, so only the rest is left to compare. The caller must
  // have peeked just before, which leaves `pos` on that letter.
  ++pos;
  return parse_ident(r, keyword_of(t).substr(1), doc, pos);
}

}  // namespace

// [SECTION] Errors

Error Reader::error_at(std::size_t index, std::string_view message) const {
  // Line and column are counted afresh from the start on each error, so reading itself keeps no
  // line count. Columns are in bytes, not characters, and a newline just before `index` gives
  // column 0 of the next line.
  std::size_t line = 1;
  std::size_t column = 0;
  for (std::size_t k = 0; k < index && k < doc_.size(); ++k) {
    if (doc_[k] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return Err(fmt::format("{} at line {} column {}", message, line, column));
}

// For a byte already consumed: pos_ lies just past it, so the count of bytes before pos_ is its
// column.
Error Reader::error(std::string_view message) const {
  return error_at(pos_, message);
}

// For a byte seen but not consumed, hence the one extra. With `[1 x]` and pos_ on the x at offset
// 3, the column is 4. At the end of the document it stays at the last byte.
Error Reader::peek_error(std::string_view message) const {
  return error_at(std::min(pos_ + 1, doc_.size()), message);
}

Error Reader::invalid_type_of(std::string_view found, std::string_view expecting) const {
  return error(fmt::format("invalid type: {}, expected {}", found, expecting));
}

Error Reader::invalid_value(std::string_view found, std::string_view expecting) const {
  return error(fmt::format("invalid value: {}, expected {}", found, expecting));
}

Error Reader::invalid_length(std::size_t n, std::string_view expecting) const {
  return error(fmt::format("invalid length {}, expected {}", n, expecting));
}

std::string Reader::describe(const Number& n) {
  switch (n.kind) {
    case Number::Kind::Unsigned:
      return fmt::format("integer `{}`", n.u);
    case Number::Kind::Signed:
      return fmt::format("integer `{}`", n.i);
    case Number::Kind::Float:
      return fmt::format("floating point `{}`", format_f64(n.f));
  }
  return {};
}

Error Reader::invalid_type(std::string_view expecting) {
  std::string found;
  switch (peek()) {
    case Token::End:
      return peek_error("EOF while parsing a value");
    case Token::Null:
    case Token::True:
    case Token::False: {
      const Token t = peek();
      if (auto ok = parse_keyword(*this, t, doc_, pos_); !ok) return std::move(ok).take_error();
      found = t == Token::Null ? "null" : fmt::format("boolean `{}`", keyword_of(t));
      break;
    }
    case Token::Number: {
      // Called only with a number ahead, so read_number cannot come back to invalid_type and loop.
      auto n = read_number(expecting);
      if (!n) return std::move(n).take_error();
      found = describe(*n);
      break;
    }
    case Token::String: {
      ++pos_;
      auto s = ReaderAccess::parse_string(*this);
      if (!s) return std::move(s).take_error();
      found = "string " + debug_quoted(*s);
      break;
    }
    case Token::Array:
      found = "sequence";
      break;
    case Token::Object:
      found = "map";
      break;
    case Token::Other:
      return peek_error("expected value");
  }
  return invalid_type_of(found, expecting);
}

// [SECTION] Tokens

int ReaderAccess::peek_byte(Reader& r) {
  while (r.pos_ < r.doc_.size() && is_space(r.doc_[r.pos_])) ++r.pos_;
  // The cast keeps byte 0xFF apart from −1, the mark for the end.
  return r.pos_ < r.doc_.size() ? static_cast<unsigned char>(r.doc_[r.pos_]) : -1;
}

// Moves past whitespace but not into the value, so repeated calls agree. The answer rests on one
// byte: `nope` is announced as Null and fails later in parse_keyword.
Token Reader::peek() {
  const int b = ReaderAccess::peek_byte(*this);
  switch (b) {
    case -1:
      return Token::End;
    case 'n':
      return Token::Null;
    case 't':
      return Token::True;
    case 'f':
      return Token::False;
    case '"':
      return Token::String;
    case '[':
      return Token::Array;
    case '{':
      return Token::Object;
    default:
      return b == '-' || (b >= '0' && b <= '9') ? Token::Number : Token::Other;
  }
}

Result<void> Reader::finish() {
  if (peek() != Token::End) return peek_error("trailing characters");
  return Ok();
}

// [SECTION] Scalars

Result<bool> Reader::read_null_if_present() {
  if (peek() != Token::Null) return false;
  if (auto ok = parse_keyword(*this, Token::Null, doc_, pos_); !ok)
    return std::move(ok).take_error();
  return true;
}

Result<bool> Reader::read_boolean() {
  const Token t = peek();
  if (t == Token::End) return peek_error("EOF while parsing a value");
  if (t != Token::True && t != Token::False) return invalid_type("a boolean");
  if (auto ok = parse_keyword(*this, t, doc_, pos_); !ok) return std::move(ok).take_error();
  return t == Token::True;
}

// Checks the JSON grammar by hand while moving pos_, then converts. Plain integers are built digit
// by digit and stay exact; a fraction, an exponent or too many digits sends the text to
// from_chars. `expecting` is used only when the next value is no number.
Result<Number> Reader::read_number(std::string_view expecting) {
  const Token t = peek();
  if (t == Token::End) return peek_error("EOF while parsing a value");
  if (t != Token::Number) return invalid_type(expecting);
  const std::size_t start = pos_;
  const bool negative = doc_[pos_] == '-';
  if (negative) ++pos_;
  if (pos_ >= doc_.size()) return error("invalid number");
  bool is_float = false;
  std::uint64_t u = 0;
  if (doc_[pos_] == '0') {
    ++pos_;
    if (pos_ < doc_.size() && is_digit(doc_[pos_])) return peek_error("invalid number");
  } else if (is_digit(doc_[pos_])) {
    for (; pos_ < doc_.size() && is_digit(doc_[pos_]); ++pos_) {
      const auto d = static_cast<std::uint64_t>(doc_[pos_] - '0');
      // Tests before multiplying. The largest 64-bit value is 18446744073709551615: with u =
      // 1844674407370955161 a next digit 5 still fits, a 6 does not. From then on u may wrap, but
      // is_float keeps it from being read.
      if (u > (std::numeric_limits<std::uint64_t>::max() - d) / 10) is_float = true;  // too long
      u = u * 10 + d;
    }
  } else {
    ++pos_;
    return error("invalid number");
  }
  if (pos_ < doc_.size() && doc_[pos_] == '.') {
    is_float = true;
    ++pos_;
    if (pos_ >= doc_.size()) return peek_error("EOF while parsing a value");
    if (!is_digit(doc_[pos_])) return peek_error("invalid number");
    while (pos_ < doc_.size() && is_digit(doc_[pos_])) ++pos_;
  }
  if (pos_ < doc_.size() && (doc_[pos_] == 'e' || doc_[pos_] == 'E')) {
    is_float = true;
    ++pos_;
    if (pos_ < doc_.size() && (doc_[pos_] == '+' || doc_[pos_] == '-')) ++pos_;
    if (pos_ >= doc_.size()) return error("EOF while parsing a value");
    if (!is_digit(doc_[pos_])) {
      ++pos_;
      return error("invalid number");
    }
    while (pos_ < doc_.size() && is_digit(doc_[pos_])) ++pos_;
  }
  Number n;
  if (!is_float) {
    // 2^63 has no positive counterpart in int64, so it cannot be cast and then negated like
    // smaller magnitudes. −9223372036854775808 is therefore mapped directly, and the next integer
    // below it becomes a float.
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
    if (!negative) {
      n.kind = Number::Kind::Unsigned;
      n.u = u;
    } else if (u == 0 || u > kMinMagnitude) {  // -0 and beyond i64 are floats, as in Rust
      n.kind = Number::Kind::Float;
      n.f = -static_cast<double>(u);
    } else {
      n.kind = Number::Kind::Signed;
      n.i = u == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                               : -static_cast<std::int64_t>(u);
    }
    return n;
  }
  const std::string_view text = doc_.substr(start, pos_ - start);
  double value = 0.0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars leaves `value` untouched when out of range, so the two cases are settled here:
    // `1e400` is an error, `-1e-400` becomes −0.0.
    if (magnitude_of(text) >= 0) return error("number out of range");
    value = negative ? -0.0 : 0.0;
  } else if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
    return error("invalid number");
  }
  n.kind = Number::Kind::Float;
  n.f = value;
  return n;
}

// pos_ must be just past the opening quote; on success it ends past the closing one. The view
// returned points into the document when the text has no escape, otherwise into scratch_, which
// the next string with an escape overwrites. Callers that keep the text must copy it, as read_text
// does.
Result<std::string_view> ReaderAccess::parse_string(Reader& r) {
  const std::string_view doc = r.doc_;
  std::size_t& pos = r.pos_;
  const std::size_t start = pos;
  // Fast path: no escape, the text is a view into the document.
  while (pos < doc.size()) {
    const auto c = static_cast<unsigned char>(doc[pos]);
    if (c == '"') {
      const std::string_view text = doc.substr(start, pos - start);
      ++pos;
      if (!unicode::is_valid_utf8(text)) return r.error("invalid unicode code point");
      return text;
    }
    // pos stays on the backslash; the slow loop below reads it again after the part before it is
    // copied.
    if (c == '\\') break;
    if (c < 0x20) {
      ++pos;
      return r.error("control character (\\u0000-\\u001F) found while parsing a string");
    }
    ++pos;
  }
  std::string& out = r.scratch_;
  out.assign(doc.substr(start, pos - start));
  // Reads the four hexadecimal digits of a \u escape.
  auto hex4 = [&]() -> Result<std::uint32_t> {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      if (pos >= doc.size()) return r.error("EOF while parsing a string");
      const int h = hex_value(doc[pos++]);
      if (h < 0) return r.error("invalid escape");
      v = v * 16 + static_cast<std::uint32_t>(h);
    }
    return v;
  };
  while (true) {
    if (pos >= doc.size()) return r.error("EOF while parsing a string");
    const auto c = static_cast<unsigned char>(doc[pos++]);
    if (c == '"') break;
    if (c < 0x20)
      return r.error("control character (\\u0000-\\u001F) found while parsing a string");
    if (c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    if (pos >= doc.size()) return r.error("EOF while parsing a string");
    switch (doc[pos++]) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        auto first = hex4();
        if (!first) return std::move(first).take_error();
        std::uint32_t cp = *first;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return r.error("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (pos >= doc.size()) return r.error("EOF while parsing a string");
          if (doc[pos] != '\\') return r.peek_error("unexpected end of hex escape");
          ++pos;
          if (pos >= doc.size()) return r.error("EOF while parsing a string");
          if (doc[pos] != 'u') return r.peek_error("unexpected end of hex escape");
          ++pos;
          auto second = hex4();
          if (!second) return std::move(second).take_error();
          if (*second < 0xDC00 || *second > 0xDFFF) {
            return r.error("lone leading surrogate in hex escape");
          }
          cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
        }
        unicode::append_utf8(out, static_cast<char32_t>(cp));
        break;
      }
      default:
        return r.error("invalid escape");
    }
  }
  // Raw bytes were copied one at a time, so multi-byte characters can only be checked once the
  // text is whole.
  if (!unicode::is_valid_utf8(out)) return r.error("invalid unicode code point");
  return std::string_view(out);
}

Result<std::string_view> Reader::read_string(std::string_view expecting) {
  const Token t = peek();
  if (t == Token::End) return peek_error("EOF while parsing a value");
  if (t != Token::String) return invalid_type(expecting);
  ++pos_;
  return ReaderAccess::parse_string(*this);
}

// [SECTION] Containers

Result<void> Reader::enter() {
  // Skips to the bracket and steps over it without looking which one it is, so the caller must
  // have seen Array or Object.
  ReaderAccess::peek_byte(*this);
  if (--remaining_depth_ == 0) {
    // Gives the level back, as no container was opened. A starting value of N therefore allows N −
    // 1 open containers; leave_object and end_sequence return a level on success.
    ++remaining_depth_;
    return peek_error("recursion limit exceeded");
  }
  ++pos_;
  return Ok();
}

Result<void> ReaderAccess::parse_colon(Reader& r) {
  const int b = peek_byte(r);
  if (b == ':') {
    ++r.pos_;
    return Ok();
  }
  if (b == -1) return r.peek_error("EOF while parsing an object");
  return r.peek_error("expected `:`");
}

// Separator handling shared by objects and arrays: the first byte of the next item, or
// `close` when the container ends here (not consumed).
Result<int> ReaderAccess::next_item(Reader& r, bool& first, char close, std::string_view eof_text,
                                    std::string_view comma_or_end_text) {
  // `first` must be true when a container begins and is cleared at the first item, which alone may
  // come without a comma. In `[1,2]` the calls return '1', '2' and then ']'. In `[,1]` the first
  // call returns ',' and the reading of the value reports it.
  int b = peek_byte(r);
  if (b == close) return b;
  if (b == -1) return r.peek_error(eof_text);
  if (first) {
    first = false;
  } else if (b == ',') {
    ++r.pos_;
    b = peek_byte(r);
  } else {
    return r.peek_error(comma_or_end_text);
  }
  if (b == close) return r.peek_error("trailing comma");
  if (b == -1) return r.peek_error("EOF while parsing a value");
  return b;
}

// Reads a key and its colon, leaving the reader before the value, which the caller must read or
// skip before the next call. False means the brace is ahead and leave_object must consume it.
Result<bool> Reader::next_member(bool& first, std::string_view& key) {
  auto b = ReaderAccess::next_item(*this, first, '}', "EOF while parsing an object",
                                   "expected `,` or `}`");
  if (!b) return std::move(b).take_error();
  if (*b == '}') return false;
  if (*b != '"') return peek_error("key must be a string");
  ++pos_;
  auto k = ReaderAccess::parse_string(*this);
  if (!k) return std::move(k).take_error();
  key = *k;
  if (auto colon = ReaderAccess::parse_colon(*this); !colon) return std::move(colon).take_error();
  return true;
}

// After next_member returned false the brace is certain; the errors below are for a caller that
// stops earlier, with members still unread.
Result<void> Reader::leave_object() {
  const int b = ReaderAccess::peek_byte(*this);
  if (b == '}') {
    ++pos_;
    ++remaining_depth_;
    return Ok();
  }
  if (b == ',') return peek_error("trailing comma");
  if (b == -1) return peek_error("EOF while parsing an object");
  return peek_error("trailing characters");
}

Result<bool> Reader::next_element(bool& first) {
  auto b =
      ReaderAccess::next_item(*this, first, ']', "EOF while parsing a list", "expected `,` or `]`");
  if (!b) return std::move(b).take_error();
  return *b != ']';
}

Result<void> Reader::leave_array() {
  return ReaderAccess::end_sequence(*this);
}

// A caller may stop after a fixed number of elements, so more can remain. After two reads of
// `[1,2,3]` the error is "trailing characters"; of `[1,2,]` it is "trailing comma".
Result<void> ReaderAccess::end_sequence(Reader& r) {
  const int b = peek_byte(r);
  if (b == ']') {
    ++r.pos_;
    ++r.remaining_depth_;
    return Ok();
  }
  if (b == ',') {
    ++r.pos_;
    if (peek_byte(r) == ']') return r.peek_error("trailing comma");
    return r.peek_error("trailing characters");
  }
  if (b == -1) return r.peek_error("EOF while parsing a list");
  return r.peek_error("trailing characters");
}

// Drops one value of any kind while still checking its syntax. Nested containers recurse, and
// enter's depth limit bounds that recursion.
Result<void> Reader::skip_value() {
  switch (peek()) {
    case Token::End:
      return peek_error("EOF while parsing a value");
    case Token::Null:
    case Token::True:
    case Token::False: {
      return parse_keyword(*this, peek(), doc_, pos_);
    }
    case Token::Number: {
      // Syntax only: a dropped value is never converted, so no range applies to it.
      auto n = read_number("a number");
      // The position follows the message, so only the start is compared. By then read_number has
      // moved past the whole number, and skipping can go on.
      if (!n && n.error().rfind("number out of range", 0) != 0) return std::move(n).take_error();
      return Ok();
    }
    case Token::String: {
      ++pos_;
      // This can overwrite scratch_, and with it a key from next_member that the caller still
      // holds.
      auto s = ReaderAccess::parse_string(*this);
      if (!s) return std::move(s).take_error();
      return Ok();
    }
    case Token::Array: {
      if (auto ok = enter(); !ok) return ok;
      bool first = true;
      while (true) {
        auto more = next_element(first);
        if (!more) return std::move(more).take_error();
        if (!*more) break;
        if (auto ok = skip_value(); !ok) return ok;
      }
      return leave_array();
    }
    case Token::Object: {
      if (auto ok = enter(); !ok) return ok;
      bool first = true;
      std::string_view key;
      while (true) {
        auto more = next_member(first, key);
        if (!more) return std::move(more).take_error();
        if (!*more) break;
        if (auto ok = skip_value(); !ok) return ok;
      }
      return leave_object();
    }
    case Token::Other:
      return peek_error("expected value");
  }
  return Ok();
}

// [SECTION] Typed readers

namespace {

// `name` is the expected type in the error texts. For u8, 256 and −1 are invalid values; 3.0 is an
// invalid type, and so are −0 and integers past 64 bits, which read_number returns as floats.
template <class T>
Result<T> read_unsigned(Reader& r, std::string_view name) {
  auto n = r.read_number(name);
  if (!n) return std::move(n).take_error();
  switch (n->kind) {
    case Number::Kind::Unsigned:
      // Compared at 64 bits, before the cast could cut it: 256 would become 0 as a u8.
      if (n->u > std::numeric_limits<T>::max()) return r.invalid_value(Reader::describe(*n), name);
      return static_cast<T>(n->u);
    case Number::Kind::Signed:
      return r.invalid_value(Reader::describe(*n), name);
    case Number::Kind::Float:
      return r.invalid_type_of(Reader::describe(*n), name);
  }
  return r.invalid_type_of(Reader::describe(*n), name);
}

}  // namespace

Result<bool> read_bool(Reader& r) {
  return r.read_boolean();
}
Result<std::uint8_t> read_u8(Reader& r) {
  return read_unsigned<std::uint8_t>(r, "u8");
}
Result<std::uint32_t> read_u32(Reader& r) {
  return read_unsigned<std::uint32_t>(r, "u32");
}
Result<std::uint64_t> read_u64(Reader& r) {
  return read_unsigned<std::uint64_t>(r, "u64");
}

Result<std::int64_t> read_i64(Reader& r) {
  auto n = r.read_number("i64");
  if (!n) return std::move(n).take_error();
  switch (n->kind) {
    case Number::Kind::Unsigned:
      // read_number gives non-negative integers as Unsigned, so the upper limit is tested here;
      // the lower one was settled there.
      if (n->u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return r.invalid_value(Reader::describe(*n), "i64");
      }
      return static_cast<std::int64_t>(n->u);
    case Number::Kind::Signed:
      return n->i;
    case Number::Kind::Float:
      return r.invalid_type_of(Reader::describe(*n), "i64");
  }
  return r.invalid_type_of(Reader::describe(*n), "i64");
}

Result<double> read_f64(Reader& r) {
  auto n = r.read_number("f64");
  if (!n) return std::move(n).take_error();
  return n->as_double();
}

Result<float> read_f32(Reader& r) {
  auto n = r.read_number("f32");
  if (!n) return std::move(n).take_error();
  const double d = n->as_double();
  // Rounds to the nearest 32-bit value; beyond the largest one by half a step or more the
  // value is infinite (a plain cast would be undefined there).
  constexpr double kMax = std::numeric_limits<float>::max();
  // kMax plus half a step: 2^128 − 2^103. `1e39` becomes infinite, while `3.4028235e38` lies
  // between kMax and this limit and becomes kMax.
  constexpr double kOverflow = 0x1.ffffffp127;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  if (std::fabs(d) >= kOverflow) return d > 0 ? kInf : -kInf;
  if (std::fabs(d) > kMax) return static_cast<float>(std::copysign(kMax, d));
  return static_cast<float>(d);
}

Result<std::string> read_text(Reader& r) {
  auto s = r.read_string("a string");
  if (!s) return std::move(s).take_error();
  // Copied because the view may point into scratch_, which a later string can overwrite.
  return std::string(*s);
}

}  // namespace vexo::json
