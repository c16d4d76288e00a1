#pragma once
// The two JSON answers of the elevation services, read into one height per asked point.
// Open-Meteo: {"elevation":[h, …]}, where a null voids the whole answer. OpenTopoData:
// {"results":[{"elevation":h|null, …}, …], "status":"OK"|…}, where a missing height is NaN at
// its place. Members not listed are ignored; a member given twice voids the answer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vexo {

struct TopoAnswer {
  std::vector<double> heights;        // NaN where the service had none
  std::optional<std::string> status;  // none when absent or null
};

// The parser's message (English, with its position) on an unreadable body.
Result<std::vector<double>> read_open_meteo_answer(std::string_view body);
Result<TopoAnswer> read_topo_answer(std::string_view body);

}  // namespace vexo
