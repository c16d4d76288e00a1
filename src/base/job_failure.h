#pragma once
// The failure of background work that threw without a text of its own (out of memory, an
// exception that is no std::exception), as an untranslated code: base knows no language, so
// the language layer words it for the user (`job_failure_text`).

#include <string_view>

namespace vexo {

inline constexpr std::string_view kJobOutOfMemory = "job failure: out of memory";
inline constexpr std::string_view kJobUnexpectedError = "job failure: unexpected error";

}  // namespace vexo
