#pragma once
#include <string>

#include "app/app_state.h"

namespace vexo {

// The status bar's row: split-mode toolbar, reference-time hint, the session summary, the
// file being opened, the error and the notice (a click dismisses the notice), the version
// and the zoom control.
void status_bar_body(AppState& state);

// The information shown for a session: the largest value count of any channel (the time
// base's length without channels).
std::size_t session_sample_count(const Dataset& ds);

// "· {} échantillons · {} canaux" / "· {} samples · {} channels", each noun in the singular
// for a count of one (also zero in French).
std::string session_summary_text(std::size_t samples, std::size_t channels);

}  // namespace vexo
