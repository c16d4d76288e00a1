#pragma once
// The user's words for a background job's failure: the codes base reports for work that
// threw without a text of its own become a sentence in the current language; any other
// text is the work's own and is kept as it is.

#include <string>

namespace vexo {

std::string job_failure_text(std::string error);

}  // namespace vexo
