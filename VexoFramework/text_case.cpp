/*
 * Upper-cases UTF-8 by a round trip through ICU's UTF-16 string.
 */
#include "VexoFramework/text_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vexo::fw {

std::string to_upper(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale ignores the user's language: "i" gives "I" even under Turkish.
  s.toUpper(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace vexo::fw
