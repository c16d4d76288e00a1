/*
 * Splits a formula text into numbers, names and symbols, one token per call. The lexer keeps a
 * view of the text and a byte position, so the text must outlive it. Each call skips white space,
 * then tries number, identifier, bracketed name, two-character symbol and one-character symbol in
 * that order. The position moves past a token only once it is accepted, so calling again after an
 * error meets the same characters and gives the same error.
 */
#include "analysis/formula_tokens.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "base/unicode.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool at_digit(std::string_view text, std::size_t pos) {
  return pos < text.size() && is_digit(text[pos]);
}

// The characters of a number starting at `pos`: digits and dots, then an exponent only when
// a digit follows its "e" and optional sign.
std::size_t number_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && (is_digit(text[pos]) || text[pos] == '.')) ++pos;
  // "2e-3" is taken whole, while "2em" ends after the 2 and leaves "em" to be read as a name.
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t exp = pos + 1;
    if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
    if (at_digit(text, exp)) {
      pos = exp;
      while (at_digit(text, pos)) ++pos;
    }
  }
  return pos;
}

bool starts_identifier(char32_t c) {
  return c == U'_' || unicode::is_alphabetic(c);
}

// A dot may continue a name but not begin one, so "gps.speed" is a single name.
bool continues_identifier(char32_t c) {
  return c == U'_' || c == U'.' || unicode::is_alphanumeric(c);
}

// The bracketed name opened at `open`; "]]" inside stands for one "]", so every channel name
// can be written. Returns the position after the closing "]", or npos when there is none.
std::size_t bracketed_name(std::string_view text, std::size_t open, std::string& name) {
  std::string raw;
  std::size_t pos = open + 1;
  while (pos < text.size()) {
    if (text[pos] == ']') {
      // "[a]]b]" gives the name "a]b". In "[a]]" the pair counts as an escaped bracket, so the
      // name is never closed and the result is npos.
      if (pos + 1 < text.size() && text[pos + 1] == ']') {
        raw += ']';
        pos += 2;
        continue;
      }
      // Outer white space is dropped, so "[ speed ]" and "[speed]" name the same channel; "[]"
      // gives an empty name.
      name = std::string(unicode::trim(raw));
      return pos + 1;
    }
    raw += text[pos++];
  }
  return std::string_view::npos;
}

constexpr std::array<std::string_view, 6> kTwoCharSymbols = {"<=", ">=", "==", "!=", "&&", "||"};
constexpr std::string_view kOneCharSymbols = "+-*/%^!(),<>";

std::optional<FormulaToken> token(FormulaToken::Kind kind, double number, std::string text) {
  return FormulaToken{kind, number, std::move(text)};
}

std::optional<FormulaToken> symbol(std::string_view spelling) {
  return token(FormulaToken::Kind::Symbol, 0.0, std::string(spelling));
}

}  // namespace

std::string quoted_formula_error(std::string_view message, std::string_view what) {
  std::string out(message);
  out += " « ";
  out += what;
  out += " »";
  return out;
}

Result<std::optional<FormulaToken>> FormulaLexer::next() {
  const std::string_view text = text_;
  // A reference to the member, so every advance below carries over to the next call.
  std::size_t& pos = pos_;
  while (pos < text.size()) {
    std::size_t next = pos;
    const char32_t c = unicode::decode_utf8(text, next);
    // The ASCII tests use the raw byte, the white space and letter tests the decoded character,
    // which may span several bytes; `next` is then the position just after it.
    const char byte = text[pos];
    if (unicode::is_white_space(c)) {
      pos = next;
      continue;
    }
    if (is_digit(byte) || (byte == '.' && at_digit(text, pos + 1))) {
      const std::size_t end = number_end(text, pos);
      const std::string_view chars = text.substr(pos, end - pos);
      double value = 0.0;
      auto [ptr, ec] = std::from_chars(chars.data(), chars.data() + chars.size(), value);
      if (ec == std::errc::result_out_of_range && ptr == chars.data() + chars.size()) {
        // A well-formed number beyond a double's range reads as the conversion rounds it
        // (infinity, or zero and the subnormals), as in the other tools engineers use.
        const std::string copy(chars);
        // strtod needs a terminated string, which a view into the middle of the text does not
        // provide.
        value = std::strtod(copy.c_str(), nullptr);
        ec = std::errc{};
      }
      // The conversion must use up the whole run: "1.2.3" is collected as one number, but
      // conversion stops after "1.2", so it is refused instead of being split.
      if (ec != std::errc{} || ptr != chars.data() + chars.size()) {
        std::string message(translate("Nombre illisible", "Unreadable number"));
        message += " : ";
        message += chars;
        return Err(std::move(message));
      }
      pos = end;
      return token(FormulaToken::Kind::Number, value, {});
    }
    if (starts_identifier(c)) {
      std::size_t end = next;
      while (end < text.size()) {
        std::size_t after = end;
        if (!continues_identifier(unicode::decode_utf8(text, after))) break;
        end = after;
      }
      const std::string_view name = text.substr(pos, end - pos);
      pos = end;
      return token(FormulaToken::Kind::Name, 0.0, std::string(name));
    }
    if (byte == '[') {
      std::string name;
      const std::size_t end = bracketed_name(text, pos, name);
      if (end == std::string_view::npos) {
        return Err(std::string(translate("« ] » manquant", "Missing “]”")));
      }
      pos = end;
      return token(FormulaToken::Kind::Name, 0.0, std::move(name));
    }
    // Tried before the single characters, otherwise "<=" would be read as "<" followed by a stray
    // "=".
    if (pos + 1 < text.size() && std::find(kTwoCharSymbols.begin(), kTwoCharSymbols.end(),
                                           text.substr(pos, 2)) != kTwoCharSymbols.end()) {
      pos += 2;
      return symbol(text.substr(pos - 2, 2));
    }
    if (kOneCharSymbols.find(byte) != std::string_view::npos) {
      ++pos;
      return symbol(text.substr(pos - 1, 1));
    }
    // The doubled forms were matched above, so this is a lone character; it gets the doubled
    // spelling and the parser sees one operator.
    if (byte == '&' || byte == '|') {
      ++pos;
      return symbol(byte == '&' ? "&&" : "||");
    }
    if (byte == '=') {
      return Err(std::string(
          translate("« = » : utilisez « == » pour comparer", "“=”: use “==” to compare")));
    }
    std::string character;
    // Encodes the whole decoded character again, so the message does not quote just the first byte
    // of a longer sequence.
    unicode::append_utf8(character, c);
    return Err(
        quoted_formula_error(translate("Caractère inattendu", "Unexpected character"), character));
  }
  return std::optional<FormulaToken>{};
}

}  // namespace vexo
