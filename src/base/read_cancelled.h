#pragma once
// A read that nobody waits for any more (the program quits, another file is opened) stops
// between its pieces and fails with this error. The open drops it without a word: it is
// never shown, so it has no translation.

#include <string>
#include <string_view>

#include "base/result.h"

namespace vexo {

inline constexpr std::string_view kReadCancelled = "read cancelled";

inline Error read_cancelled() {
  return Err(std::string(kReadCancelled));
}
inline bool is_read_cancelled(std::string_view error) {
  return error == kReadCancelled;
}

}  // namespace vexo
