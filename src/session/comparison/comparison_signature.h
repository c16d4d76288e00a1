#pragma once
// The text that tells whether the comparison changed since the last frame: the reference
// mode and, per entry, its source, lap and lap bounds. Offsets and colours are left out, so
// moving a selection never recomputes the deltas.

#include <string>

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

// Empty outside compare mode. Otherwise the mode as a decimal number, then for every entry
// "|<source>:<lap>:<start>:<end>", source and lap as "None" or "Some(n)", the bounds with
// three decimals, or "NaN" when the entry names no existing lap.
std::string comparison_signature_text(const LoadedSession& loaded, const Comparison& compare);

}  // namespace vexo
