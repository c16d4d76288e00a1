/*
 * Checks how conversion records embedded in PDS bytes are found and turned into a scale, an offset
 * and a sample type. Small helpers build the XML text, the tests wrap it in filler, and
 * read_pcode_conversions returns a map keyed by record name and input tag. An expression the
 * reader does not support still yields an entry, with scale 1 and offset 0. Other tests call the
 * node parser and the attribute lookup directly, and probe the limits on depth, record size and
 * piece borders.
 */
#include "data/pds_expr.h"

#include <gtest/gtest.h>

#include <string>

namespace vexo {
namespace {

// A view without a copy: the string must outlive the span. A temporary passed within a single call
// expression lives long enough.
std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// extra goes in verbatim right after the name, so it must start with a space.
std::string record(const std::string& name, const std::string& expr, const std::string& extra = "") {
  return "<PcodeRecord name=\"" + name + "\"" + extra + ">" + expr + "</PcodeRecord>";
}

std::string leaf_const(const std::string& v) { return "<n xsi:type=\"ConstNode\" value=\"" + v + "\"/>"; }
const std::string kInput = "<n xsi:type=\"ChannelNode\"/>";
// children is pasted in unchecked, which lets a case pass one, three or no operands.
std::string binary(const std::string& op, const std::string& children) {
  return "<mathNode xsi:type=\"BinaryNode\" mathOperator=\"" + op + "\">" + children + "</mathNode>";
}

TEST(PdsExpr, LinearConversions) {
  struct Case {
    const char* what;
    std::string expr;
    double scale, offset;
  };
  // Nested as the left operand of the minus case: 0.5 × x − 40 gives scale 0.5 and offset −40. Its
  // tag is not mathNode, so the type attribute is what identifies a node.
  const std::string mult_half = "<m xsi:type=\"BinaryNode\" mathOperator=\"mult\">" + kInput + leaf_const("0.5") + "</m>";
  // With the outer node this makes 67 negations. The count is odd, so a parsed tree would give
  // scale −1; the expected 1 shows that it was refused as too deep.
  std::string deep = kInput;
  for (int i = 0; i < 66; ++i) deep = "<u xsi:type=\"UnaryNode\" mathOperator=\"neg\">" + deep + "</u>";
  const Case cases[] = {
      {"plus", binary("plus", kInput + leaf_const("2.5")), 1.0, 2.5},
      {"minus of mult", binary("minus", mult_half + leaf_const("40")), 0.5, -40.0},
      {"neg", "<mathNode xsi:type=\"UnaryNode\" mathOperator=\"neg\">" + kInput + "</mathNode>", -1.0, 0.0},
      {"input squared", binary("mult", kInput + kInput), 1.0, 0.0},
      {"division", binary("div", kInput + leaf_const("2")), 1.0, 0.0},
      {"three children", binary("plus", kInput + leaf_const("1") + leaf_const("2")), 1.0, 0.0},
      {"spaced constant", binary("plus", kInput + leaf_const(" 3 ")), 1.0, 3.0},
      {"bad constant", binary("plus", kInput + leaf_const("abc")), 1.0, 0.0},
      {"empty constant", binary("plus", kInput + leaf_const("")), 1.0, 0.0},
      {"exponent", binary("mult", kInput + leaf_const("-1e-2")), -0.01, 0.0},
      {"infinite", binary("mult", kInput + leaf_const("inf")), 1.0, 0.0},
      {"self-closing binary", "<mathNode xsi:type=\"BinaryNode\" mathOperator=\"plus\"/>", 1.0, 0.0},
      {"65 levels deep", "<mathNode xsi:type=\"UnaryNode\" mathOperator=\"neg\">" + deep + "</mathNode>", 1.0, 0.0},
      {"no expression", "", 1.0, 0.0},
  };
  for (const Case& c : cases) {
    // Bytes that are not XML surround the record, as the scan has to pick it out of binary data.
    const std::string text = "junk\x01\x02" + record("ch", c.expr) + "tail";
    const auto map = read_pcode_conversions(as_bytes(text));
    // Even an unusable expression must leave an entry; at() below would throw without one.
    ASSERT_EQ(map.count("ch"), 1u) << c.what;
    EXPECT_DOUBLE_EQ(map.at("ch").scale, c.scale) << c.what;
    EXPECT_DOUBLE_EQ(map.at("ch").offset, c.offset) << c.what;
  }
}

TEST(PdsExpr, DepthLimitParsesSixtyFourLevels) {
  std::string tree = kInput;
  for (int i = 0; i < 64; ++i) tree = "<u xsi:type=\"UnaryNode\" mathOperator=\"neg\">" + tree + "</u>";
  auto parsed = parse_math_node(tree, 0, 0);  // the leaf sits at depth 64
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(math_node_supported(parsed->first));
  // 64 negations cancel out, so the input comes back unchanged.
  EXPECT_EQ(eval_math_node(parsed->first, 3.0), 3.0);
  EXPECT_FALSE(parse_math_node("</x>", 0, 0));
  EXPECT_FALSE(parse_math_node("no tag", 0, 0));
}

TEST(PdsExpr, TypesKeysAndRecordBounds) {
  std::string text;
  // A record is filed under its name and also under its keyInputTag.
  text += record("A", "", " keyInputTag=\"KA\" dataType=\"Int32\"");
  text += record("B", "", " dataType=\"int16\"");
  // A is already taken, so this record adds just KB, with x + 1 as scale 1 and offset 1.
  text += record("A", binary("plus", kInput + leaf_const("1")), " keyInputTag=\"KB\" dataType=\"Single\"");
  text += "<PcodeRecord keyInputTag=\"\"></PcodeRecord>";
  const auto map = read_pcode_conversions(as_bytes(text));
  EXPECT_EQ(map.at("A").sample_type, PdsSampleType::Int32);  // the first record naming A wins
  EXPECT_EQ(map.at("KA").sample_type, PdsSampleType::Int32);
  // The lowercase "int16" is not recognised and falls back to UInt16.
  EXPECT_EQ(map.at("B").sample_type, PdsSampleType::UInt16);  // case matters
  EXPECT_EQ(map.at("KB"), (PcodeConversion{1.0, 1.0, PdsSampleType::Single}));
  EXPECT_EQ(map.count(""), 1u);  // an empty key is a key

  // A record of exactly 200,000 bytes is read; one byte more and it is ignored.
  const auto sized = [](std::size_t total) {
    std::string r = "<PcodeRecord name=\"S\" dataType=\"Byte\">";
    // 14 is the length of the closing tag. The opening tag takes 38 bytes, so total must be at
    // least 52 or the subtraction wraps.
    r += std::string(total - r.size() - 14, ' ');
    return r + "</PcodeRecord>";
  };
  EXPECT_EQ(read_pcode_conversions(as_bytes(sized(200000))).count("S"), 1u);
  EXPECT_EQ(read_pcode_conversions(as_bytes(sized(200001))).count("S"), 0u);

  // Many records without a closing tag before a good one: the scan still finds it.
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "<PcodeRecord name=\"u\">";
  // The dots put Z's closing tag more than 200,000 bytes after the last unclosed opening, so none
  // of those can claim it.
  many += std::string(200000, '.') + record("Z", "");
  EXPECT_EQ(read_pcode_conversions(as_bytes(many)).count("Z"), 1u);
}

// The records of a large file sit after megabytes of samples, which the scan searches in
// pieces side by side: a tag across the border of two pieces, or records near one another
// far in, are all found, and in file order (the first record naming a key wins).
TEST(PdsExpr, RecordsFarIntoALargeFileAcrossPieceBorders) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Replaces as many bytes as it inserts, so the size and the other positions stay put.
  const auto place = [](std::string& text, std::size_t at, const std::string& r) {
    text.replace(at, r.size(), r);
  };
  // Offsets 9 MiB and 17 MiB, where one piece is meant to end and the next to begin.
  for (const std::size_t border : {kMiB + 8 * kMiB, kMiB + 16 * kMiB}) {
    std::string text(kMiB + 24 * kMiB + 123, '<');  // a '<' at every byte tries every match
    const std::string first = record("F", "", " dataType=\"Int32\"");
    const std::string second = record("F", "", " dataType=\"Single\"");
    // Cuts of 1, 7 and 13 bytes split the opening tag after its "<", inside its name and just
    // after the space that follows it.
    for (std::size_t cut = 1; cut < 14; cut += 6) {
      std::string t = text;
      place(t, border - cut, first);
      // Starts 5 bytes plus the cut after the first record ends, so both lie close together past
      // the border; Int32 winning shows that file order was kept.
      place(t, border + first.size() + 5, second);
      place(t, t.size() - first.size(), record("L", ""));
      const auto map = read_pcode_conversions(as_bytes(t));
      ASSERT_EQ(map.count("F"), 1u) << border << " " << cut;
      EXPECT_EQ(map.at("F").sample_type, PdsSampleType::Int32);
      EXPECT_EQ(map.count("L"), 1u);
    }
  }
}

// The lookup is a text search for name=", so it also matches the tail of keyname, skips "name ="
// with a space, and leaves entities such as &amp; undecoded. A value without a closing quote
// counts as absent.
TEST(PdsExpr, AttributeValueIsPlainText) {
  EXPECT_EQ(xml_attribute_value("a keyname=\"x\" name=\"y\"", "name"), "x");
  EXPECT_EQ(xml_attribute_value("name =\"x\" name=\"&amp;\"", "name"), "&amp;");
  EXPECT_FALSE(xml_attribute_value("name=\"open", "name"));
  EXPECT_FALSE(xml_attribute_value("other=\"1\"", "name"));
}

}  // namespace
}  // namespace vexo
