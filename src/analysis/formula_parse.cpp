#include "analysis/formula_parse.h"

#include "windows/i18n.h"

namespace vexo {

Result<ParsedFormula> parse_formula(const Dataset&, std::string_view) {
  return Err(translate("Formule vide", "Empty formula"));
}

}  // namespace vexo
