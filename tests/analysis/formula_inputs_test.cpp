// The inputs a formula names that a dataset lacks: what counts as a channel (the parser's own
// lookup), what does not (functions, constants), the order and repeats, and the note's text.
#include "analysis/formula_inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scoped_lang.h"

namespace vexo {
namespace {

TEST(FormulaInputs, NamesThatReadNoChannelInTheirFirstOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> missing;
  };
  const Case cases[] = {
      {"speed * 2", {}},
      {"[Lap dist] + b * a - b + [Lap dist]", {"Lap dist", "b", "a"}},
      // Any case of a channel, a merged source's channel, a call and the constants all read.
      {"SPEED + rpm + sqrt(abs(t)) + pi + E + g + time", {}},
      // A function's name used without a call is a name like any other.
      {"sqrt + 1", {"sqrt"}},
      // A text that does not read is left to its own error.
      {"a + #", {}},
  };
  Dataset ds;
  ds.channels = {Channel{.name = "speed"}, Channel{.name = "base:rpm"}};
  for (const Case& c : cases) {
    EXPECT_EQ(missing_formula_inputs(ds, c.text), c.missing) << c.text;
  }
}

TEST(FormulaInputs, NoteInBothLanguages) {
  {
    ScopedLang lang(Lang::Fr);
    EXPECT_EQ(missing_inputs_note({"a", "Lap dist"}), "manquants : a, Lap dist");
    EXPECT_EQ(missing_inputs_note({}), "");
  }
  ScopedLang lang(Lang::En);
  EXPECT_EQ(missing_inputs_note({"a"}), "missing: a");
}

}  // namespace
}  // namespace vexo
