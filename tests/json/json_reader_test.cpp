// The pull reader: syntax errors and their positions, strings, numbers, nesting, and the
// typed scalar readers' refusals.

#include "json/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vexo::json {
namespace {

// Runs the whole document through skip_value(), so the syntax checks are seen without a typed
// reader adding refusals of its own. read_document() also refuses what follows the value: "{} {}"
// fails at the second brace.
Result<void> skip_document(std::string_view doc) {
  return read_document(doc, [](Reader& r) { return r.skip_value(); });
}

// `error` is the complete message with its position, compared for equality, so a change of wording
// or of column breaks the row.
struct ErrorCase {
  std::string doc;
  const char* error;
};

// The column counts the bytes of the current line up to and including the offending one: in "[1,]"
// that is the bracket at 4. At the end of the input it is the column of the last byte read, or 0
// when the line has none. A lone "-" is an invalid number, whereas "1." and "1e" report the end of
// the input.
TEST(JsonReader, SyntaxErrorsWithPosition) {
  const ErrorCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"[,1]", "expected value at line 1 column 2"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"[1,\n 2,\n x]", "expected value at line 3 column 2"},
      {"\f1", "expected value at line 1 column 1"},  // form feed is no whitespace
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"-", "invalid number at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e3", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"+1", "expected value at line 1 column 1"},
      {".5", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    const auto r = skip_document(c.doc);
    // ASSERT leaves the test here, so error() is not asked of a result that succeeded.
    ASSERT_FALSE(r.ok()) << c.doc;
    EXPECT_EQ(r.error(), c.error) << c.doc;
  }
}

TEST(JsonReader, StringErrors) {
  const ErrorCase cases[] = {
      {"\"a\x01\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\\n\tb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 5"},
      {"\"a\nb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\n\"", "unexpected end of hex escape at line 1 column 9"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xc3\"", "invalid unicode code point at line 1 column 3"},
      {"\"\\u00e9\xe9\"", "invalid unicode code point at line 1 column 9"},
  };
  for (const auto& c : cases) {
    const auto r = skip_document(c.doc);
    ASSERT_FALSE(r.ok()) << c.doc;
    EXPECT_EQ(r.error(), c.error) << c.doc;
  }
}

// The raw literals hand the escapes to the reader undecoded. A surrogate pair joins into one code
// point: d83d gives 0x3d << 10 = 0xf400, de00 gives 0x200, and with 0x10000 that makes U+1F600,
// four bytes in UTF-8. `text` is a std::string with an explicit length in the last row because a C
// string would end before the decoded null.
TEST(JsonReader, StringEscapesAndSurrogatePairs) {
  struct Case {
    std::string doc;
    std::string text;
  };
  const Case cases[] = {
      {R"("plain é")", "plain é"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u2026")", "Aé…"},
      {R"("\ud83d\ude00!")", "\xF0\x9F\x98\x80!"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("nul\u0000")", std::string("nul\0", 4)},
  };
  for (const auto& c : cases) {
    Reader r(c.doc);
    auto s = r.read_string();
    ASSERT_TRUE(s.ok()) << c.doc << ": " << s.error();
    EXPECT_EQ(*s, c.text);
    // finish() succeeds only if read_string() also consumed the closing quote.
    EXPECT_TRUE(r.finish().ok());
  }
}

// An integer without a minus is Unsigned up to 2^64 - 1, and a negative one is Signed down to
// -2^63; past those ends it becomes a Float rather than an error. "-0" is a Float too, as an
// integer would lose its sign. The rows for 2^64 - 1 and 2^64 have the same value once rounded to
// double, so only `kind` tells them apart.
TEST(JsonReader, NumbersKeepTheirKind) {
  struct Case {
    const char* doc;
    Number::Kind kind;
    double value;
  };
  const Case cases[] = {
      {"0", Number::Kind::Unsigned, 0.0},
      {"18446744073709551615", Number::Kind::Unsigned, 18446744073709551615.0},
      {"18446744073709551616", Number::Kind::Float, 18446744073709551616.0},
      {"-1", Number::Kind::Signed, -1.0},
      {"-9223372036854775808", Number::Kind::Signed, -9223372036854775808.0},
      {"-9223372036854775809", Number::Kind::Float, -9223372036854775809.0},
      {"-0", Number::Kind::Float, -0.0},
      {"1.5", Number::Kind::Float, 1.5},
      {"1E2", Number::Kind::Float, 100.0},
      {"2.5e-7", Number::Kind::Float, 2.5e-7},
      {"1e-400", Number::Kind::Float, 0.0},  // underflows to zero, like any decimal reader
      {"-1e-400", Number::Kind::Float, -0.0},
      {"1.7976931348623157e308", Number::Kind::Float, 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    Reader r(c.doc);
    auto n = r.read_number("f64");
    ASSERT_TRUE(n.ok()) << c.doc << ": " << n.error();
    EXPECT_EQ(n->kind, c.kind) << c.doc;
    EXPECT_EQ(n->as_double(), c.value) << c.doc;
    // -0.0 == 0.0 holds, so the comparison above cannot see a lost sign.
    EXPECT_EQ(std::signbit(n->as_double()), std::signbit(c.value)) << c.doc;
  }
  // Looks at the stored integer itself, which the loop only sees converted to double.
  EXPECT_EQ(Reader("-9223372036854775808").read_number("i64")->i,
            std::numeric_limits<std::int64_t>::min());
}

TEST(JsonReader, NumberBeyondDoubleRangeFails) {
  // The last document has 49 digits before e260, about 1.798e308: the range check must weigh
  // digits and exponent together, since neither is too large alone. The largest double,
  // 1.7976931348623157e308, still reads in the test above.
  for (const char* doc :
       {"1e400", "-1e309", "1797693134862315807937289714053034150799341327710e260"}) {
    Reader r(doc);
    auto n = read_f64(r);
    ASSERT_FALSE(n.ok()) << doc;
    // rfind() from position 0 is a prefix test; the column is left open because it differs with
    // each document.
    EXPECT_EQ(n.error().rfind("number out of range at line 1 column ", 0), 0u) << n.error();
  }
  // A dropped value is never converted.
  EXPECT_TRUE(skip_document("[1e400]").ok());
}

TEST(JsonReader, WhitespaceIsSpaceTabLineFeedCarriageReturn) {
  EXPECT_TRUE(skip_document(" \t\r\n[ 1 ,\r\n\t2 ] \n  ").ok());
  EXPECT_TRUE(
      skip_document("{ \"a\" : [ { } , [ ] , null , true , false , \"x\" , -0.5e+3 ] }").ok());
}

// 127 open levels are accepted and the 128th opening is refused at its own bracket, before
// anything inside it is read.
TEST(JsonReader, NestingStopsAt128Levels) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(skip_document(nested(127)).ok());
  const auto deep = skip_document(nested(128));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error(), "recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 128; ++i) objects += "{\"a\":";
  // Each `{"a":` is 5 bytes, so the 128th brace is at 127 * 5 + 1 = 636. The text has no closing
  // braces, so it also shows that the limit is reported before the end of the input.
  EXPECT_EQ(skip_document(objects).error(), "recursion limit exceeded at line 1 column 636");
  // Levels are given back on leaving: many shallow siblings never hit the limit.
  std::string wide = "[";
  // The depth never passes 101, the outer list and 100 inside it, but there are 50,000 openings in
  // all; a counter that only grew would fail within the second sibling.
  for (int i = 0; i < 500; ++i) wide += std::string(i ? "," : "") + nested(100);
  EXPECT_TRUE(skip_document(wide + "]").ok());
}

// Gives the error text of one typed read, or "ok", so that an unexpected success shows up as a
// mismatch in the tables. finish() is not called: only the reader's own refusal counts.
template <class F>
std::string error_of(std::string_view doc, F read) {
  Reader r(doc);
  auto v = read(r);
  return v.ok() ? "ok" : v.error();
}

// "invalid type" means the wrong kind of value, "invalid value" an integer of the wrong size or
// sign. A scalar is consumed before it is refused, so the column is that of its last byte; a list
// or map is refused before its bracket is taken, hence column 0. Strings are escaped again in the
// message. "-0" is quoted as `-0.0` because it was read as a Float.
TEST(JsonReader, TypedReadersRefuseOtherValues) {
  const std::pair<std::string, std::string> cases[] = {
      {error_of("1.5", read_u32),
       "invalid type: floating point `1.5`, expected u32 at line 1 column 3"},
      {error_of("-1", read_u32), "invalid value: integer `-1`, expected u32 at line 1 column 2"},
      {error_of("4294967296", read_u32),
       "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
      {error_of("256", read_u8), "invalid value: integer `256`, expected u8 at line 1 column 3"},
      {error_of("-0", read_u64),
       "invalid type: floating point `-0.0`, expected u64 at line 1 column 2"},
      {error_of("1e3", read_u64),
       "invalid type: floating point `1000.0`, expected u64 at line 1 column 3"},
      {error_of("\"x\"", read_u64), "invalid type: string \"x\", expected u64 at line 1 column 3"},
      {error_of(" true", read_f64),
       "invalid type: boolean `true`, expected f64 at line 1 column 5"},
      {error_of("null", read_f64), "invalid type: null, expected f64 at line 1 column 4"},
      {error_of("\"1.5\"", read_f32),
       "invalid type: string \"1.5\", expected f32 at line 1 column 5"},
      {error_of("5", read_text), "invalid type: integer `5`, expected a string at line 1 column 1"},
      {error_of("{}", read_text), "invalid type: map, expected a string at line 1 column 0"},
      {error_of("[1]", read_bool), "invalid type: sequence, expected a boolean at line 1 column 0"},
      {error_of("\"a\\\"\\n\"", read_bool),
       "invalid type: string \"a\\\"\\n\", expected a boolean at line 1 column 7"},
      {error_of("", read_bool), "EOF while parsing a value at line 1 column 0"},
      {error_of("}", read_f64), "expected value at line 1 column 1"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(JsonReader, TypedReadersAcceptTheirValues) {
  EXPECT_EQ(Reader("4294967295").read_number("u32")->u, 4294967295u);
  Reader a("12");
  // The floating readers take integers of either sign; the integer readers do not take floats,
  // even whole ones such as 1e3.
  EXPECT_EQ(*read_f64(a), 12.0);
  Reader b("-3");
  EXPECT_EQ(*read_f64(b), -3.0);
  Reader c("255");
  EXPECT_EQ(*read_u8(c), 255);
  Reader d("0.1");
  EXPECT_EQ(*read_f32(d), 0.1f);
  // 2^24 + 1 lies halfway between two floats and goes to the even one, 2^24.
  Reader e("16777217");  // the nearest 32-bit value
  EXPECT_EQ(*read_f32(e), 16777216.0f);
  Reader f("3.4028235e38");
  EXPECT_EQ(*read_f32(f), std::numeric_limits<float>::max());
  // Within double range but past float range: read_f32() gives infinity here, whereas read_f64()
  // reports an error when a number is beyond double.
  Reader g("-1e39");
  EXPECT_EQ(*read_f32(g), -std::numeric_limits<float>::infinity());
  Reader h("false");
  EXPECT_EQ(*read_bool(h), false);
}

// The record keys of outside answers are signed 64-bit integers: the whole range reads, and
// anything past it, a fraction or an exponent is refused rather than rounded.
TEST(JsonReader, SignedIntegerReaderTakesTheWholeRangeOnly) {
  const std::pair<std::string, std::int64_t> good[] = {
      {"0", 0},
      {"44", 44},
      {"-7", -7},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
  };
  for (const auto& [doc, want] : good) {
    Reader r(doc);
    auto v = read_i64(r);
    ASSERT_TRUE(v.ok()) << doc << ": " << v.error();
    EXPECT_EQ(*v, want) << doc;
  }
  // The kind decides, not the value, so 44.0 is refused although it is whole. The two overflows
  // are worded differently: 2^63 still fits an Unsigned and is quoted exactly as an integer, while
  // -2^63 - 1 fits neither integer kind, has become a Float and is quoted rounded.
  const std::pair<std::string, std::string> bad[] = {
      {error_of("44.0", read_i64),
       "invalid type: floating point `44.0`, expected i64 at line 1 column 4"},
      {error_of("4e1", read_i64),
       "invalid type: floating point `40.0`, expected i64 at line 1 column 3"},
      {error_of("9223372036854775808", read_i64),
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
      {error_of("-9223372036854775809", read_i64),
       "invalid type: floating point `-9.223372036854776e+18`, expected i64 at line 1 column 20"},
      {error_of("\"44\"", read_i64),
       "invalid type: string \"44\", expected i64 at line 1 column 4"},
      {error_of("null", read_i64), "invalid type: null, expected i64 at line 1 column 4"},
  };
  for (const auto& [got, want] : bad) EXPECT_EQ(got, want);
}

// Walks a list by hand in the order the reader needs: enter(), next_element() before each value,
// leave_array() once it returns false, then finish().
TEST(JsonReader, NullIfPresent) {
  Reader r("[null, 1]");
  // Carried through all the next_element() calls of one list, as a comma is due before every
  // element but the first.
  bool first = true;
  ASSERT_TRUE(r.enter().ok());
  ASSERT_TRUE(*r.next_element(first));
  EXPECT_TRUE(*r.read_null_if_present());
  ASSERT_TRUE(*r.next_element(first));
  // On another value it answers false and consumes nothing, so read_u32() below still finds the 1.
  EXPECT_FALSE(*r.read_null_if_present());
  EXPECT_EQ(*read_u32(r), 1u);
  ASSERT_FALSE(*r.next_element(first));
  EXPECT_TRUE(r.leave_array().ok());
  EXPECT_TRUE(r.finish().ok());
}

}  // namespace
}  // namespace vexo::json
