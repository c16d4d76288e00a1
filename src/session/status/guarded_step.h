#pragma once
// The UI thread's boundary around a step that may throw (a reader, an install, a copy of a
// large data set): the exception becomes the status line's error instead of ending the
// program.

#include <functional>
#include <string>

#include "session/status/status_line.h"

namespace vexo {

// Runs `step`; true when it returned. An exception sets `error_text` — "Mémoire
// insuffisante." when memory ran out, else "Erreur inattendue." — and gives false.
bool run_guarded(StatusLine& status, const std::function<void()>& step);

// The error text for the exception being handled: "Mémoire insuffisante." when memory ran
// out, else "Erreur inattendue.". Called only inside a catch block.
std::string current_exception_text();

}  // namespace vexo
