#pragma once
// Internal to vexo_json: the byte-level steps of the Reader that the record and
// enumeration helpers need beyond the public pull interface.

#include "json/json_reader.h"

namespace vexo::json {

struct ReaderAccess {
  // Skips whitespace; the next byte, or -1 at the end.
  static int peek_byte(Reader& r);
  static void eat(Reader& r) { ++r.pos_; }
  // After the opening quote: the string's text.
  static Result<std::string_view> parse_string(Reader& r);
  // Whitespace, then the colon of a member.
  static Result<void> parse_colon(Reader& r);
  // Before an object member or an array element: separators, trailing comma, end.
  static Result<int> next_item(Reader& r, bool& first, char close, std::string_view eof_text,
                               std::string_view comma_or_end_text);
  // Gives back the nesting level taken by enter().
  static void ascend(Reader& r) { ++r.remaining_depth_; }
  // After the last wanted element of an array: "]" closes it; more elements are
  // "trailing characters", a comma before "]" a "trailing comma".
  static Result<void> end_sequence(Reader& r);
};

}  // namespace vexo::json
