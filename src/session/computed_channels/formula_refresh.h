#pragma once
// Keeps the formula channels of the session in step with the channels they read. The frame's
// channel step recomputes them once after the table changed (installing and closing a session
// call `recompute_formulas_and_refresh`). A large session is recomputed on a worker from copies
// of the channels the formulas read; a later frame collects the answer
// (`poll_formula_recompute`) and the channel step installs it unless a newer recomputation
// made it stale.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "analysis/virtual_channels.h"
#include "base/background_job.h"
#include "base/reused_buffer.h"
#include "data/dataset.h"
#include "session/channels/formula_result.h"

namespace vexo {

struct Comparison;
struct LoadedSession;
struct StatusLine;
struct ViewState;

// Below this many samples read by all formulas together (each referenced channel once per
// formula that reads it, plus each formula's time base) the recomputation runs in the frame.
inline constexpr std::size_t kInlineFormulaSamples = 1'000'000;

// The recomputation in flight, if any. A superseded worker is dropped, which stops it without
// the frame waiting for it; the copy of the inputs is refilled in place the next time, its
// memory already mapped.
struct FormulaRecompute {
  std::uint64_t generation = 0;
  std::optional<BackgroundJob<FormulaRecomputeResult>> current;
  ReusedBuffer<Dataset> copy;
  ReusedBuffer<FormulaScratch> scratch;  // the worker's, kept for the next one
};

// Samples the formulas of `ds` read, as counted against `kInlineFormulaSamples`.
std::size_t formula_input_samples(const Dataset& ds);

// Copies into `out` what the formulas of `ds` read: the dataset's time base, and every channel
// in its place (so indices and name lookups stay those of `ds`) with its values, own time
// base, calibration and filter when some formula names it, its name and formula only when
// not. `out` keeps the capacity of its lists.
void formula_inputs_copy(const Dataset& ds, Dataset& out);

// Recomputes the session's formula channels (inline or on a worker, see above); the indices
// rewritten now (none when a worker took them). A refused formula's text goes to the status
// line; a worker still at work on older inputs is stopped. `inline_only` keeps a large
// session in the frame too, for an edit whose window shows the result at once.
std::vector<std::size_t> recompute_formulas(LoadedSession& loaded, FormulaRecompute& rec,
                                            StatusLine& status, bool inline_only = false);

// Refreshes, in every window of every tab, the curves and X curves that show one of
// `channels`, against the data set the plots show.
void refresh_channel_curves(LoadedSession& loaded, ViewState& view,
                            const std::set<std::size_t>& channels);

// `recompute_formulas`, then refreshes the curves and X curves of `changed` and of the
// recomputed channels in every tab (the joined-laps view is built again when formulas were
// rewritten). Without a session nothing happens.
void recompute_formulas_and_refresh(LoadedSession& loaded, const Comparison& compare,
                                    ViewState& view, FormulaRecompute& rec, StatusLine& status,
                                    std::vector<std::size_t> changed = {});

// The refusals in the status line, each after its channel's name; nothing when there is none.
void report_formula_refusals(StatusLine& status, const LoadedSession& loaded,
                             const std::vector<FormulaRefusal>& refusals);

// Once per frame: a finished worker's answer when it is of the current generation.
std::optional<FormulaRecomputeResult> poll_formula_recompute(FormulaRecompute& rec);

// Installs the answer's channels where the same formula channel still stands (nothing when a
// newer recomputation made it stale), with its refusals in the status line; the indices
// installed. The curves are left to the caller.
std::set<std::size_t> install_formula_values(LoadedSession& loaded, const FormulaRecompute& rec,
                                             StatusLine& status, FormulaRecomputeResult& result);

}  // namespace vexo
