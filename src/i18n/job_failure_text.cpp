/*
 * Compares the whole text with two fixed codes, so a code with anything added comes back
 * untranslated.
 */
#include "i18n/job_failure_text.h"

#include <utility>

#include "base/job_failure.h"
#include "i18n/i18n.h"

namespace vexo {

std::string job_failure_text(std::string error) {
  if (error == kJobOutOfMemory) return translate("Mémoire insuffisante.", "Out of memory.");
  if (error == kJobUnexpectedError) return translate("Erreur inattendue.", "Unexpected error.");
  return error;
}

}  // namespace vexo
