// The two output forms of the JSON writer. One flag (has the innermost container received
// a value yet?) and the depth are all the state the layout needs, so writing allocates
// nothing beyond the growth of the caller's buffer.

#include "json/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace vexo::json {
namespace {

bool needs_escape(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\';
}

// The length of the prefix that goes out as it is. Eight bytes at a time while none of
// them is a control character, a quote or a backslash (the word tests tell whether such a
// byte is there, not where; the byte loop finds it).
std::size_t plain_prefix(std::string_view s) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const auto has_zero_byte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHigh) != 0; };
  std::size_t n = 0;
  for (; n + 8 <= s.size(); n += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + n, 8);
    const bool control = ((x - kOnes * 0x20) & ~x & kHigh) != 0;
    if (control || has_zero_byte(x ^ (kOnes * '"')) || has_zero_byte(x ^ (kOnes * '\\'))) break;
  }
  while (n < s.size() && !needs_escape(static_cast<unsigned char>(s[n]))) ++n;
  return n;
}

// `before` + the quoted text + `after` in one growth of the buffer: names and texts rarely
// need an escape, and the layout is written whole every frame.
bool append_plain_quoted(std::string& out, std::string_view before, std::string_view s,
                         std::string_view after) {
  if (plain_prefix(s) != s.size()) return false;
  const std::size_t at = out.size();
  out.resize(at + before.size() + s.size() + after.size() + 2);
  char* p = out.data() + at;
  p = std::copy(before.begin(), before.end(), p);
  *p++ = '"';
  p = std::copy(s.begin(), s.end(), p);
  *p++ = '"';
  std::copy(after.begin(), after.end(), p);
  return true;
}

void append_quoted(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (append_plain_quoted(out, {}, s, {})) return;
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

}  // namespace

void Writer::newline_indent() {
  out_ += '\n';
  out_.append(depth_ * 2, ' ');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (depth_ == 0) return;  // the top value
  if (has_value_) out_ += ',';
  if (pretty_) newline_indent();
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  ++depth_;
  has_value_ = false;
}

void Writer::end_object() {
  --depth_;
  if (pretty_ && has_value_) newline_indent();
  out_ += '}';
  has_value_ = true;
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  ++depth_;
  has_value_ = false;
}

void Writer::end_array() {
  --depth_;
  if (pretty_ && has_value_) newline_indent();
  out_ += ']';
  has_value_ = true;
}

void Writer::key(std::string_view name) {
  after_key_ = true;
  using namespace std::string_view_literals;
  if (!pretty_ && append_plain_quoted(out_, has_value_ ? ","sv : ""sv, name, ":"sv)) return;
  if (has_value_) out_ += ',';
  if (pretty_) newline_indent();
  append_quoted(out_, name);
  out_ += pretty_ ? ": " : ":";
}

void Writer::null() {
  before_value();
  out_.append("null", 4);
  has_value_ = true;
}

void Writer::boolean(bool value) {
  before_value();
  if (value) {
    out_.append("true", 4);
  } else {
    out_.append("false", 5);
  }
  has_value_ = true;
}

void Writer::u64(std::uint64_t value) {
  before_value();
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, res.ptr);
  has_value_ = true;
}

void Writer::f64(double value) {
  before_value();
  append_f64(out_, value);
  has_value_ = true;
}

void Writer::f32(float value) {
  before_value();
  append_f32(out_, value);
  has_value_ = true;
}

void Writer::string(std::string_view utf8) {
  before_value();
  append_quoted(out_, utf8);
  has_value_ = true;
}

void Writer::compact_text(std::string_view text) {
  before_value();
  out_ += text;
  has_value_ = true;
}

void Writer::begin_variant(std::string_view name) {
  begin_object();
  key(name);
}

void Writer::field_opt_f64(std::string_view k, const std::optional<double>& v) {
  key(k);
  v ? f64(*v) : null();
}

void Writer::field_opt_f32(std::string_view k, const std::optional<float>& v) {
  key(k);
  v ? f32(*v) : null();
}

void Writer::field_opt_string(std::string_view k, const std::optional<std::string>& v) {
  key(k);
  v ? string(*v) : null();
}

void Writer::field_opt_u64(std::string_view k, const std::optional<std::uint64_t>& v) {
  key(k);
  v ? u64(*v) : null();
}

}  // namespace vexo::json
