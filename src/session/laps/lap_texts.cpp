#include "session/laps/lap_texts.h"

#include <algorithm>

namespace vexo {

std::string format_lap_time_local(double t, bool keep_point) {
  std::string text = format_lap_time(t);
  if (!keep_point) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

}  // namespace vexo
