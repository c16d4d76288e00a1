/*
 * Turns an exception thrown by a step into a translated status-line text.
 */
#include "session/status/guarded_step.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "i18n/i18n.h"

namespace vexo {

std::string current_exception_text() {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type; with
    // none being handled, this would end the program.
    throw;
  } catch (const std::bad_alloc&) {
    return translate("Mémoire insuffisante.", "Out of memory.");
  } catch (const std::length_error&) {  // a size read from a file beyond what can be held
    return translate("Mémoire insuffisante.", "Out of memory.");
  } catch (...) {
    return translate("Erreur inattendue.", "Unexpected error.");
  }
}

bool run_guarded(StatusLine& status, const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (...) {
    // What the step changed before throwing is not undone.
    status.error_text = current_exception_text();
    return false;
  }
}

}  // namespace vexo
