#pragma once
// The JSON writer of every persisted document (preferences, layout files, circuit library,
// sidecars, glossary export, V3D header).
//
// One Writer appends one document to a caller's byte buffer, in one of two forms:
// - Compact: no whitespace at all: {"a":[1.0,2.0],"b":null}
// - Pretty: two spaces per level; each member or element on its own line; an empty list or
//   record stays on its key's line as [] or {}; the closing bracket of a non-empty
//   container stands on its own line at the container's indentation; no final line break.
//
// A record is written from its member table (json_record.h): an object of each member in
// the record's declaration order (every member, an absent optional one as null). Writing
// into memory cannot fail, so the writers return nothing.
//
// Numbers: a finite float is written with the shortest digits that read back to the same
// value at its own width (64 or 32 bits), in fixed notation when its decimal exponent E lies
// in −5…15 (64-bit) or −6…12 (32-bit), always with a point and a digit on each side
// (3.0, 0.5, -0.0, 1000000000000000.0), else as d[.ddd]e±X (1e+16, 2.5e-7). NaN and the
// infinities are written as null. Unsigned integers are plain decimal digits.
//
// Strings: UTF-8 as given; only the quotation mark, the backslash and the control
// characters are escaped (\b \t \n \f \r, else \u00xx in lower-case hexadecimal).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexo::json {

enum class Form : std::uint8_t { Compact, Pretty };

class Writer {
 public:
  // Appends to `out`, which must outlive the writer; earlier contents are kept.
  Writer(std::string& out, Form form) : out_(out), pretty_(form == Form::Pretty) {}

  Form form() const { return pretty_ ? Form::Pretty : Form::Compact; }

  // [SECTION] Containers. Inside an array each value is an element; inside an object each
  // value must follow a key().
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // Starts a member of the innermost object: separator, indentation, "key": (and the blank
  // of the pretty form). The next value written is the member's value.
  void key(std::string_view name);

  // [SECTION] Values
  void null();
  void boolean(bool value);
  void u64(std::uint64_t value);  // also serves u8 and u32 members
  void f64(double value);         // null when not finite
  void f32(float value);          // formatted from the 32-bit value itself; null when not finite
  void string(std::string_view utf8);
  // A value whose text another writer of the compact form wrote as its whole document: the
  // kept text of a record that has not changed since, spliced in place of writing it again.
  void compact_text(std::string_view text);

  // [SECTION] Enumerations
  // A variant without payload: its name as a string ("Rising").
  void unit_variant(std::string_view name) { string(name); }
  // A variant with a payload: {"Name": payload}. Write the payload (one value, or a
  // begin_object()…end_object() of its fields) between the two calls.
  void begin_variant(std::string_view name);
  void end_variant() { end_object(); }

  // [SECTION] Members of one scalar type: key then value.
  void field_null(std::string_view k) {
    key(k);
    null();
  }
  void field_bool(std::string_view k, bool v) {
    key(k);
    boolean(v);
  }
  void field_u8(std::string_view k, std::uint8_t v) {
    key(k);
    u64(v);
  }
  void field_u32(std::string_view k, std::uint32_t v) {
    key(k);
    u64(v);
  }
  void field_u64(std::string_view k, std::uint64_t v) {
    key(k);
    u64(v);
  }
  void field_f64(std::string_view k, double v) {
    key(k);
    f64(v);
  }
  void field_f32(std::string_view k, float v) {
    key(k);
    f32(v);
  }
  void field_string(std::string_view k, std::string_view v) {
    key(k);
    string(v);
  }
  void field_opt_f64(std::string_view k, const std::optional<double>& v);
  void field_opt_f32(std::string_view k, const std::optional<float>& v);
  void field_opt_string(std::string_view k, const std::optional<std::string>& v);
  void field_opt_u64(std::string_view k, const std::optional<std::uint64_t>& v);

 private:
  void before_value();
  void newline_indent();

  std::string& out_;
  bool pretty_;
  bool after_key_ = false;  // the next value is a member's value, not an array element
  bool has_value_ = false;  // the innermost open container already holds something
  std::size_t depth_ = 0;
};

// [SECTION] Number texts, shared with the reader's error messages.
// Appends the number form described above; "null" for NaN and the infinities.
void append_f64(std::string& out, double value);
void append_f32(std::string& out, float value);
std::string format_f64(double value);
std::string format_f32(float value);

// [SECTION] Composite values. `write_value(Writer&, const T&)` writes one element.

// null when absent, else the value.
template <class T, class F>
void write_optional(Writer& w, const std::optional<T>& value, F&& write_value) {
  if (value) {
    write_value(w, *value);
  } else {
    w.null();
  }
}

// A list or fixed array (any range with begin/end): [e0, e1, …]; [] when empty.
template <class Range, class F>
void write_list(Writer& w, const Range& values, F&& write_value) {
  w.begin_array();
  for (const auto& v : values) write_value(w, v);
  w.end_array();
}

// The element writers for plain values, to pass to write_optional / write_list.
inline void write_f64(Writer& w, double v) {
  w.f64(v);
}
inline void write_f32(Writer& w, float v) {
  w.f32(v);
}
inline void write_u8(Writer& w, std::uint8_t v) {
  w.u64(v);
}
inline void write_u32(Writer& w, std::uint32_t v) {
  w.u64(v);
}
inline void write_u64(Writer& w, std::uint64_t v) {
  w.u64(v);
}
inline void write_bool(Writer& w, bool v) {
  w.boolean(v);
}
inline void write_string(Writer& w, const std::string& v) {
  w.string(v);
}

// One whole document: a fresh buffer of 128 bytes' capacity holding `value` written by
// `write_top(Writer&, const T&)` in the given form, ending right after its last bracket.
template <class T, class F>
std::string write_document(const T& value, Form form, F&& write_top) {
  std::string out;
  out.reserve(128);
  Writer w(out, form);
  write_top(w, value);
  return out;
}

}  // namespace vexo::json
