/*
 * Checks that the two failure codes of base are worded in the current language, while an error
 * text that is no such code comes back unchanged in place of a generic message.
 */
#include "i18n/job_failure_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/job_failure.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

TEST(JobFailureText, WordsTheCodesOfBaseAndKeepsTheWorksOwnText) {
  struct Case {
    Lang lang;
    std::string error;
    const char* text;
  };
  const Case cases[] = {
      {Lang::En, std::string(kJobOutOfMemory), "Out of memory."},
      {Lang::Fr, std::string(kJobOutOfMemory), "Mémoire insuffisante."},
      {Lang::En, std::string(kJobUnexpectedError), "Unexpected error."},
      {Lang::Fr, std::string(kJobUnexpectedError), "Erreur inattendue."},
      {Lang::En, "disk gone", "disk gone"},
  };
  // ScopedLang lives for one pass of the loop, so each row is worded in its own language.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ScopedLang lang(c.lang);
    EXPECT_EQ(job_failure_text(c.error), c.text);
  }
}

}  // namespace
}  // namespace vexo
