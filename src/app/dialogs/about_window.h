#pragma once
// The About window, also the welcome window at start-up: product, version and description,
// the architecture lines and the user-guide button, the framework's About contents, and the
// "do not show at startup" box.

#include <string>

#include "VexoFramework/about.h"
#include "session/prefs/preference_state.h"
#include "session/shell/dialog_states.h"
#include "video_decode/architecture_report.h"

namespace vexo {

inline constexpr const char* kProductName = "VexoViewer";

// The build number on at least four digits ("0283"), as the window title shows it.
std::string about_version_text();
// One sentence in the current language naming the formats the program reads.
const char* about_summary();
// The five credit rows and the seven online services with their terms (French only).
fw::AboutInfo about_info();

// Nothing (false) unless `about.open`. Otherwise draws the window for this frame; the title
// bar's close control clears `about.open`, the "User guide" button sets
// `user_guide_requested`, and the result is true when the box `hide_about_on_startup` was
// toggled this frame (the caller then stores the preferences). `logo` is loaded on first
// use. `architectures` gives the lines on this program's and ffmpeg's architectures.
bool about_window(DialogStates& dialogs, PreferenceState& prefs, fw::AboutLogo& logo,
                  const ArchitectureReport& architectures);

}  // namespace vexo
