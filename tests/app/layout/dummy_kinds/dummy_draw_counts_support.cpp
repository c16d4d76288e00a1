/*
 * Counts draws by kind and pane id in one map shared by the whole test process, so a test clears
 * it before counting its own; a pane never drawn reads as zero.
 */
#include <map>
#include <utility>

#include "app/layout/dummy_kinds/dummy_kinds.h"

namespace vexo::testing {

namespace {

std::map<std::pair<std::uint8_t, std::uint64_t>, int>& draw_counts() {
  static std::map<std::pair<std::uint8_t, std::uint64_t>, int> counts;
  return counts;
}

}  // namespace

void count_dummy_draw(std::uint8_t kind, std::uint64_t id) {
  ++draw_counts()[{kind, id}];
}

int dummy_draws(std::uint8_t kind, std::uint64_t id) {
  const auto it = draw_counts().find({kind, id});
  return it == draw_counts().end() ? 0 : it->second;
}

void forget_dummy_draws() {
  draw_counts().clear();
}

}  // namespace vexo::testing
