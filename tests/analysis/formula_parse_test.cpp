// The formula parser: tree shapes for precedence and associativity, name lookup, the list of
// referenced channels, every refusal text in both languages, the bounds on deep or large
// trees, and bracketed names holding "]".
#include "analysis/formula_parse.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "testing/scoped_lang.h"

namespace vexo {
namespace {

Dataset fp_session(const std::vector<std::string>& names) {
  Dataset ds;
  for (const std::string& name : names) ds.channels.push_back(Channel{.name = name});
  return ds;
}

const Dataset& fp_default_session() {
  static const Dataset ds = fp_session({"Speed", "speed", "acc_x", "acc_y", "Speed FL", "b", "a"});
  return ds;
}

std::string fp_number(double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// The tree fully parenthesised, channels as {name}, so a shape reads at a glance.
std::string fp_print(const Dataset& ds, const FormulaExpr& e) {
  const auto sub = [&](const FormulaExprPtr& p) { return fp_print(ds, *p); };
  return std::visit(
      [&](const auto& n) -> std::string {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, ExprNumber>) {
          return fp_number(n.value);
        } else if constexpr (std::is_same_v<T, ExprTime>) {
          return "time";
        } else if constexpr (std::is_same_v<T, ExprChannelRef>) {
          return "{" + ds.channels.at(n.channel).name + "}";
        } else if constexpr (std::is_same_v<T, ExprBinary>) {
          return "(" + sub(n.left) + " " + std::string(binary_op_text(n.op)) + " " + sub(n.right) +
                 ")";
        } else if constexpr (std::is_same_v<T, ExprNegate>) {
          return "(-" + sub(n.operand) + ")";
        } else if constexpr (std::is_same_v<T, ExprNot>) {
          return "(!" + sub(n.operand) + ")";
        } else if constexpr (std::is_same_v<T, ExprCall1>) {
          return std::string(func1_name(n.fn)) + "(" + sub(n.arg) + ")";
        } else if constexpr (std::is_same_v<T, ExprCall2>) {
          return std::string(func2_name(n.fn)) + "(" + sub(n.first) + ", " + sub(n.second) + ")";
        } else if constexpr (std::is_same_v<T, ExprClamp>) {
          return "clamp(" + sub(n.x) + ", " + sub(n.low) + ", " + sub(n.high) + ")";
        } else {
          return "if(" + sub(n.condition) + ", " + sub(n.then_value) + ", " + sub(n.else_value) +
                 ")";
        }
      },
      e.node);
}

std::string fp_shape(const Dataset& ds, std::string_view text) {
  const Result<ParsedFormula> parsed = parse_formula(ds, text);
  if (!parsed) return "error: " + parsed.error();
  return fp_print(ds, *parsed->root);
}

std::string fp_repeat(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// "1+1+…+1": a left chain as deep as it has terms.
std::string fp_chain(std::size_t terms) {
  return "1" + fp_repeat("+1", terms - 1);
}

// A balanced sum of 2^levels ones: few levels, many nodes.
std::string fp_balanced(int levels) {
  return levels == 0 ? "1" : "(" + fp_balanced(levels - 1) + "+" + fp_balanced(levels - 1) + ")";
}

// `chains` parenthesised chains of 100 terms (199 nodes each) added together, with `negations`
// prefix minus signs before the first: 9999 + negations nodes when chains is 50.
std::string fp_wide(std::size_t chains, std::size_t negations) {
  std::string out = fp_repeat("-", negations);
  for (std::size_t i = 0; i < chains; ++i) out += (i ? "+(" : "(") + fp_chain(100) + ")";
  return out;
}

TEST(FormulaParse, PrecedenceAndAssociativity) {
  struct Case {
    const char* text;
    const char* shape;
  };
  const Case cases[] = {
      {"2 + 3 * 4", "(2 + (3 * 4))"},
      {"(2 + 3) * 4", "((2 + 3) * 4)"},
      {"10 - 4 - 3", "((10 - 4) - 3)"},
      {"7 % 3 / 2 * 5", "(((7 % 3) / 2) * 5)"},
      {"2^3^2", "(2 ^ (3 ^ 2))"},
      {"-2^2", "(-(2 ^ 2))"},
      {"2^-1", "(2 ^ (-1))"},
      {"2^!0^2", "(2 ^ (!(0 ^ 2)))"},
      {"(-2)^2", "((-2) ^ 2)"},
      {"1 - -1", "(1 - (-1))"},
      {"!!1", "(!(!1))"},
      {"-acc_x * acc_y", "((-{acc_x}) * {acc_y})"},
      {"acc_x < acc_y == speed", "(({acc_x} < {acc_y}) == {speed})"},
      {"acc_x<=acc_y>=speed!=1>0", "(((({acc_x} <= {acc_y}) >= {speed}) != 1) > 0)"},
      {"1 & 0 | 1", "((1 && 0) || 1)"},
      {"1 || 0 && 1", "(1 || (0 && 1))"},
      {"1 + 2 < 3 * 4 && 5 != 6", "(((1 + 2) < (3 * 4)) && (5 != 6))"},
      {"SQRT(acc_x^2 + acc_y^2)", "sqrt((({acc_x} ^ 2) + ({acc_y} ^ 2)))"},
      {"Sin(acc_x)^2", "(sin({acc_x}) ^ 2)"},
      {"if(acc_x > 0, acc_x, 0/0)", "if(({acc_x} > 0), {acc_x}, (0 / 0))"},
      {"Clamp(acc_x, -1, 1)", "clamp({acc_x}, (-1), 1)"},
      {"atan2(acc_y, acc_x) + lp(acc_x, 5)", "(atan2({acc_y}, {acc_x}) + lp({acc_x}, 5))"},
      {"chstd(integ(deriv(acc_x)))", "chstd(integ(deriv({acc_x})))"},
      {"((((1))))", "1"},
      // Numbers: a leading or trailing dot, exponents with and without a sign.
      {".5 + 1. + 1e3 + 1E+2 + 2.5e-1", "((((0.5 + 1) + 1000) + 100) + 0.25)"},
      // Beyond a double's range: rounded to infinity or to zero, not refused.
      {"1e999 + 1e-400", "(inf + 0)"},
      // Any Unicode white space separates tokens.
      {"1\u00a0+\u30002\u2028*\t3", "(1 + (2 * 3))"},
      {"[Speed FL] * [ Speed FL ]", "({Speed FL} * {Speed FL})"},
  };
  for (const Case& c : cases) EXPECT_EQ(fp_shape(fp_default_session(), c.text), c.shape) << c.text;
}

TEST(FormulaParse, NameLookup) {
  struct Case {
    std::vector<std::string> channels;
    const char* text;
    const char* shape;
  };
  const Case cases[] = {
      // Exact match first wherever it stands, then the first ASCII case-insensitive match.
      {{"Speed", "speed"}, "speed", "{speed}"},
      {{"Speed", "speed"}, "SPEED", "{Speed}"},
      {{"Speed", "speed"}, "Speed", "{Speed}"},
      // Case is folded for ASCII letters only.
      {{"été"}, "ÉTÉ", "error: Canal inconnu « ÉTÉ »"},
      {{"Été"}, "été", "error: Canal inconnu « été »"},
      {{"vitesse_é.moy"}, "vitesse_é.moy", "{vitesse_é.moy}"},
      // A channel hides the constant or the keyword of its name, in any ASCII case.
      {{"g", "T"}, "g + G + t + time", "((({g} + {g}) + {T}) + time)"},
      {{},
       "PI + Pi + e + g",
       "(((3.141592653589793 + 3.141592653589793) + 2.718281828459045) + "
       "9.80665)"},
      {{}, "TIME * T", "(time * time)"},
      // A call is always a call, even with a channel of the same name.
      {{"sin", "abs"}, "sin(abs)", "sin({abs})"},
      // Merged files' names hold a colon: brackets only.
      {{"Run2:speed"}, "[Run2:speed] + [ Run2:speed ]", "({Run2:speed} + {Run2:speed})"},
      {{"Run2:speed"}, "Run2:speed", "error: Caractère inattendu « : »"},
      // A name written before a merge reads the first source's channel; a name of its own,
      // in any case, wins over it, and the source must end right before the name.
      {{"base:rpm", "cam:speed", "base:speed"}, "speed * rpm", "({cam:speed} * {base:rpm})"},
      {{"base:Speed", "SPEED"}, "speed", "{SPEED}"},
      {{"base:Speed", "cam:speed"}, "speed + SPEED", "({cam:speed} + {base:Speed})"},
      {{"base:Speed"}, "speed", "{base:Speed}"},
      {{"a:b:speed"}, "[b:speed] + speed", "({a:b:speed} + {a:b:speed})"},
      {{"base:xspeed", "a:"}, "speed", "error: Canal inconnu « speed »"},
      {{"a:"}, "[]", "error: Canal inconnu «  »"},
      // An empty bracket pair names the channel with an empty name, when there is one.
      {{"x", ""}, "[] + [  ]", "({} + {})"},
  };
  ScopedLang lang(Lang::Fr);
  for (const Case& c : cases) {
    EXPECT_EQ(fp_shape(fp_session(c.channels), c.text), c.shape) << c.text;
  }
}

TEST(FormulaParse, ReferencedChannelsOnceInOrderOfFirstAppearance) {
  struct Case {
    const char* text;
    std::vector<std::size_t> referenced;
  };
  // Session: Speed 0, speed 1, acc_x 2, acc_y 3, Speed FL 4, b 5, a 6.
  const Case cases[] = {
      {"b + a + b", {5, 6}},
      {"acc_x + acc_x * ACC_X", {2}},
      {"max(acc_y, acc_x) + acc_y - [Speed FL]", {3, 2, 4}},
      {"if(a, -b ^ speed, Speed)", {6, 5, 1, 0}},
      {"pi * time + 2", {}},
  };
  for (const Case& c : cases) {
    const Result<ParsedFormula> parsed = parse_formula(fp_default_session(), c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed->referenced, c.referenced) << c.text;
  }
}

TEST(FormulaParse, RefusalTextsInBothLanguages) {
  struct Case {
    std::string text;
    const char* fr;
    const char* en;
  };
  const std::string deep_fr = "Formule trop imbriquée (256 niveaux au plus)";
  const std::string deep_en = "Formula nested too deeply (256 levels at most)";
  const std::string long_fr = "Formule trop longue (10000 éléments au plus)";
  const std::string long_en = "Formula too long (10000 elements at most)";
  const Case cases[] = {
      {"", "Formule vide", "Empty formula"},
      {" \t\u3000 ", "Formule vide", "Empty formula"},
      {"1.2.3", "Nombre illisible : 1.2.3", "Unreadable number : 1.2.3"},
      {"1 + 2..5e3", "Nombre illisible : 2..5e3", "Unreadable number : 2..5e3"},
      {"[Speed FL", "« ] » manquant", "Missing “]”"},
      {"acc_x + [", "« ] » manquant", "Missing “]”"},
      {"acc_x = 1", "« = » : utilisez « == » pour comparer", "“=”: use “==” to compare"},
      {"acc_x =< 1", "« = » : utilisez « == » pour comparer", "“=”: use “==” to compare"},
      {"acc_x # 1", "Caractère inattendu « # »", "Unexpected character « # »"},
      {"acc_x + .", "Caractère inattendu « . »", "Unexpected character « . »"},
      {"1 € 2", "Caractère inattendu « € »", "Unexpected character « € »"},
      // A byte that is no UTF-8 is quoted as the replacement character.
      {"1 + \xff", "Caractère inattendu « \uFFFD »", "Unexpected character « \uFFFD »"},
      {"1 +", "Expression incomplète", "Incomplete expression"},
      {"-", "Expression incomplète", "Incomplete expression"},
      {"* 2", "Symbole inattendu « * »", "Unexpected symbol « * »"},
      {"sin()", "Symbole inattendu « ) »", "Unexpected symbol « ) »"},
      {"(1, 2)", "Attendu « ) »", "Expected « ) »"},
      {"sin(1", "Attendu « ) »", "Expected « ) »"},
      {"rmp * 2", "Canal inconnu « rmp »", "Unknown channel « rmp »"},
      {"[]", "Canal inconnu «  »", "Unknown channel «  »"},
      {"Foo(1)", "Fonction inconnue « foo »", "Unknown function « foo »"},
      {"ABS(1, 2)", "abs : 1 argument attendu", "abs : 1 argument expected"},
      {"Pow(2)", "pow : 2 arguments attendus", "pow : 2 arguments expected"},
      {"clamp(acc_x, 1)", "clamp : 3 arguments attendus", "clamp : 3 arguments expected"},
      {"if(a, b)", "if : 3 arguments attendus", "if : 3 arguments expected"},
      {"IF(a, b, a, b)", "if : 3 arguments attendus", "if : 3 arguments expected"},
      {"1 2", "Symboles en trop après l'expression", "Trailing symbols after the expression"},
      {"1e", "Symboles en trop après l'expression", "Trailing symbols after the expression"},
      {"(1))", "Symboles en trop après l'expression", "Trailing symbols after the expression"},
      // Depth, counted on the tree: long left chains as much as nestings.
      {fp_chain(257), deep_fr.c_str(), deep_en.c_str()},
      {fp_repeat("2^", 256) + "2", deep_fr.c_str(), deep_en.c_str()},
      {fp_repeat("sin(", 300) + "1" + fp_repeat(")", 300), deep_fr.c_str(), deep_en.c_str()},
      {fp_repeat("(", 300) + "1" + fp_repeat(")", 300), deep_fr.c_str(), deep_en.c_str()},
      // The parser's own recursion is bounded too, long before the stack is.
      {fp_repeat("(", 1'000'000), deep_fr.c_str(), deep_en.c_str()},
      {fp_repeat("-", 1'000'000) + "1", deep_fr.c_str(), deep_en.c_str()},
      {fp_chain(1'000'000), deep_fr.c_str(), deep_en.c_str()},
      // Size: shallow trees with too many nodes.
      {fp_balanced(14), long_fr.c_str(), long_en.c_str()},
      {fp_wide(50, 2), long_fr.c_str(), long_en.c_str()},
  };
  ScopedLang lang(Lang::Fr);
  for (const Case& c : cases) {
    std::string shown = c.text.substr(0, 40);
    if (c.text.size() > shown.size()) shown += "…";
    lang.set(Lang::Fr);
    const Result<ParsedFormula> fr = parse_formula(fp_default_session(), c.text);
    lang.set(Lang::En);
    const Result<ParsedFormula> en = parse_formula(fp_default_session(), c.text);
    ASSERT_FALSE(fr) << shown;
    ASSERT_FALSE(en) << shown;
    EXPECT_EQ(fr.error(), c.fr) << shown;
    EXPECT_EQ(en.error(), c.en) << shown;
  }
}

TEST(FormulaParse, TreesAtTheBoundsAreAccepted) {
  const std::string cases[] = {
      fp_chain(256),                                                    // depth 256
      fp_repeat("!", 255) + "1",                                        // depth 256
      fp_repeat("(", 255) + "1" + fp_repeat(")", 255), fp_wide(50, 1),  // 10000 nodes
  };
  for (const std::string& text : cases) {
    const Result<ParsedFormula> parsed = parse_formula(fp_default_session(), text);
    EXPECT_TRUE(parsed) << text.substr(0, 40) << ": " << (parsed ? "" : parsed.error());
  }
}

TEST(FormulaParse, BracketedNamesRoundTrip) {
  const std::vector<std::string> names = {
      "a]b", "x]]", "]", "]]", "[", "Speed FL", "Run 2: speed [km/h]", "Src:acc_x", "plain"};
  const Dataset ds = fp_session(names);
  EXPECT_EQ(bracketed_channel_name("a]b"), "[a]]b]");
  EXPECT_EQ(bracketed_channel_name("Run 2: speed [km/h]"), "[Run 2: speed [km/h]]]");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string ref = bracketed_channel_name(names[i]);
    const Result<ParsedFormula> parsed = parse_formula(ds, "2 * " + ref + " + max(" + ref + ", 1)");
    ASSERT_TRUE(parsed) << ref << ": " << parsed.error();
    EXPECT_EQ(parsed->referenced, std::vector<std::size_t>{i}) << ref;
  }
}

}  // namespace
}  // namespace vexo
