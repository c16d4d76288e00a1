#include "session/shell/kind_state.h"

#include "session/shell/app_state.h"

namespace vexo {

// In the order the record declares its groups.
KindState kind_state(AppState& s) {
  return KindState{s.loaded,  s.compare,  s.analysis,     s.view,  s.prefs,
                   s.status,  s.dialogs,  s.channel_list, s.media, s.jobs,
                   s.opening, s.ui.get(), s.kinds};
}

namespace {

// The whole state and the groups lent of it name their groups alike.
template <class State>
KindReads reads_of(const State& s) {
  return KindReads{s.loaded,  s.compare, s.analysis, s.view, s.prefs,
                   s.dialogs, s.media,   s.jobs,     s.kinds};
}

}  // namespace

KindReads kind_reads(const AppState& s) {
  return reads_of(s);
}

KindReads kind_reads(const KindState& s) {
  return reads_of(s);
}

}  // namespace vexo
