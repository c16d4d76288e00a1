#pragma once
// The conversion expressions that Cosworth PDS files carry as XML `PcodeRecord` text beside
// their binary sections. Each record's `mathNode` tree is reduced to a linear conversion by
// evaluating it at the inputs 0 and 1; records are found by plain text search, without an
// XML parser, because the text sits among binary data.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vexo {

// How one sample is stored (little-endian); the names table stores code + 1.
enum class PdsSampleType : std::uint8_t { Byte = 0, Int16, UInt16, Int32, UInt32, Single };

std::size_t pds_sample_width(PdsSampleType t);

struct PcodeConversion {
  double scale = 1.0;
  double offset = 0.0;
  PdsSampleType sample_type = PdsSampleType::UInt16;
  bool operator==(const PcodeConversion&) const = default;
};

// Keyed by the records' `keyInputTag` and `name` values, exact and case-sensitive; the first
// record naming a key wins.
using PcodeConversions = std::unordered_map<std::string, PcodeConversion>;

enum class MathKind : std::uint8_t { Const, Input, Add, Sub, Mul, Neg, Unsupported };

// An expression tree; a node owns its children (two for Add/Sub/Mul, one for Neg).
struct MathNode {
  MathKind kind = MathKind::Unsupported;
  double value = 0.0;  // Const only
  std::vector<MathNode> children;
};

PcodeConversions read_pcode_conversions(std::span<const std::uint8_t> file);

// The text between the quotes of the first `attr="…"`, as written (a plain text match, so
// "name" also matches the end of a longer attribute name).
std::optional<std::string_view> xml_attribute_value(std::string_view text, std::string_view attr);

// Parses one expression element at or after `pos`; the position after it comes back with it.
std::optional<std::pair<MathNode, std::size_t>> parse_math_node(std::string_view text, std::size_t pos,
                                                                 int depth);

bool math_node_supported(const MathNode& node);
double eval_math_node(const MathNode& node, double x);

}  // namespace vexo
