// Records read from objects and arrays, optional values, lists, fixed arrays, tuples and
// enumerations, on small records of the shapes the persisted documents use.

#include "json/json_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "json/error_cases.h"

namespace vexo::json {
namespace {

// Exercises the reading functions on small hand-built readers, and the writer where its output has
// to read back. A record reader starts from a default object, ties its members to names and value
// readers in a Member array and hands that array to read_record, so an absent key with a default
// leaves the initial value in place. Enumerations go through read_variant or read_unit_variant
// instead, which match a name against a table and return its index. Error cases compare the
// message, usually with line and column, so the point where a reader stops is tested too.
struct Sample {
  std::string title;
  double threshold = 0.0;
  // Not zero, so a count kept by default can be told from a stored 0.
  std::uint32_t count = 7;
  std::optional<double> max;
  std::vector<std::uint8_t> color;
  bool operator==(const Sample&) const = default;
};

Result<Sample> read_sample(Reader& r) {
  Sample v;
  // The order matters: objects match by name, but arrays fill these rows by position. The first
  // two are required; the other three may be missing, in array form only from the end.
  const Member members[] = {
      required<read_text>("title", v.title),
      required<read_f64>("threshold", v.threshold),
      with_default<read_u32>("count", v.count),
      with_default<read_optional<read_f64>>("max", v.max),
      with_default<read_list<read_u8>>("color", v.color),
  };
  return value_or_error(read_record(r, "struct Sample", members), std::move(v));
}

// A record whose members all have defaults.
struct Flags {
  bool open = true;
  double scale = 1.0;
  bool operator==(const Flags&) const = default;
};

Result<Flags> read_flags(Reader& r) {
  Flags v;
  const Member members[] = {with_default<read_bool>("open", v.open),
                            with_default<read_f64>("scale", v.scale)};
  return value_or_error(read_record(r, "struct Flags", members), std::move(v));
}

template <class F>
auto read_doc(std::string_view doc, F read) {
  return read_document(doc, read);
}

// Keys come out of order, and an integer is accepted for a double: threshold 2 reads as 2.0. The
// second document states each member, so count 0 replaces the default 7 and an explicit null
// leaves max absent.
TEST(JsonRecord, ObjectFormInAnyOrderWithDefaults) {
  auto v = read_doc(R"({"threshold": 2, "title": "Tour", "color": [255,128,0,255]})", read_sample);
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(*v, (Sample{"Tour", 2.0, 7, std::nullopt, {255, 128, 0, 255}}));
  auto w =
      read_doc(R"({"title":"","threshold":-1.5,"count":0,"max":null,"color":[]})", read_sample);
  ASSERT_TRUE(w.ok()) << w.error();
  EXPECT_EQ(*w, (Sample{"", -1.5, 0, std::nullopt, {}}));
  auto x = read_doc(R"({"title":"a","threshold":1,"max":3})", read_sample);
  EXPECT_EQ(x->max, 3.0);
}

TEST(JsonRecord, NonFiniteOptionalReadsBackAbsent) {
  // The NaN cannot survive, since JSON has no text for it: it is written as null, and
  // read_optional reads null as absent. That is why only max is checked at the end and not the
  // whole Sample.
  const Sample v{"t", 1.0, 7, std::nan(""), {}};
  const std::string text = write_document(v, Form::Compact, [](Writer& w, const Sample& s) {
    w.begin_object();
    w.field_string("title", s.title);
    w.field_f64("threshold", s.threshold);
    w.field_u32("count", s.count);
    w.field_opt_f64("max", s.max);
    w.key("color");
    write_list(w, s.color, write_u8);
    w.end_object();
  });
  EXPECT_EQ(text, R"({"title":"t","threshold":1.0,"count":7,"max":null,"color":[]})");
  auto back = read_document(text, read_sample);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->max, std::nullopt);
}

// Title differs from title in case alone and is skipped like other unknown keys, so its integer
// does not cause a type error. In the second document the fault sits inside a skipped list, at the
// bracket after the comma, and still fails the whole read.
TEST(JsonRecord, UnknownKeysAreSkippedButMustBeWellFormed) {
  auto v = read_doc(
      R"({"title":"a","extra":[{"x":[1,{"y":null}],"z":"w"},{}],"Title":5,"threshold":1,"more":{"k":[]}})",
      read_sample);
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(v->title, "a");
  auto bad = read_doc(R"({"title":"a","extra":[{"x":1},{"y":2},],"threshold":1})", read_sample);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "trailing comma at line 1 column 39");
}

// An integer outside the range of its target is an invalid value, as -2 for u32 or 300 for u8,
// while 1.5 for u32 is an invalid type. When several required members are missing, the first in
// table order is named: {} reports title, not threshold.
TEST(JsonRecord, RecordErrors) {
  // Columns show how far the reader got. A scalar of the wrong type is reported at its last
  // character: the null in columns 26 to 29 gives 29. A map is reported just before its brace, so
  // the {} that opens at column 36 gives 35. A repeated title is reported at column 21, the colon
  // after it, before the second value is read.
  expect_read_errors(
      read_sample,
      {
          {R"({"title":"a","title":"a","threshold":1})",
           "duplicate field `title` at line 1 column 21"},
          {R"({"title":"a"})", "missing field `threshold` at line 1 column 13"},
          {R"({})", "missing field `title` at line 1 column 2"},
          {R"("x")", "invalid type: string \"x\", expected struct Sample at line 1 column 3"},
          {R"(null)", "invalid type: null, expected struct Sample at line 1 column 4"},
          {R"(12)", "invalid type: integer `12`, expected struct Sample at line 1 column 2"},
          {R"({"title":"a","threshold":null})",
           "invalid type: null, expected f64 at line 1 column 29"},
          {R"({"title":5,"threshold":1})",
           "invalid type: integer `5`, expected a string at line 1 column 10"},
          {R"({"title":"a","threshold":"1"})",
           "invalid type: string \"1\", expected f64 at line 1 column 28"},
          {R"({"title":"a","threshold":1,"count":1.5})",
           "invalid type: floating point `1.5`, expected u32 at line 1 column 38"},
          {R"({"title":"a","threshold":1,"count":-2})",
           "invalid value: integer `-2`, expected u32 at line 1 column 37"},
          {R"({"title":"a","threshold":1,"color":[1,300]})",
           "invalid value: integer `300`, expected u8 at line 1 column 41"},
          {R"({"title":"a","threshold":1,"color":{}})",
           "invalid type: map, expected a sequence at line 1 column 35"},
          {R"(["a"])",
           "invalid length 1, expected struct Sample with 5 elements at line 1 column 5"},
          {R"([])", "invalid length 0, expected struct Sample with 5 elements at line 1 column 2"},
          {R"(["a",1,2,null,[],3])", "trailing characters at line 1 column 18"},
          {R"(["a",1,2,null,[],])", "trailing comma at line 1 column 18"},
          {R"({"title":"a","threshold":1} {})", "trailing characters at line 1 column 29"},
      });
}

// Members past the end of the array keep their defaults: two values fill title and threshold, and
// count stays 7.
TEST(JsonRecord, ArrayFormTakesMembersInOrder) {
  auto v = read_doc(R"(["Tour", 2.5])", read_sample);
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(*v, (Sample{"Tour", 2.5, 7, std::nullopt, {}}));
  auto full = read_doc(R"(["T", 1, 3, 4.5, [9]])", read_sample);
  ASSERT_TRUE(full.ok()) << full.error();
  EXPECT_EQ(*full, (Sample{"T", 1.0, 3, 4.5, {9}}));
}

TEST(JsonRecord, AllDefaultsFromEmptyObjectAndArray) {
  // [true] sets open to the value it already has, so the four documents share one expected result.
  for (const char* doc : {"{}", "[]", " { } ", "[true]"}) {
    auto v = read_doc(doc, read_flags);
    ASSERT_TRUE(v.ok()) << doc << ": " << v.error();
    EXPECT_EQ(v->scale, 1.0);
    EXPECT_TRUE(v->open);
  }
}

TEST(JsonRecord, DepthCountsIgnoredValues) {
  // The record is level 1; 126 arrays under an ignored key reach level 127.
  const auto doc = [](int arrays) {
    // The text before the arrays takes 5 characters, so the last of 127 opening brackets is at
    // column 5 + 127 = 132. The depth there is 1 + 127 = 128, one more than is accepted. Flags has
    // no member x, so the arrays are skipped and not read into anything.
    return "{\"x\":" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
  };
  EXPECT_TRUE(read_doc(doc(126), read_flags).ok());
  auto deep = read_doc(doc(127), read_flags);
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error(), "recursion limit exceeded at line 1 column 132");
}

TEST(JsonRecord, FixedArraysAndTuples) {
  using Point = std::array<double, 2>;
  // Exactly two elements are wanted. One too few is noticed at the closing bracket, column 3 of
  // [1], and one too many at the extra element, column 6 of [1,2,3].
  const auto point = [](std::string_view doc) {
    return read_document(doc, read_array<read_f64, 2>);
  };
  EXPECT_EQ(*point("[1, -2.5]"), (Point{1.0, -2.5}));
  EXPECT_EQ(point("[1]").error(),
            "invalid length 1, expected an array of length 2 at line 1 column 3");
  EXPECT_EQ(point("[1,2,3]").error(), "trailing characters at line 1 column 6");
  EXPECT_EQ(point("[1,null]").error(), "invalid type: null, expected f64 at line 1 column 7");
  EXPECT_EQ(point("{}").error(),
            "invalid type: map, expected an array of length 2 at line 1 column 0");

  struct Segment {
    double start = 0, step = 0;
    std::uint32_t count = 0;
  };
  const auto segment = [](Reader& r) -> Result<Segment> {
    Segment s;
    // A tuple has no keys, so the names are empty and position alone decides which field is
    // filled. Since the entries are required, [0, 0.1] fails instead of leaving count at 0.
    const Member e[] = {member<read_f64>({}, Presence::Required, s.start),
                        member<read_f64>({}, Presence::Required, s.step),
                        member<read_u32>({}, Presence::Required, s.count)};
    return value_or_error(read_tuple(r, "a tuple of size 3", e), std::move(s));
  };
  auto s = read_document("[12.5, 0.01, 250]", segment);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->count, 250u);
  EXPECT_EQ(read_document("[0, 0.1]", segment).error(),
            "invalid length 2, expected a tuple of size 3 at line 1 column 8");
  EXPECT_EQ(read_document("[0, 0.1, 2.5]", segment).error(),
            "invalid type: floating point `2.5`, expected u32 at line 1 column 12");
}

// A bad element, or a comma before the closing bracket, yields an error in place of the list; the
// elements already read are not returned.
TEST(JsonRecord, ListFailsWhole) {
  auto ok = read_document("[ ]", read_list<read_u32>);
  ASSERT_TRUE(ok.ok());
  EXPECT_TRUE(ok->empty());
  EXPECT_EQ(read_document("[1,2,\"3\"]", read_list<read_u32>).error(),
            "invalid type: string \"3\", expected u32 at line 1 column 8");
  EXPECT_EQ(read_document("[1,2,]", read_list<read_u32>).error(),
            "trailing comma at line 1 column 6");
  EXPECT_EQ(read_document("null", read_list<read_u32>).error(),
            "invalid type: null, expected a sequence at line 1 column 4");
  // With read_optional as the element reader, null is an element of its own, so 2.0 stays at index
  // 1.
  auto opt = read_document("[null, 2]", read_list<read_optional<read_f64>>);
  ASSERT_TRUE(opt.ok());
  EXPECT_EQ((*opt)[0], std::nullopt);
  EXPECT_EQ((*opt)[1], 2.0);
}

// [SECTION] Enumerations, on the shapes of the layout's enumerations.

struct YLayout {
  // Position of the name in kYLayout; reordering that table changes what a given index means.
  std::size_t index = 0;
  double min = 0, max = 0;  // SharedFixed
};

// The order sets the index, and the tests pin it: Overlay is 3 and Lanes is 4. An entry without a
// kind carries no payload, while SharedFixed must come with its fields.
constexpr Variant kYLayout[] = {{"SharedAuto"},
                                {"SharedAutoVisible"},
                                {"SharedFixed", VariantKind::Struct},
                                {"Overlay"},
                                {"Lanes"},
                                {"Manual"}};

Result<YLayout> read_y_layout(Reader& r) {
  YLayout v;
  // The callback reads the payload and can ignore the index it is given, because SharedFixed is
  // the only entry that has one. A second entry with a payload would have to be told apart by that
  // index.
  auto index = read_variant(r, kYLayout, [&](std::size_t) -> Result<void> {
    const Member fields[] = {required<read_f64>("min", v.min), required<read_f64>("max", v.max)};
    return read_record(r, "struct variant YLayout::SharedFixed", fields);
  });
  // A failure in the name or in the payload ends up here. v may already hold min by then, but it
  // is dropped and the error alone is returned.
  if (!index) return std::move(index).take_error();
  v.index = *index;
  return v;
}

struct RefLine {
  std::size_t index = 0;
  // Set by the payload of Custom; the other entries leave it at 0.
  double custom = 0;
};

// Newtype means that the payload is the bare value, as in {"Custom":3}, and not an object or array
// of fields.
constexpr Variant kRefLine[] = {{"Min"}, {"Max"}, {"Avg"}, {"Custom", VariantKind::Newtype}};

Result<RefLine> read_ref_line(Reader& r) {
  RefLine v;
  auto index = read_variant(r, kRefLine, [&](std::size_t) -> Result<void> {
    // One bare value needs no Member array. Because read_f64 is not wrapped in read_optional, a
    // null payload is an error.
    auto x = read_f64(r);
    if (!x) return std::move(x).take_error();
    v.custom = *x;
    return Ok();
  });
  if (!index) return std::move(index).take_error();
  v.index = *index;
  return v;
}

constexpr std::array<std::string_view, 2> kArrangement = {"Floating", "Tiles"};
// Max is 0 here but 1 in kRefLine, so an index means something only together with its own table.
constexpr std::array<std::string_view, 4> kTrendStat = {"Max", "Min", "Avg", "Range"};

Result<std::size_t> read_arrangement(Reader& r) {
  return read_unit_variant(r, kArrangement);
}
Result<std::size_t> read_trend_stat(Reader& r) {
  return read_unit_variant(r, kTrendStat);
}

TEST(JsonEnum, NamesPickTheVariantOfTheirOwnEnumeration) {
  EXPECT_EQ(read_document(R"("Overlay")", read_y_layout)->index, 3u);
  EXPECT_EQ(read_document(R"("Lanes")", read_y_layout)->index, 4u);
  EXPECT_EQ(*read_document(R"("Max")", read_trend_stat), 0u);
  EXPECT_EQ(read_document(R"("Max")", read_ref_line)->index, 1u);
  // A unit variant may also be stored as an object with its name as the key and null as the value.
  // The next document puts line breaks, a tab and spaces between the tokens, which must not
  // matter.
  EXPECT_EQ(*read_document(R"({"Floating":null})", read_arrangement), 0u);
  EXPECT_EQ(*read_document("{ \n\"Tiles\"\t:\r\n null }", read_arrangement), 1u);
}

TEST(JsonEnum, PayloadForms) {
  // An array fills min and max in the order of the fields, an object in any order, and an unknown
  // key such as unit is skipped with its nested value. The four documents must give the same index
  // and numbers.
  for (const char* doc :
       {R"({"SharedFixed":[0,10]})", R"({"SharedFixed":{"max":10,"min":0}})",
        R"({"SharedFixed":{"min":0,"unit":{"a":[1]},"max":10}})",
        "{\n  \"SharedFixed\": {\n    \"min\": 0.0,\n    \"max\": 10.0\n  }\n}"}) {
    auto v = read_document(doc, read_y_layout);
    ASSERT_TRUE(v.ok()) << doc << ": " << v.error();
    EXPECT_EQ(v->index, 2u);
    EXPECT_EQ(v->min, 0.0);
    EXPECT_EQ(v->max, 10.0);
  }
  auto custom = read_document(R"({"Custom":3})", read_ref_line);
  ASSERT_TRUE(custom.ok());
  EXPECT_EQ(custom->index, 3u);
  EXPECT_EQ(custom->custom, 3.0);
}

// Name and payload must agree both ways. SharedFixed as a plain string is refused because its
// fields are missing, and Max with 0, false, {} or a string is refused because null is the only
// value accepted there. The object must also hold a single entry: with Max and Min together,
// reading stops after the first null, at column 11.
TEST(JsonEnum, Rejections) {
  // The documents are read while the table is built, and the pairs own their strings because each
  // Result is a temporary. Where substr is used, the list of expected names is cut off: 22
  // characters reach just past the comma after MAX.
  const std::pair<std::string, std::string> cases[] = {
      {read_document(R"("SharedFixed")", read_y_layout).error(),
       "invalid type: unit variant, expected struct variant at line 1 column 13"},
      {read_document(R"({"SharedFixed":{"min":0}})", read_y_layout).error(),
       "missing field `max` at line 1 column 24"},
      {read_document(R"({"SharedFixed":{"min":0,"min":1,"max":2}})", read_y_layout).error(),
       "duplicate field `min` at line 1 column 30"},
      {read_document(R"({"SharedFixed":[0]})", read_y_layout).error(),
       "invalid length 1, expected struct variant YLayout::SharedFixed with 2 elements at line 1 "
       "column 18"},
      {read_document(R"({"SharedFixed":[0,1,2]})", read_y_layout).error(),
       "trailing characters at line 1 column 21"},
      {read_document(R"({"SharedFixed":"x"})", read_y_layout).error(),
       "invalid type: string \"x\", expected struct variant YLayout::SharedFixed at line 1 column "
       "18"},
      {read_document(R"("overlay")", read_y_layout).error(),
       "unknown variant `overlay`, expected one of `SharedAuto`, `SharedAutoVisible`, "
       "`SharedFixed`, "
       "`Overlay`, `Lanes`, `Manual` at line 1 column 9"},
      {read_document(R"(" Overlay")", read_y_layout).error().substr(0, 27),
       "unknown variant ` Overlay`,"},
      {read_document(R"("floating")", read_arrangement).error(),
       "unknown variant `floating`, expected `Floating` or `Tiles` at line 1 column 10"},
      {read_document(R"("MAX")", read_trend_stat).error().substr(0, 22), "unknown variant `MAX`,"},
      {read_document(R"({"Max":0})", read_ref_line).error(),
       "invalid type: integer `0`, expected unit at line 1 column 8"},
      {read_document(R"({"Max":false})", read_ref_line).error(),
       "invalid type: boolean `false`, expected unit at line 1 column 12"},
      {read_document(R"({"Max":{}})", read_ref_line).error(),
       "invalid type: map, expected unit at line 1 column 7"},
      {read_document(R"({"Max":"Max"})", read_ref_line).error(),
       "invalid type: string \"Max\", expected unit at line 1 column 12"},
      {read_document(R"({"Custom":null})", read_ref_line).error(),
       "invalid type: null, expected f64 at line 1 column 14"},
      {read_document(R"("Custom")", read_ref_line).error(),
       "invalid type: unit variant, expected newtype variant at line 1 column 8"},
      {read_document(R"({})", read_ref_line).error(), "expected value at line 1 column 2"},
      {read_document(R"({"Max":null,"Min":null})", read_ref_line).error(),
       "expected value at line 1 column 11"},
      {read_document(R"({5:null})", read_ref_line).error(),
       "key must be a string at line 1 column 2"},
      {read_document(R"({"Max" null})", read_ref_line).error(), "expected `:` at line 1 column 8"},
      {read_document(R"({"Max":null)", read_ref_line).error(),
       "EOF while parsing an object at line 1 column 11"},
      {read_document(R"({)", read_ref_line).error(),
       "EOF while parsing an object at line 1 column 1"},
      {read_document(R"(5)", read_ref_line).error(), "expected value at line 1 column 1"},
      {read_document(R"([])", read_ref_line).error(), "expected value at line 1 column 1"},
      {read_document(R"(null)", read_ref_line).error(), "expected value at line 1 column 1"},
      {read_document(R"()", read_ref_line).error(), "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(JsonEnum, WriterFormsReadBack) {
  // The values must be in the order of kArrangement: Tiles is 1 and so takes the name at index 1,
  // both when written and when read.
  enum class Arrangement { Floating, Tiles };
  std::string out;
  Writer w(out, Form::Compact);
  w.begin_array();
  write_unit_enum(w, kArrangement, Arrangement::Tiles);
  write_unit_enum(w, kArrangement, Arrangement::Floating);
  w.end_array();
  EXPECT_EQ(out, R"(["Tiles","Floating"])");
  // read_arrangement returns positions in kArrangement, so 1 and 0 confirm the written names
  // without going through the enum.
  auto back = read_document(out, read_list<read_arrangement>);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(*read_document(R"("Tiles")",
                           [](Reader& r) { return read_unit_enum<Arrangement>(r, kArrangement); }),
            Arrangement::Tiles);
}

}  // namespace
}  // namespace vexo::json
