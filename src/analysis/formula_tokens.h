#pragma once
// The lexical tokens of a formula: numbers, names (bare identifiers or bracketed channel
// names, treated alike afterwards) and operator symbols.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vexo {

struct FormulaToken {
  enum class Kind { Number, Name, Symbol };
  Kind kind = Kind::Number;
  double number = 0.0;
  // A name's text, or a symbol's spelling; a lone "&" or "|" is spelled "&&" or "||".
  std::string text;

  bool is_symbol(std::string_view spelling) const {
    return kind == Kind::Symbol && text == spelling;
  }
};

// A refusal that quotes the text at fault, "{} « {} »" in both languages.
std::string quoted_formula_error(std::string_view message, std::string_view what);

// Reads the tokens of a formula text one at a time, so that a parser refusing a huge text
// early never holds all of its tokens.
class FormulaLexer {
 public:
  explicit FormulaLexer(std::string_view text) : text_(text) {}

  // The next token; none at the end of the text; an error at the first character that fits
  // no token, after which the lexer stays where it stopped.
  Result<std::optional<FormulaToken>> next();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace vexo
