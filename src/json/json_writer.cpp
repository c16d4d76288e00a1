// The two output forms of the JSON writer. One flag (has the innermost container received
// a value yet?) and the depth are all the state the layout needs, so writing allocates
// nothing beyond the growth of the caller's buffer.

#include "json/json_writer.h"

#include <charconv>

namespace vexo::json {
namespace {

void append_quoted(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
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
  if (has_value_) out_ += ',';
  if (pretty_) newline_indent();
  append_quoted(out_, name);
  out_ += pretty_ ? ": " : ":";
  after_key_ = true;
}

void Writer::null() {
  before_value();
  out_ += "null";
  has_value_ = true;
}

void Writer::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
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
