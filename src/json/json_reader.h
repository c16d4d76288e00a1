#pragma once
// The strict pull reader of every persisted JSON document.
//
// A Reader walks the bytes of one document. Whitespace is space, tab, line feed and
// carriage return only; containers nest at most 127 levels (the 128th opening bracket
// fails with "recursion limit exceeded"); strings must be valid UTF-8 without raw control
// characters, escapes \uXXXX with surrogate pairs included; numbers beyond the 64-bit float
// range fail with "number out of range"; a comma before a closing bracket fails with
// "trailing comma"; anything but whitespace after the top value fails with
// "trailing characters".
//
// Every error is one English text in the wording of the common Rust reader (serde_json),
// ending with " at line L column C": line from 1, column = the number of bytes of that line
// read so far (the offending byte included when it was only looked at).
//
// Typed readers of one value have the shape `Result<T> read_x(Reader&)`, so that they can
// be passed as template arguments to the record helpers of json_record.h. The record,
// enumeration, optional, list and fixed-array helpers live there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vexo::json {

// What the next value is, judged by its first byte after whitespace.
enum class Token : std::uint8_t { Null, True, False, Number, String, Array, Object, End, Other };

// A number as written: integers stay integers so that integer members can refuse a
// fraction or a negative value with the proper message.
struct Number {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t u = 0;  // Kind::Unsigned
  std::int64_t i = 0;   // Kind::Signed (always negative)
  double f = 0.0;       // Kind::Float
  double as_double() const;
};

class Reader {
 public:
  // The document must outlive the reader.
  explicit Reader(std::string_view document) : doc_(document) {}

  // [SECTION] Position
  // Skips whitespace and tells what comes next (End at the end of the document).
  Token peek();
  std::size_t offset() const { return pos_; }
  // After the top value: only whitespace may follow, else "trailing characters".
  Result<void> finish();

  // [SECTION] Scalars
  // Consumes a null when one comes next and says whether it did.
  Result<bool> read_null_if_present();
  // true/false; anything else is an invalid type "expected a boolean".
  Result<bool> read_boolean();
  // Any JSON number; anything else is an invalid type "expected <expecting>".
  Result<Number> read_number(std::string_view expecting);
  // A string, escapes decoded. The view points into the document or into the reader's
  // scratch buffer and stays valid until the next read. Anything else is an invalid type
  // "expected <expecting>".
  Result<std::string_view> read_string(std::string_view expecting = "a string");
  // Reads one well-formed value of any kind and drops it (nesting limit included).
  Result<void> skip_value();

  // [SECTION] Containers, for readers that walk members themselves. The caller has seen
  // the opening bracket with peek(); `first` starts true for each container.
  // Consumes "{" or "[" and takes one nesting level.
  Result<void> enter();
  // Before each member: handles the separating comma, a trailing comma and the end. On
  // true the key has been read into `key` (valid until the next read) and the colon
  // consumed; on false the closing brace is next and leave_object() must follow.
  Result<bool> next_member(bool& first, std::string_view& key);
  Result<void> leave_object();
  // Before each element: true when an element follows; on false the closing bracket is
  // next and leave_array() must follow.
  Result<bool> next_element(bool& first);
  Result<void> leave_array();

  // [SECTION] Errors, each with the position suffix.
  // At the current position (after what was consumed).
  Error error(std::string_view message) const;
  // Counting the next byte too (what was only looked at).
  Error peek_error(std::string_view message) const;
  // "invalid type: <found>, expected <expecting>": reads the value found (so that its
  // description and the position follow it) and describes it: null, boolean `true`,
  // integer `5`, floating point `1.5`, string "x", sequence, map.
  Error invalid_type(std::string_view expecting);
  // "invalid type: <found>, expected <expecting>" for a value already read.
  Error invalid_type_of(std::string_view found, std::string_view expecting) const;
  // "invalid value: <found>, expected <expecting>" for a value already read.
  Error invalid_value(std::string_view found, std::string_view expecting) const;
  // "invalid length <n>, expected <expecting>".
  Error invalid_length(std::size_t n, std::string_view expecting) const;

  // How a number appears in error texts: integer `-1`, floating point `1.5`.
  static std::string describe(const Number& n);

 private:
  friend struct ReaderAccess;
  Error error_at(std::size_t index, std::string_view message) const;
  std::string_view doc_;
  std::size_t pos_ = 0;
  int remaining_depth_ = 128;
  std::string scratch_;
};

// [SECTION] Typed readers of one value. Integer readers refuse fractions and exponents
// ("invalid type: floating point `1.5`, expected u32"), values out of their range ("invalid
// value: integer `-1`, expected u32"; below the i64 range a number is read as a float, so
// i64 refuses it as a floating point); float readers take any JSON number (f32: the nearest
// 32-bit value); none of them takes null (see read_optional in json_record.h).
Result<bool> read_bool(Reader& r);
Result<std::uint8_t> read_u8(Reader& r);
Result<std::uint32_t> read_u32(Reader& r);
Result<std::uint64_t> read_u64(Reader& r);
Result<std::int64_t> read_i64(Reader& r);
Result<double> read_f64(Reader& r);
Result<float> read_f32(Reader& r);
Result<std::string> read_text(Reader& r);  // a string member, as an owned std::string

// One whole document: `read_top(Reader&)` returning Result<T>, then only whitespace.
template <class F>
auto read_document(std::string_view bytes, F&& read_top)
    -> decltype(read_top(std::declval<Reader&>())) {
  Reader r(bytes);
  auto value = read_top(r);
  if (!value) return value;
  if (auto end = r.finish(); !end) return std::move(end).take_error();
  return value;
}

}  // namespace vexo::json
