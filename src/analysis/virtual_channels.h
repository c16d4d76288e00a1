#pragma once
// Recomputes the formula channels of a dataset from the current values, calibrations and
// filters of the channels they name, each after the formula channels it reads.

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "data/dataset.h"

namespace vexo {

// The channels that carry a formula, ascending.
std::vector<std::size_t> formula_channel_indices(const Dataset& ds);

// Rewrites every formula channel in place and returns their indices in the order computed
// (empty without formula channels). A formula that does not parse gives a channel of NaN on
// the dataset's time base.
std::vector<std::size_t> recompute_virtual_channels(Dataset& ds);

// A formula channel left NaN because its evaluation would ask for more memory than the
// machine can give, with the text the user reads.
struct FormulaRefusal {
  std::size_t channel = 0;
  std::string text;
};

// Lists of samples in which the sources of formulas are prepared, kept by a caller that
// recomputes often: a list written for the first time costs a page fault per page, more than
// the copy into it. Holds nothing a run reads; only memory.
class FormulaScratch {
 public:
  Samples take();
  void give(Samples v);

 private:
  std::vector<Samples> free_;
};

// The same run, which also lists the refused formulas in the order computed. A stop request
// ends the run between two channels; the channels not reached keep their previous values.
// Without `scratch` the run uses its own, dropped at its end.
std::vector<std::size_t> recompute_virtual_channels(Dataset& ds,
                                                    std::vector<FormulaRefusal>& refusals,
                                                    std::stop_token stop = {},
                                                    FormulaScratch* scratch = nullptr);

}  // namespace vexo
