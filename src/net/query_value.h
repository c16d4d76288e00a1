#pragma once
// A value as a request address carries it in its query: the unreserved characters as they
// are, every other byte as %XX. A key or an id as services issue them (letters, digits) is
// unchanged; anything else can no longer end the value or add a parameter.

#include <string>
#include <string_view>

namespace vexo {

std::string query_value(std::string_view text);

}  // namespace vexo
