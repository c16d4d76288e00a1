#pragma once
// The process-wide language, set for the length of a scope. Every test that needs a language
// takes it through this, so that the language it found comes back when the test ends and no
// case depends on the order the cases of one process run in.

#include "i18n/i18n.h"

namespace vexo {

class ScopedLang {
 public:
  explicit ScopedLang(Lang lang) : saved_(current_language()) { set_language(lang); }
  ~ScopedLang() { set_language(saved_); }
  ScopedLang(const ScopedLang&) = delete;
  ScopedLang& operator=(const ScopedLang&) = delete;

  // Switches within the scope; the language found at its start still comes back at its end.
  void set(Lang lang) { set_language(lang); }

 private:
  Lang saved_;
};

}  // namespace vexo
