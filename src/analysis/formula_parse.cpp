/*
 * Parses formulas by recursive descent, reading the text twice. parse_formula first runs a lexer
 * to the end to refuse unreadable or empty text, then a Parser with its own lexer builds the tree,
 * going from parse_or at the loosest level down to parse_primary. Names are bound to channel
 * indices during the parse, so the tree and its list of referenced channels hold only for the
 * dataset given. Each step hands back a subtree with its depth or an error, and the first error
 * ends the parse. The parser's counters and token queue serve a single text.
 */
#include "analysis/formula_parse.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/formula_tokens.h"
#include "base/unicode.h"
#include "i18n/i18n.h"

namespace vexo {

// Changing either bound means editing too_deep and too_long, which spell the numbers out in both
// languages.
static_assert(kMaxFormulaDepth == 256 && kMaxFormulaNodes == 10000,
              "the refusal texts quote both bounds");

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;
constexpr double kStandardGravity = 9.80665;

// For example, "if" and "3 arguments expected" give "if : 3 arguments expected".
std::string labelled(std::string_view label, std::string_view message) {
  std::string out(label);
  out += " : ";
  out += message;
  return out;
}

Error too_deep() {
  return Err(std::string(translate("Formule trop imbriquée (256 niveaux au plus)",
                                   "Formula nested too deeply (256 levels at most)")));
}

Error too_long() {
  return Err(std::string(translate("Formule trop longue (10000 éléments au plus)",
                                   "Formula too long (10000 elements at most)")));
}

Error expected_parenthesis() {
  return Err(quoted_formula_error(translate("Attendu", "Expected"), ")"));
}

// Only A to Z are folded and other bytes are compared as they are: "Temp" matches "TEMP", but "É"
// does not match "é".
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// `channel` is "<source>:<name>", the name compared exactly or, with `fold`, as ASCII letters
// in any case.
bool is_merged_name_of(std::string_view channel, std::string_view name, bool fold) {
  // The size test leaves room for the colon and keeps the index from wrapping below zero. For
  // "a:rpm" and "rpm", index 5 - 3 - 1 = 1 holds the colon and the tail starts at 2. An empty name
  // would otherwise match a channel that ends in a colon.
  if (name.empty() || channel.size() <= name.size() ||
      channel[channel.size() - name.size() - 1] != ':')
    return false;
  const std::string_view tail = channel.substr(channel.size() - name.size());
  return fold ? ascii_iequal(tail, name) : tail == name;
}

}  // namespace

// Each rule scans the whole list before the next one is tried, so a stronger match late in the
// list beats a weaker one early: with channels "a:RPM" and "rpm", the name "RPM" reads index 1.
// Within one rule the lowest index wins.
std::optional<std::size_t> formula_channel_for(const Dataset& ds, std::string_view name) {
  const std::vector<Channel>& channels = ds.channels;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (channels[i].name == name) return i;
  }
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (ascii_iequal(channels[i].name, name)) return i;
  }
  // A merge puts its source's name and a colon before every channel: a formula written
  // before the merge reads the first source's channel, as the channel lookup does.
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (is_merged_name_of(channels[i].name, name, false)) return i;
  }
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (is_merged_name_of(channels[i].name, name, true)) return i;
  }
  return std::nullopt;
}

// The names must stay in step with resolve_name, which gives them their meaning. No dataset is
// consulted here, so the caller has to rule out a channel of the same name first.
bool is_formula_constant(std::string_view name) {
  const std::string lower = unicode::to_lower(name);
  return lower == "t" || lower == "time" || lower == "pi" || lower == "e" || lower == "g";
}

namespace {

// A subtree with its depth (a leaf is 1), so the bound is checked as the tree grows and a
// refused tree is never deeper than one level past it.
struct Subtree {
  FormulaExprPtr node;
  std::size_t depth = 1;
};

using Parsed = Result<Subtree>;

class Parser {
 public:
  Parser(std::string_view text, const Dataset& ds) : lexer_(text), ds_(ds) {}

  // Each level takes the next tighter one as its operand, which is what sets precedence: "1+2*3"
  // multiplies first. Comparisons chain to the left like the rest, so "a<b<c" is (a<b)<c.
  Parsed parse_or() { return parse_left_assoc(&Parser::parse_and, kOrOps); }
  Parsed parse_and() { return parse_left_assoc(&Parser::parse_comparison, kAndOps); }
  Parsed parse_comparison() { return parse_left_assoc(&Parser::parse_additive, kComparisonOps); }
  Parsed parse_additive() { return parse_left_assoc(&Parser::parse_multiplicative, kAdditiveOps); }
  Parsed parse_multiplicative() {
    return parse_left_assoc(&Parser::parse_unary, kMultiplicativeOps);
  }

  Parsed parse_unary() {
    // Every nesting of the text (parenthesis, prefix operator, exponent, call argument) passes
    // here, so bounding these frames bounds the whole recursion.
    if (active_unary_ >= kMaxFormulaDepth) return too_deep();
    // Counts the frames open now, not the operators seen. Parentheses add no node to the tree, so
    // the depth check in make cannot stop a long run of "("; this counter does. Errors come back
    // as values, so the decrement below runs for them too.
    ++active_unary_;
    Parsed result = parse_unary_body();
    --active_unary_;
    return result;
  }

  bool at_end() { return peek() == nullptr; }
  // Empties the parser's list, so call it once, after parsing.
  std::vector<std::size_t> take_referenced() { return std::move(referenced_); }

 private:
  struct OpSpelling {
    std::string_view text;
    BinaryOp op;
  };
  static constexpr std::array<OpSpelling, 1> kOrOps = {{{"||", BinaryOp::Or}}};
  static constexpr std::array<OpSpelling, 1> kAndOps = {{{"&&", BinaryOp::And}}};
  static constexpr std::array<OpSpelling, 6> kComparisonOps = {{{"<", BinaryOp::Less},
                                                                {"<=", BinaryOp::LessEq},
                                                                {">", BinaryOp::Greater},
                                                                {">=", BinaryOp::GreaterEq},
                                                                {"==", BinaryOp::Equal},
                                                                {"!=", BinaryOp::NotEqual}}};
  static constexpr std::array<OpSpelling, 2> kAdditiveOps = {
      {{"+", BinaryOp::Add}, {"-", BinaryOp::Sub}}};
  static constexpr std::array<OpSpelling, 3> kMultiplicativeOps = {
      {{"*", BinaryOp::Mul}, {"/", BinaryOp::Div}, {"%", BinaryOp::Mod}}};

  // The text was read in full before parsing, so the lexer meets no error here.
  const FormulaToken* peek(std::size_t ahead = 0) {
    // Null means that fewer than ahead + 1 tokens are left. The pointer returned stays good while
    // further tokens are queued, since a deque's push_back keeps references valid, but not once
    // take or skip removes that token.
    while (lookahead_.size() <= ahead) {
      Result<std::optional<FormulaToken>> token = lexer_.next();
      if (!token || !*token) return nullptr;
      lookahead_.push_back(std::move(**token));
    }
    return &lookahead_[ahead];
  }
  FormulaToken take() {
    // A token must be left, because the null result is not looked at here and the front of an
    // empty queue is undefined. parse_unary_body checks this before parse_primary gets to take.
    peek();
    FormulaToken token = std::move(lookahead_.front());
    lookahead_.pop_front();
    return token;
  }
  // The token must already be in the queue, put there by an earlier peek or next_is.
  void skip() { lookahead_.pop_front(); }
  bool next_is(std::string_view spelling, std::size_t ahead = 0) {
    const FormulaToken* token = peek(ahead);
    return token && token->is_symbol(spelling);
  }

  template <std::size_t N>
  std::optional<BinaryOp> next_op(const std::array<OpSpelling, N>& ops) {
    for (const OpSpelling& spelling : ops) {
      if (next_is(spelling.text)) return spelling.op;
    }
    return std::nullopt;
  }

  Result<void> count_node() {
    // Node 10000 is accepted and node 10001 refused, before it is allocated.
    if (++nodes_ > kMaxFormulaNodes) return too_long();
    return Ok();
  }

  template <class Node>
  Parsed make(Node node, std::size_t child_depth) {
    // A child of depth 255 still gets a parent, at 256. In "1+1+…" each operator adds a level, so
    // 256 ones pass and 257 do not.
    if (child_depth + 1 > kMaxFormulaDepth) return too_deep();
    if (Result<void> counted = count_node(); !counted) return std::move(counted).take_error();
    return Subtree{std::make_unique<FormulaExpr>(FormulaExpr{std::move(node)}), child_depth + 1};
  }

  Parsed leaf(FormulaExpr expr) {
    if (Result<void> counted = count_node(); !counted) return std::move(counted).take_error();
    return Subtree{std::make_unique<FormulaExpr>(std::move(expr)), 1};
  }

  // Folds each new right operand onto the tree so far: "8-3-2" becomes (8-3)-2. The loop stops at
  // the first token that is not one of `ops` and leaves it unread for the looser level that
  // called.
  template <std::size_t N>
  Parsed parse_left_assoc(Parsed (Parser::*operand)(), const std::array<OpSpelling, N>& ops) {
    Parsed left = (this->*operand)();
    if (!left) return left;
    while (const std::optional<BinaryOp> op = next_op(ops)) {
      skip();
      Parsed right = (this->*operand)();
      if (!right) return right;
      const std::size_t depth = std::max(left->depth, right->depth);
      left = make(ExprBinary{*op, std::move(left->node), std::move(right->node)}, depth);
      if (!left) return left;
    }
    return left;
  }

  Parsed parse_unary_body() {
    const FormulaToken* token = peek();
    // Reached when an operand is due but the text has ended, as in "1+".
    if (!token) {
      return Err(std::string(translate("Expression incomplète", "Incomplete expression")));
    }
    if (token->is_symbol("!") || token->is_symbol("-")) {
      // Read before skip, which destroys what `token` points at.
      const bool is_not = token->is_symbol("!");
      skip();
      // Going back through parse_unary lets prefixes stack, as in "!-x", and takes in a following
      // "^" first: "-x^2" is -(x^2), or -9 for x = 3.
      Parsed operand = parse_unary();
      if (!operand) return operand;
      if (is_not) return make(ExprNot{std::move(operand->node)}, operand->depth);
      return make(ExprNegate{std::move(operand->node)}, operand->depth);
    }
    Parsed primary = parse_primary();
    if (!primary) return primary;
    if (next_is("^")) {
      skip();
      // Reading the exponent as a unary makes "^" group to the right, so "2^3^2" is 2^(3^2) = 512,
      // and allows a sign, as in "2^-1".
      Parsed exponent = parse_unary();
      if (!exponent) return exponent;
      const std::size_t depth = std::max(primary->depth, exponent->depth);
      return make(ExprBinary{BinaryOp::Pow, std::move(primary->node), std::move(exponent->node)},
                  depth);
    }
    return primary;
  }

  Parsed parse_primary() {
    // A name followed by "(" is taken as a call without looking at the channels.
    if (peek()->kind == FormulaToken::Kind::Name && next_is("(", 1)) return parse_call();
    const FormulaToken token = take();
    switch (token.kind) {
      case FormulaToken::Kind::Number:
        return leaf(FormulaExpr{ExprNumber{token.number}});
      case FormulaToken::Kind::Name:
        return resolve_name(token.text);
      case FormulaToken::Kind::Symbol:
        break;
    }
    if (!token.is_symbol("(")) {
      return Err(
          quoted_formula_error(translate("Symbole inattendu", "Unexpected symbol"), token.text));
    }
    // Starts again at the loosest level; the inner tree is returned as it is, with no node for the
    // parentheses.
    Parsed inner = parse_or();
    if (!inner) return inner;
    if (!next_is(")")) return expected_parenthesis();
    skip();
    return inner;
  }

  Parsed resolve_name(const std::string& name) {
    // Channels come before constants: in a dataset with a channel "G", the name "g" reads that
    // channel and not 9.80665. The referenced list keeps each index once, in order of first use.
    if (const std::optional<std::size_t> index = formula_channel_for(ds_, name)) {
      if (std::find(referenced_.begin(), referenced_.end(), *index) == referenced_.end()) {
        referenced_.push_back(*index);
      }
      return leaf(FormulaExpr{ExprChannelRef{*index}});
    }
    const std::string lower = unicode::to_lower(name);
    if (lower == "t" || lower == "time") return leaf(FormulaExpr{ExprTime{}});
    if (lower == "pi") return leaf(FormulaExpr{ExprNumber{kPi}});
    if (lower == "e") return leaf(FormulaExpr{ExprNumber{kE}});
    if (lower == "g") return leaf(FormulaExpr{ExprNumber{kStandardGravity}});
    return Err(quoted_formula_error(translate("Canal inconnu", "Unknown channel"), name));
  }

  // The arguments are parsed before the function name is looked up, so an error inside them is
  // reported ahead of an unknown function or a wrong count. The list is never empty: in "f()" the
  // ")" is refused as an unexpected symbol.
  Parsed parse_call() {
    const std::string name = take().text;
    skip();  // "("
    std::vector<Subtree> args;
    std::size_t depth = 0;
    while (true) {
      Parsed arg = parse_or();
      if (!arg) return arg;
      depth = std::max(depth, arg->depth);
      args.push_back(std::move(arg).value());
      if (!next_is(",")) break;
      skip();
    }
    if (!next_is(")")) return expected_parenthesis();
    skip();

    const std::string lower = unicode::to_lower(name);
    const auto arity_error = [&](std::string_view label, std::size_t wanted) {
      // Any count other than 1 or 2 gets the text for three, so a function of another arity needs
      // its own message.
      const std::string_view message =
          wanted == 1   ? translate("1 argument attendu", "1 argument expected")
          : wanted == 2 ? translate("2 arguments attendus", "2 arguments expected")
                        : translate("3 arguments attendus", "3 arguments expected");
      return Err(labelled(label, message));
    };
    if (lower == "if" || lower == "clamp") {
      if (args.size() != 3) return arity_error(lower, 3);
      if (lower == "if") {
        return make(
            ExprIf{std::move(args[0].node), std::move(args[1].node), std::move(args[2].node)},
            depth);
      }
      return make(
          ExprClamp{std::move(args[0].node), std::move(args[1].node), std::move(args[2].node)},
          depth);
    }
    // The cast relies on the Func1 values running from 0 to kFunc1Count - 1 without gaps. Names
    // are compared with the lowered text, so one holding a capital would not match.
    for (std::size_t i = 0; i < kFunc1Count; ++i) {
      const Func1 fn = static_cast<Func1>(i);
      if (func1_name(fn) != lower) continue;
      if (args.size() != 1) return arity_error(func1_name(fn), 1);
      return make(ExprCall1{fn, std::move(args[0].node)}, depth);
    }
    for (std::size_t i = 0; i < kFunc2Count; ++i) {
      const Func2 fn = static_cast<Func2>(i);
      if (func2_name(fn) != lower) continue;
      if (args.size() != 2) return arity_error(func2_name(fn), 2);
      return make(ExprCall2{fn, std::move(args[0].node), std::move(args[1].node)}, depth);
    }
    return Err(quoted_formula_error(translate("Fonction inconnue", "Unknown function"), lower));
  }

  FormulaLexer lexer_;
  // At most two tokens wait here: the next one, and the one after it when testing for a call.
  std::deque<FormulaToken> lookahead_;
  // Held by reference, so the dataset must outlive the parser.
  const Dataset& ds_;
  std::size_t active_unary_ = 0;
  std::size_t nodes_ = 0;
  std::vector<std::size_t> referenced_;
};

}  // namespace

Result<ParsedFormula> parse_formula(const Dataset& ds, std::string_view text) {
  // The whole text is read first: an unreadable token anywhere is the error the user sees,
  // whatever the grammar would say about the tokens before it.
  FormulaLexer lexer(text);
  bool empty = true;
  while (true) {
    Result<std::optional<FormulaToken>> token = lexer.next();
    if (!token) return std::move(token).take_error();
    if (!*token) break;
    empty = false;
  }
  if (empty) return Err(std::string(translate("Formule vide", "Empty formula")));
  Parser parser(text, ds);
  Parsed root = parser.parse_or();
  if (!root) return std::move(root).take_error();
  // The grammar stops quietly at the first token it cannot use; without this test "1 2" would be
  // accepted as 1.
  if (!parser.at_end()) {
    return Err(std::string(
        translate("Symboles en trop après l'expression", "Trailing symbols after the expression")));
  }
  return ParsedFormula{std::move(root->node), parser.take_referenced()};
}

std::string bracketed_channel_name(std::string_view name) {
  std::string out = "[";
  for (const char c : name) {
    out += c;
    // Doubling keeps the bracket from ending the name early: "a]b" becomes "[a]]b]".
    if (c == ']') out += ']';
  }
  out += ']';
  return out;
}

}  // namespace vexo
