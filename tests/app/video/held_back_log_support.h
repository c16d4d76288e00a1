#pragma once
// A session with a camera log held back in `media.disjoint`: the hand-written VBOX log and
// its clip, 2 h 7 min after the start of an hour-long session, in French, in a private home
// (the correction may write the preferences file).

#include <string>

#include "app/shell_test_support.h"
#include "session/shell/app_state.h"
#include "session/video/camera_files_support.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo::testing {

inline constexpr double kHeldSessionStartUtc = kCameraStartUtc - 7620;

class HeldBackLog {
 public:
  // Two tabs, so that a change of layout shows.
  HeldBackLog();
  // The status line's information text, "(none)" without one.
  std::string note() const;
  // Only the session is left: nothing held, merged or attached.
  void expect_session_alone() const;

  TempHome home;
  ScopedLang lang{Lang::Fr};
  TempDir dir{"vexo_held_back"};
  AppState s;
};

}  // namespace vexo::testing
