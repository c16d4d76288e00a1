// Cell rules of the CSV import: trimming, numbers, time stamps, and the field splitter.

#include "data/csv_cells.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "data/csv_tokenizer.h"

namespace vexo {
namespace {

// Stamps are microseconds since 1970 with the text taken as UTC, so the cases below add fractions
// as plain offsets: ".25" is 250'000.
constexpr std::int64_t kMay1st2024Us = 1'714'557'600'000'000;  // 2024-05-01 10:00:00 UTC

// Month, day and time fields may drop a leading zero, but the year needs four digits, and a "T", a
// zone suffix or a missing seconds field refuses the cell.
TEST(CsvStamp, ReadsTheFullPatternOnly) {
  struct Case {
    const char* text;
    std::int64_t want;
  };
  // The fraction counts forward even before 1970: 23:59:59 on the last day of 1969 is -1'000'000,
  // and half a second more gives -500'000. The epoch itself reads as 0, so a zero stamp is a real
  // time and must not be taken for a missing one.
  const Case cases[] = {
      {"2024-05-01 10:00:00", kMay1st2024Us},
      {"  2024-05-01 10:00:00\t", kMay1st2024Us},
      {"\u00a02024-05-01 10:00:00\u3000", kMay1st2024Us},  // Unicode white space
      {"2024-05-01 10:00:00.25", kMay1st2024Us + 250'000},
      {"2024-05-01 10:00:00.123456789", kMay1st2024Us + 123'456},   // truncated, not rounded
      {"2024-05-01 10:00:00.9999999999", kMay1st2024Us + 999'999},  // digits past nine ignored
      {"2024-5-1 10:0:0", kMay1st2024Us},
      {"1970-01-01 00:00:00", 0},
      {"1969-12-31 23:59:59.5", -500'000},
      {"2024-02-29 00:00:00", 1'709'164'800'000'000},
      {"2024-05-01T10:00:00", kNoStamp},
      {"01/05/2024 10:00:00", kNoStamp},
      {"2024-05-01 10:00", kNoStamp},
      {"2024-05-01 10:00:00.", kNoStamp},
      {"2024-05-01 10:00:00Z", kNoStamp},
      {"2024-05-01 10:00:00 +02:00", kNoStamp},
      {"2023-02-29 00:00:00", kNoStamp},
      {"2024-13-01 00:00:00", kNoStamp},
      {"2024-05-01 24:00:00", kNoStamp},
      {"2024-05-01 10:60:00", kNoStamp},
      {"24-05-01 10:00:00", kNoStamp},
      {"", kNoStamp},
      {"12.5", kNoStamp},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_cell_stamp(c.text), c.want) << c.text;
}

// The whole trimmed cell must be a number, so a unit, a decimal comma or a dangling exponent gives
// NaN. Values out of range still read: too large becomes a signed infinity, too small becomes
// zero.
TEST(CsvNumber, DecimalPointNumbersAndTheWords) {
  struct Case {
    const char* text;
    double want;  // NaN: the cell gives NaN
  };
  const double inf = INFINITY;
  const Case cases[] = {
      {"1.5", 1.5},
      {" 2.5e3 ", 2500.0},
      {"+1.5", 1.5},
      {"-1.5", -1.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"inf", inf},
      {"-Infinity", -inf},
      {"+INF", inf},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},
      {"4.9e-324", 4.9e-324},
      {"\u00a07\u2003", 7.0},
      {"", NAN},
      {"   ", NAN},
      {"1,5", NAN},
      {"abc", NAN},
      {"+-1", NAN},
      {"++1", NAN},
      {"1e", NAN},
      {"0x10", NAN},
      {"1.5 km", NAN},
      {"nan", NAN},
  };
  for (const Case& c : cases) {
    const double got = parse_cell_number(c.text);
    // NaN compares unequal to itself, so these cases need their own check.
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(got)) << c.text << " gave " << got;
    } else {
      EXPECT_EQ(got, c.want) << c.text;
    }
  }
  // Negative zero equals zero under EXPECT_EQ, so the sign kept on underflow has to be checked
  // separately.
  EXPECT_TRUE(std::signbit(parse_cell_number("-1e-400")));
}

// The fast path for plain decimals must give exactly what the general parser gives.
TEST(CsvNumber, PlainDecimalsMatchTheGeneralParserBitForBit) {
  // Chosen by hand around the limits of exact doubles: 9007199254740993 is 2^53 + 1, which no
  // double holds, so it must round as the general parser rounds it.
  std::vector<std::string> texts = {"0.1",
                                    "0.3",
                                    "-0.0",
                                    "123456789012345",
                                    "1.00000000000001",
                                    "9007199254740993",
                                    "0.000000000000001",
                                    "99999.9999999999"};
  // The fixed seed and plain remainders, without a library distribution, give the same texts on
  // every run.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20'000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 15);
    // The point may fall before any digit or after the last. At 0 the text starts with it, as in
    // ".407"; at a value equal to digits the loop never reaches it and the text is a whole number.
    const int point = static_cast<int>(rng() % (digits + 1));
    std::string t = rng() % 2 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += static_cast<char>('0' + rng() % 10);
    }
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    double want = 0.0;
    std::from_chars(t.data(), t.data() + t.size(), want);
    const double got = parse_cell_number(t);
    // Comparing bit patterns tells -0.0 from 0.0 and catches an error in the last place.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << t;
  }
}

// Collects every field as an owned string, record by record. The failure flag is read after the
// last record, because an open quote shows up only when the text runs out.
std::vector<std::vector<std::string>> split(std::string_view text, bool* failed = nullptr) {
  CsvTokenizer tok(text);
  std::vector<std::vector<std::string>> out;
  while (tok.next_record()) {
    auto& rec = out.emplace_back();
    std::string_view f;
    while (tok.next_field(f)) rec.emplace_back(f);
  }
  if (failed) *failed = tok.failed();
  return out;
}

using Records = std::vector<std::vector<std::string>>;

TEST(CsvTokenizer, QuotingAndLineEnds) {
  EXPECT_EQ(split("a,b\r\nc,d"), (Records{{"a", "b"}, {"c", "d"}}));
  EXPECT_EQ(split("a\rb\nc\r\n\r\n\nd\r"), (Records{{"a"}, {"b"}, {"c"}, {"d"}}));
  // Inside quotes a comma is data and a doubled quote stands for one quote; the last field is
  // quoted but empty and still counts.
  EXPECT_EQ(split("\"a,b\",\"x\"\"y\"\"\",\"\"\n"), (Records{{"a,b", "x\"y\"", ""}}));
  EXPECT_EQ(split("\"two\nlines\",z"), (Records{{"two\nlines", "z"}}));
  EXPECT_EQ(split("\"ab\"cd,e"), (Records{{"abcd", "e"}}));      // bytes after the closing quote
  EXPECT_EQ(split("ab\"c\"d,e"), (Records{{"ab\"c\"d", "e"}}));  // a quote inside a plain field
  // A trailing comma opens one more empty field, so a line holding just a comma has two fields,
  // while a blank line gives no record at all.
  EXPECT_EQ(split("a,,\n,"), (Records{{"a", "", ""}, {"", ""}}));
  // The splitter keeps spaces; trimming belongs to the number and stamp parsers.
  EXPECT_EQ(split(" a , b "), (Records{{" a ", " b "}}));
  EXPECT_EQ(split(""), Records{});
  EXPECT_EQ(split("\r\n\n"), Records{});
}

TEST(CsvTokenizer, SeparatorsFoundAtEveryOffsetOfAWord) {
  // Lengths 1 to 39 put the first separator at every position of an eight-byte word, several words
  // deep.
  for (std::size_t n = 1; n < 40; ++n) {  // n = 0 would start with a blank line
    const std::string x(n, 'x');
    for (const char* end : {",y\n", "\ry", "\n"}) {
      const auto recs = split(x + end + "z");
      ASSERT_FALSE(recs.empty());
      EXPECT_EQ(recs[0][0], x) << n << " " << end;
    }
  }
}

TEST(CsvTokenizer, QuoteLeftOpenFails) {
  bool failed = false;
  const auto recs = split("a,b\n\"open,c\nd,e\n", &failed);
  EXPECT_TRUE(failed);
  // The unfinished record is still handed out, so a caller must check failed() before relying on
  // the last record.
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0], (std::vector<std::string>{"a", "b"}));
  split("\"x\"\"", &failed);  // the doubled quote leaves the field open
  EXPECT_TRUE(failed);
  // Here the third quote after x closes the field, and the flag goes back to false.
  split("\"x\"\"\"", &failed);
  EXPECT_FALSE(failed);
}

}  // namespace
}  // namespace vexo
