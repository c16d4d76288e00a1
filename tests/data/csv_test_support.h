#pragma once
// Helpers shared by the CSV import tests.

#include "windows/i18n.h"

namespace vexo::testing {

// Sets the language for one test and puts the previous one back.
class LanguageScope {
 public:
  explicit LanguageScope(Lang lang) : saved_(current_language()) { set_language(lang); }
  ~LanguageScope() { set_language(saved_); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  Lang saved_;
};

}  // namespace vexo::testing
