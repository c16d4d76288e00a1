// One member table per record, read and written: the written object follows the table, reads
// back equal, and the members that are only read, always written empty, left out while empty
// or null when not finite keep their stored forms.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "json/error_cases.h"
#include "json/json_record.h"

namespace vexo::json {
namespace {
namespace table_cases {

// Round-trips Record through one table of its members. Each table is a function template over
// Self: the writer calls it on a const object, and the reader passes the instantiation for a
// mutable one, whose members are then filled. record_table handles the points through read_point
// and write_point and splices the rows of span_table onto its end. The tests compare exact texts
// and whole records, so changing or moving a row can alter the expected text, the positional input
// and the element count in an error.
enum class Edge : std::uint8_t { Rising, Falling };
// The position of a name is the value of its enumerator, so the order must match Edge: Falling is
// 1 and takes the second name.
constexpr std::array<std::string_view, 2> kEdgeNames = {"Rising", "Falling"};

// A flat group of keys, written inside its parent's object.
struct Span {
  double lo = 0.0;
  double hi = 1.0;
  bool operator==(const Span&) const = default;
};

// On a const Record, v.span is const as well and Self is deduced as const Span, so the same rows
// bind read-only for writing and assignable for reading.
template <class Self>
auto span_table(Self& v) {
  return table(with_default<F64>("lo", v.lo), with_default<F64>("hi", v.hi));
}

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const Point&) const = default;
};

template <class Self>
auto point_table(Self& v) {
  return table(required<F32>("x", v.x), required<F32>("y", v.y));
}

void write_point(Writer& w, const Point& v) {
  write_record(w, point_table(v));
}
Result<Point> read_point(Reader& r) {
  return read_with<Point>(r, "struct Point", point_table<Point>);
}

struct Record {
  std::string name;
  double gain = 2.0;                  // null keeps it
  double threshold = 0.0;             // null reads as NaN
  std::optional<std::string> legacy;  // read, never written
  std::string secret;                 // read, always written empty
  std::optional<std::string> server;  // left out while absent
  std::optional<double> limit;
  std::vector<Point> points;
  std::array<std::uint8_t, 3> rgb{};
  Edge edge = Edge::Rising;
  Span span;
  bool operator==(const Record& o) const {
    // NaN thresholds compare equal: the round trip keeps them.
    const bool same_threshold =
        threshold == o.threshold || (std::isnan(threshold) && std::isnan(o.threshold));
    // The other members use plain ==, so a NaN in gain or limit makes a record unequal even to
    // itself.
    return same_threshold &&
           std::tie(name, gain, legacy, secret, server, limit, points, rgb, edge, span) ==
               std::tie(o.name, o.gain, o.legacy, o.secret, o.server, o.limit, o.points, o.rgb,
                        o.edge, o.span);
  }
};

template <class Self>
auto record_table(Self& v) {
  // Ten rows plus the two of Span give the 12 elements named in the length error. Row order is
  // both the order of the written keys and the position in the array form, so legacy keeps a place
  // there although it is never written.
  return std::tuple_cat(
      table(required<Text>("name", v.name), with_default<NullAsDefault<F64>>("gain", v.gain),
            required<NullAsNan<F64>>("threshold", v.threshold),
            with_default<ReadOnly<Optional<Text>>>("legacy", v.legacy),
            with_default<WrittenEmpty<Text>>("secret", v.secret),
            with_default<OmittedWhenEmpty<Optional<Text>>>("server", v.server),
            with_default<Optional<F64>>("limit", v.limit),
            with_default<List<Codec<read_point, write_point>>>("points", v.points),
            with_default<Array<U8, 3>>("rgb", v.rgb),
            with_default<UnitEnum<Edge, kEdgeNames>>("edge", v.edge)),
      span_table(v.span));
}

void write_sample(Writer& w, const Record& v) {
  write_record(w, record_table(v));
}
Result<Record> read_sample(Reader& r) {
  return read_with<Record>(r, "struct Record", record_table<Record>);
}

std::string compact(const Record& v) {
  return write_document(v, Form::Compact, write_sample);
}

TEST(JsonRecordTable, WritesInTableOrderAndReadsBackEqual) {
  // legacy and secret stay unset: neither is written with its value, so setting one would break
  // the equality after reading back.
  Record v;
  v.name = "Tour";
  v.gain = 0.5;
  v.threshold = -3.0;
  v.server = "https://tiles";
  v.limit = 12.0;
  // The sign of -0.0f is guarded by the text comparisons alone, because == treats -0.0 and 0.0 as
  // equal.
  v.points = {{1.0f, 2.5f}, {-0.0f, 3.0f}};
  v.rgb = {255, 128, 0};
  v.edge = Edge::Falling;
  v.span = {-1.0, 4.0};
  const std::string text = compact(v);
  EXPECT_EQ(text,
            R"({"name":"Tour","gain":0.5,"threshold":-3.0,"secret":"","server":"https://tiles",)"
            R"("limit":12.0,"points":[{"x":1.0,"y":2.5},{"x":-0.0,"y":3.0}],"rgb":[255,128,0],)"
            R"("edge":"Falling","lo":-1.0,"hi":4.0})");
  auto back = read_document(text, read_sample);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, v);
  EXPECT_EQ(compact(*back), text);

  // The array form takes the values in table order, spliced group included.
  auto positional = read_document(
      R"(["Tour",0.5,-3.0,null,"","https://tiles",12.0,[[1,2.5],[-0.0,3]],[255,128,0],)"
      R"("Falling",-1,4])",
      read_sample);
  ASSERT_TRUE(positional.ok()) << positional.error();
  EXPECT_EQ(*positional, v);
}

// Members missing from the input keep their initial values, which then appear in the rewritten
// text. server and limit both hold nothing, yet only server disappears; limit is written as null.
TEST(JsonRecordTable, MembersReadButNotWrittenAsTheyAre) {
  auto v = read_document(
      R"({"name":"a","threshold":1,"legacy":"Dark","secret":"k-123","server":null})", read_sample);
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(v->legacy, "Dark");
  EXPECT_EQ(v->secret, "k-123");
  EXPECT_EQ(v->server, std::nullopt);
  EXPECT_EQ(v->span, Span{});
  // The legacy key is gone, the secret written empty, the absent server left out.
  EXPECT_EQ(compact(*v),
            R"({"name":"a","gain":2.0,"threshold":1.0,"secret":"","limit":null,"points":[],)"
            R"("rgb":[0,0,0],"edge":"Rising","lo":0.0,"hi":1.0})");
}

// Single members are compared instead of whole records, because gain and limit do not survive the
// trip.
TEST(JsonRecordTable, NonFiniteNumbersWrittenAsNullReadBackByTheirRule) {
  Record v;
  v.name = "n";
  v.gain = std::numeric_limits<double>::infinity();
  v.threshold = std::numeric_limits<double>::quiet_NaN();
  v.limit = -std::numeric_limits<double>::infinity();
  const std::string text = compact(v);
  EXPECT_NE(text.find(R"("gain":null,"threshold":null,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("limit":null,)"), std::string::npos) << text;
  auto back = read_document(text, read_sample);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->gain, 2.0);  // the default, not the infinity
  EXPECT_TRUE(std::isnan(back->threshold));
  EXPECT_EQ(back->limit, std::nullopt);
}

TEST(JsonRecordTable, ErrorsNameTheTablesMembers) {
  // A missing member is reported at the closing brace or bracket. In the last case the array holds
  // one value but the length given is 2: gain at position 1 can fall back on its default, and
  // threshold at position 2 is the first required row without a value.
  expect_read_errors(read_sample,
                     {
                         {R"({"threshold":1})", "missing field `name` at line 1 column 15"},
                         {R"({"name":"a"})", "missing field `threshold` at line 1 column 12"},
                         {R"({"name":"a","threshold":1,"rgb":[1,2]})",
                          "invalid length 2, expected an array of length 3 at line 1 column 37"},
                         {R"({"name":"a","threshold":1,"edge":"Both"})",
                          "unknown variant `Both`, expected `Rising` or `Falling` at line 1 "
                          "column 39"},
                         {R"({"name":"a","threshold":1,"points":[{"x":1}]})",
                          "missing field `y` at line 1 column 43"},
                         {R"(["a"])",
                          "invalid length 2, expected struct Record with 12 elements at line 1 "
                          "column 5"},
                     });
}

}  // namespace table_cases
}  // namespace
}  // namespace vexo::json
