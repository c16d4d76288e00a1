/*
 * Finds XML conversion records scattered through a mostly binary buffer and reduces each usable
 * one to a scale, an offset and a sample type. read_pcode_conversions pairs opening tags with
 * closing tags through find_far, copies the span as valid UTF-8 and passes it to conversion_of.
 * That parses the first expression tree, rejects it if it holds an unsupported node, and evaluates
 * it at 0 and 1. A record whose expression cannot be used keeps the identity scale and offset but
 * still delivers its sample type.
 */
#include "data/pds_expr.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "base/parallel_for.h"
#include "base/unicode.h"

namespace vexo {

namespace {

// In bytes, both tags included; a longer span is skipped, not cut.
constexpr std::size_t kMaxRecord = 200000;
// Bounds the parser's recursion, and with it the stack. The root is depth 0, so depth 65 is the
// first one refused.
constexpr int kMaxDepth = 64;
constexpr std::string_view kOpen = "<PcodeRecord";
constexpr std::string_view kClose = "</PcodeRecord>";

// text.find(needle, from), the far part of the text searched on every core: the records sit
// after hundreds of megabytes of samples, and one core's scan of them was a good part of an
// open. What lies near is searched first, so a record close by costs no more than before.
std::size_t find_far(std::string_view text, std::string_view needle, std::size_t from) {
  constexpr std::size_t kNear = std::size_t{1} << 20;
  constexpr std::size_t kPiece = std::size_t{8} << 20;
  if (from >= text.size()) return std::string_view::npos;
  const std::size_t near_end = std::min(text.size(), from + kNear);
  // Pieces overlap by the needle less one byte, so no match is split between two.
  const std::size_t overlap = needle.size() - 1;
  // The window reaches past near_end by the overlap, so a match that starts before near_end and
  // ends after it is found here. When near_end is the end of the text, npos is already the final
  // answer.
  if (const auto at = text.substr(0, std::min(text.size(), near_end + overlap)).find(needle, from);
      at != std::string_view::npos || near_end == text.size()) {
    return at;
  }
  // Rounded up: 20 MiB left gives three pieces, the last of 4 MiB.
  const std::size_t pieces = (text.size() - near_end + kPiece - 1) / kPiece;
  std::vector<std::size_t> first(pieces, std::string_view::npos);
  // Each piece writes only its own slot, so the workers need no lock.
  const auto search = [&](std::size_t i) {
    const std::size_t at = near_end + i * kPiece;
    const std::size_t end = std::min(text.size(), at + kPiece + overlap);
    const std::size_t hit = text.substr(at, end - at).find(needle);
    if (hit != std::string_view::npos) first[i] = at + hit;
  };
  // After a failed parallel run the slots may be incomplete, so the far part is searched again on
  // this thread.
  if (!parallel_for(pieces, search)) return text.find(needle, near_end);
  // Slots follow the order of the text and hold the first hit of their piece, so the first filled
  // slot is the earliest match.
  for (const std::size_t at : first) {
    if (at != std::string_view::npos) return at;
  }
  return std::string_view::npos;
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A decimal number with optional sign, fraction, exponent, or the words for infinity and
// not-a-number; 0 when the trimmed text is anything else.
double const_value(std::optional<std::string_view> raw) {
  if (!raw) return 0.0;
  std::string_view s = unicode::trim(*raw);
  // from_chars takes no leading plus, so the sign is removed by hand. A second sign is refused
  // because from_chars would accept a minus itself and read "--5" as a number.
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) return 0.0;
  }
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The whole text must be consumed: "1,5" stops at the comma and gives 0, not 1. A value out of
  // double's range gives 0 too.
  if (ec != std::errc{} || end != s.data() + s.size() || s.empty()) return 0.0;
  return negative ? -v : v;
}

// Names match exactly, case included; a missing or unknown one falls back to UInt16, the same
// default as PcodeConversion.
PdsSampleType sample_type_of(std::optional<std::string_view> v) {
  if (!v) return PdsSampleType::UInt16;
  if (*v == "Byte") return PdsSampleType::Byte;
  if (*v == "Int16") return PdsSampleType::Int16;
  if (*v == "UInt16") return PdsSampleType::UInt16;
  if (*v == "Int32") return PdsSampleType::Int32;
  if (*v == "UInt32") return PdsSampleType::UInt32;
  if (*v == "Single") return PdsSampleType::Single;
  return PdsSampleType::UInt16;
}

// Two points fix a line: the offset is f(0) and the scale f(1) − f(0). For x × 0.5 − 40 these are
// −40 and −39.5 − (−40) = 0.5. The result stands for the expression only where that is linear in
// its input.
PcodeConversion conversion_of(std::string_view record) {
  PcodeConversion c;
  c.sample_type = sample_type_of(xml_attribute_value(record, "dataType"));
  const auto at = record.find("<mathNode");
  if (at == std::string_view::npos) return c;
  auto parsed = parse_math_node(record, at, 0);
  if (!parsed || !math_node_supported(parsed->first)) return c;
  const double a = eval_math_node(parsed->first, 0.0);
  const double b = eval_math_node(parsed->first, 1.0);
  // A constant may be spelled as infinity or overflow in a product; the identity then stays, so
  // that no sample is scaled by a non-finite value.
  if (std::isfinite(a) && std::isfinite(b)) {
    c.scale = b - a;
    c.offset = a;
  }
  return c;
}

}  // namespace

std::size_t pds_sample_width(PdsSampleType t) {
  switch (t) {
    case PdsSampleType::Byte: return 1;
    case PdsSampleType::Int16:
    case PdsSampleType::UInt16: return 2;
    case PdsSampleType::Int32:
    case PdsSampleType::UInt32:
    case PdsSampleType::Single: return 4;
  }
  // Reached only by a value outside the enumerators.
  return 2;
}

// A hit counts only when `="` follows at once; otherwise the search resumes one byte further on.
// The result is a view into `text` and lives no longer than it does.
std::optional<std::string_view> xml_attribute_value(std::string_view text, std::string_view attr) {
  std::size_t from = 0;
  while (true) {
    const auto at = text.find(attr, from);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t q = at + attr.size();
    if (text.substr(q, 2) == "=\"") {
      const auto close = text.find('"', q + 2);
      if (close == std::string_view::npos) return std::nullopt;
      return text.substr(q + 2, close - (q + 2));
    }
    from = at + 1;
  }
}

// Recursive descent: one call consumes one element with its children. An element of unknown type
// or shape comes back as Unsupported with a valid end position, so its siblings can still be
// parsed; nullopt means a cut-off tag or a closing tag where an element was due.
std::optional<std::pair<MathNode, std::size_t>> parse_math_node(std::string_view text, std::size_t pos,
                                                                 int depth) {
  // Reporting the end of the text makes the child loop of every caller stop, and the Unsupported
  // node gets the whole tree rejected later.
  if (depth > kMaxDepth) return std::pair{MathNode{}, text.size()};
  const auto lt = text.find('<', pos);
  if (lt == std::string_view::npos) return std::nullopt;
  if (text.substr(lt, 2) == "</") return std::nullopt;
  const auto gt = text.find('>', lt + 1);
  if (gt == std::string_view::npos) return std::nullopt;
  const std::string_view tag = text.substr(lt + 1, gt - lt - 1);
  const auto type = xml_attribute_value(tag, "xsi:type");
  const auto op = xml_attribute_value(tag, "mathOperator");

  // The brackets are already off the tag, so a self-closing element is one whose last non-space
  // character is a slash.
  std::string_view trimmed = tag;
  while (!trimmed.empty() && is_xml_space(trimmed.back())) trimmed.remove_suffix(1);
  MathNode node;
  if (!trimmed.empty() && trimmed.back() == '/') {
    // Constants and the input are recognised only in this self-closing form; written with a
    // separate closing tag they stay Unsupported.
    if (type == "ConstNode") {
      node.kind = MathKind::Const;
      node.value = const_value(xml_attribute_value(tag, "value"));
    } else if (type == "ChannelNode") {
      node.kind = MathKind::Input;
    }
    return std::pair{std::move(node), gt + 1};
  }

  std::size_t cur = gt + 1;
  std::vector<MathNode> children;
  while (true) {
    while (cur < text.size() && is_xml_space(text[cur])) ++cur;
    if (cur >= text.size()) break;
    // Any closing tag ends this element; its name is not compared.
    if (text.substr(cur, 2) == "</") {
      const auto end = text.find('>', cur);
      if (end == std::string_view::npos) return std::nullopt;
      cur = end + 1;
      break;
    }
    auto child = parse_math_node(text, cur, depth + 1);
    if (!child) return std::nullopt;
    children.push_back(std::move(child->first));
    // A child must end beyond its start, or this loop would not advance.
    if (child->second <= cur) break;
    cur = child->second;
  }

  // The operator and the number of children must both fit; otherwise the kind stays Unsupported
  // and the children are dropped.
  if (type == "UnaryNode" && op == "neg" && children.size() == 1) {
    node.kind = MathKind::Neg;
  } else if (type == "BinaryNode" && children.size() == 2 && (op == "plus" || op == "minus" || op == "mult")) {
    node.kind = op == "plus" ? MathKind::Add : op == "minus" ? MathKind::Sub : MathKind::Mul;
  }
  if (node.kind != MathKind::Unsupported) node.children = std::move(children);
  return std::pair{std::move(node), cur};
}

// Checks the number of children as well as the kind, so an accepted tree never reaches the
// not-a-number fallbacks of eval_math_node.
bool math_node_supported(const MathNode& node) {
  switch (node.kind) {
    case MathKind::Const:
    case MathKind::Input: return true;
    case MathKind::Add:
    case MathKind::Sub:
    case MathKind::Mul:
      return node.children.size() == 2 && math_node_supported(node.children[0]) &&
             math_node_supported(node.children[1]);
    case MathKind::Neg: return node.children.size() == 1 && math_node_supported(node.children[0]);
    case MathKind::Unsupported: return false;
  }
  return false;
}

// A missing child or unsupported node gives not-a-number, which carries through the arithmetic up
// to the root.
double eval_math_node(const MathNode& node, double x) {
  const auto child = [&](std::size_t i) {
    return i < node.children.size() ? eval_math_node(node.children[i], x)
                                    : std::numeric_limits<double>::quiet_NaN();
  };
  switch (node.kind) {
    case MathKind::Const: return node.value;
    case MathKind::Input: return x;
    case MathKind::Add: {
      const double l = child(0);
      return l + child(1);
    }
    case MathKind::Sub: {
      const double l = child(0);
      return l - child(1);
    }
    case MathKind::Mul: {
      const double l = child(0);
      return l * child(1);
    }
    case MathKind::Neg: return -child(0);
    case MathKind::Unsupported: break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

PcodeConversions read_pcode_conversions(std::span<const std::uint8_t> file) {
  const std::string_view all(reinterpret_cast<const char*>(file.data()), file.size());
  PcodeConversions out;
  // Starts and closing tags are both met in file order, so one forward cursor over the
  // closing tags serves every start: the whole scan stays linear however many records
  // lack their closing tag.
  std::size_t close = find_far(all, kClose, 0);
  // Records nested inside one another share a closing tag; a hostile file full of starts
  // would make each be read whole, so the bytes read over all records are bounded.
  std::uint64_t budget = std::uint64_t{file.size()} * 8 + (std::uint64_t{4} << 20);
  for (std::size_t m = find_far(all, kOpen, 0); m != std::string_view::npos;
       m = find_far(all, kOpen, m + 1)) {
    while (close != std::string_view::npos && close < m) close = find_far(all, kClose, close + 1);
    // With no closing tag ahead, no later start can be complete either.
    if (close == std::string_view::npos) break;
    const std::size_t len = close + kClose.size() - m;
    // A start without its own closing tag borrows a later one and may span far too much; the next
    // start is still tried.
    if (len > kMaxRecord) continue;
    // A 1 MiB file may have 8 × 1 + 4 = 12 MiB of records read; past that the scan ends with what
    // it has found.
    if (len > budget) break;
    budget -= len;
    const std::string text = unicode::to_utf8_lossy(all.substr(m, len));
    const PcodeConversion conv = conversion_of(text);
    // Both values lead to the same conversion, and try_emplace leaves a key set by an earlier
    // record untouched.
    for (const std::string_view key_attr : {std::string_view("keyInputTag"), std::string_view("name")}) {
      if (const auto key = xml_attribute_value(text, key_attr)) out.try_emplace(std::string(*key), conv);
    }
  }
  return out;
}

}  // namespace vexo
