/*
 * Scans the formula's tokens without parsing them and collects the names that nothing in the
 * dataset answers to, then words them as a note. Each name is held back for one token, because
 * only what follows tells a function from a channel.
 */
#include "analysis/formula_inputs.h"

#include <algorithm>
#include <optional>

#include "analysis/formula_parse.h"
#include "analysis/formula_tokens.h"
#include "i18n/i18n.h"

namespace vexo {

std::vector<std::string> missing_formula_inputs(const Dataset& ds, std::string_view text) {
  FormulaLexer lexer(text);
  std::vector<std::string> missing;
  std::optional<FormulaToken> pending;  // a name waiting to learn whether "(" follows
  const auto settle = [&](const std::optional<FormulaToken>& next) {
    if (!pending) return;
    // Any name before "(" passes as a function, known or not.
    const bool call = next && next->is_symbol("(");
    const std::string& name = pending->text;
    if (!call && !is_formula_constant(name) && !formula_channel_for(ds, name) &&
        std::find(missing.begin(), missing.end(), name) == missing.end()) {
      missing.push_back(name);
    }
    pending.reset();
  };
  while (true) {
    Result<std::optional<FormulaToken>> token = lexer.next();
    if (!token) return {};
    // Must run before `pending` is replaced. In "sin(a) + b", the empty token at the end is what
    // settles b.
    settle(*token);
    if (!*token) break;
    if ((*token)->kind == FormulaToken::Kind::Name) pending = std::move(**token);
  }
  return missing;
}

std::string missing_inputs_note(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string out = translate("manquants : ", "missing: ");
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}

}  // namespace vexo
