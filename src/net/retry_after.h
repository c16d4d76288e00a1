#pragma once
// A Retry-After header's wait, when it is a plain count of seconds (optionally after one
// "+"). None for anything else — a date, a negative number, an overflow — which the caller
// answers with its own backoff.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vexo {

std::optional<std::uint64_t> retry_after_seconds(std::string_view text);

}  // namespace vexo
