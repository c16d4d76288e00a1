#pragma once
// A message in the user's language with its values filled in, for the readers' errors.

#include <fmt/format.h>

#include <string>
#include <utility>

#include "i18n/i18n.h"

namespace vexo {

template <class... A>
std::string tr(const char* fr, const char* en, A&&... args) {
  return fmt::format(fmt::runtime(translate(fr, en)), std::forward<A>(args)...);
}

}  // namespace vexo
