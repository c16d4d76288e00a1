#include "session/install/merged_session_install.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analysis/formula_parse.h"
#include "analysis/virtual_channels.h"
#include "data/merge_carry_over.h"
#include "session/computed_channels/formula_refresh.h"
#include "session/install/session_install.h"
#include "session/laps/laps.h"

namespace vexo {

namespace {

std::vector<std::string> resolving_formula_names(const Dataset& ds) {
  std::vector<std::string> names;
  for (const std::size_t f : formula_channel_indices(ds)) {
    if (parse_formula(ds, *ds.channels[f].formula).ok()) names.push_back(ds.channels[f].name);
  }
  return names;
}

// The formulas among `names` that stand in `ds` and no longer parse, with the parser's text.
std::vector<FormulaRefusal> unresolved_formulas(const Dataset& ds,
                                                const std::vector<std::string>& names) {
  std::vector<FormulaRefusal> out;
  for (const std::size_t f : formula_channel_indices(ds)) {
    const Channel& ch = ds.channels[f];
    if (std::find(names.begin(), names.end(), ch.name) == names.end()) continue;
    auto parsed = parse_formula(ds, *ch.formula);
    if (!parsed) out.push_back(FormulaRefusal{f, parsed.error()});
  }
  return out;
}

}  // namespace

bool install_merged_session(AppState& state, MergedSession merged,
                            std::optional<SessionPreparation> prepared) {
  Dataset dataset = std::move(merged.dataset);
  dataset.notes = std::move(merged.notes);
  if (!state.loaded.session || merged.placements.empty())
    return install_session_file(state,
                                SessionFile{std::move(dataset), std::nullopt, std::move(prepared)});

  const Dataset& before = *state.loaded.session;
  carry_formula_channels(before, dataset);
  const std::vector<std::string> resolving = resolving_formula_names(before);
  // Carried as a session file carries its lap settings: the install puts them in place of
  // its defaults before it cuts the laps.
  V3dHeaderExtras extras{
      .laps = lap_config_after_merge(state.analysis.lap_config, before, merged.placements.front())};
  std::vector<Seg> sector_lines = state.loaded.sector_lines;
  if (!install_session_file(state, SessionFile{std::move(dataset), std::move(extras),
                                               std::move(prepared), /*continues_session=*/true}))
    return false;
  // A recognised circuit brings its own split lines; otherwise the session's stay.
  if (!sector_lines.empty() && state.loaded.sector_lines.empty()) {
    state.loaded.sector_lines = std::move(sector_lines);
    recompute_laps(state.loaded, state.compare, state.view, state.analysis.lap_config);
  }
  report_formula_refusals(state.status, state.loaded,
                          unresolved_formulas(*state.loaded.session, resolving));
  return true;
}

}  // namespace vexo
