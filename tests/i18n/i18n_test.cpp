/*
 * Checks that translate() and localize_numbers() both follow the process language that ScopedLang
 * sets.
 */
#include "i18n/i18n.h"

#include <gtest/gtest.h>

#include "testing/scoped_lang.h"

namespace vexo {
namespace {

TEST(I18n, TranslatePicksByProcessLanguage) {
  const char* fr = "Ouvrir";
  const char* en = "Open";
  EXPECT_EQ(translate(fr, en), fr);  // French before any switch
  ScopedLang lang(Lang::En);
  EXPECT_EQ(translate(fr, en), en);  // the very same pointer: no copy
  EXPECT_TRUE(is_english());
}

// A minus turns into U+2212 only when a number follows and no letter, digit, underscore or other
// minus stands before it. A point turns into a comma only between two digits, so "-.5" gets the
// new sign but keeps its point.
TEST(I18n, LocalizeNumbersInFrench) {
  ScopedLang lang(Lang::Fr);
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"-12.5", "\u221212,5"}, {"x = -3", "x = \u22123"}, {"(-1)", "(\u22121)"}, {"-.5", "\u2212.5"},
      {"3.14.15", "3,14,15"},  {"version 2.0", "version 2,0"},
      // these keep their minus or point
      {"1e-5", "1e-5"},        {"a-1", "a-1"},     {"10-5", "10-5"}, {"Δ-0.25", "Δ-0,25"},
      {"_-1", "_-1"},          {"--5", "--5"},     {"-", "-"},       {"...", "..."},
      {"1.", "1."},            {".5", ".5"},       {"a.b", "a.b"},   {"²-1", "²-1"},
      {"\u22121,5", "\u22121,5"}, {"", ""},
  };
  // Streaming the input names the failing row, since the loop goes on after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(localize_numbers(c.in), c.out) << c.in;
}

TEST(I18n, LocalizeNumbersInEnglishIsIdentity) {
  ScopedLang lang(Lang::En);
  EXPECT_EQ(localize_numbers("-12.5"), "-12.5");
}

}  // namespace
}  // namespace vexo
