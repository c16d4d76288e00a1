/*
 * Turns the reference mode and the ticked entries into one text, so a change shows as a plain
 * string difference. Lap bounds are looked up on each call, so laps cut anew change the text even
 * when the indices stay the same.
 */
#include "session/comparison/comparison_signature.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "plot_model/instruments/instrument_model.h"  // three_decimals
#include "session/comparison/comparison.h"

namespace vexo {

namespace {

std::string optional_index(std::optional<std::size_t> index) {
  return index ? fmt::format("Some({})", *index) : std::string("None");
}

}  // namespace

std::string comparison_signature_text(const LoadedSession& loaded, const Comparison& compare) {
  if (!compare.compare_mode) return {};
  std::string out = fmt::format("{}", static_cast<unsigned>(compare.delta_ref_mode));
  for (const ComparedEntry& e : compare.compared_entries) {
    const std::vector<Lap>* laps = source_laps(loaded, compare, e.source);
    // A lap index past the end of the list gives a null lap and so NaN bounds, while the index
    // itself still appears in the text.
    const Lap* lap = laps && e.lap && *e.lap < laps->size() ? &(*laps)[*e.lap] : nullptr;
    const double nan = std::nan("");
    out += fmt::format("|{}:{}:{}:{}", optional_index(compared_file_index(e.source)),
                       optional_index(e.lap), three_decimals(lap ? lap->start : nan),
                       three_decimals(lap ? lap->end : nan));
  }
  return out;
}

}  // namespace vexo
