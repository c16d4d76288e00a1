/*
 * Builds a state in which a camera log shares no instant with the open session, and checks what
 * remains once it is dropped. The session has to be installed before the log is opened, since the
 * log is held back by comparison with it.
 */
#include "app/video/held_back_log_support.h"

#include <gtest/gtest.h>

#include "session/install/session_install.h"
#include "session/video/video_attach.h"
#include "session/view/tabs.h"

namespace vexo::testing {

HeldBackLog::HeldBackLog() {
  s.view.tabs.push_back(new_panel_tab("Panneau 1"));
  s.view.tabs.push_back(new_panel_tab("Panneau 2"));
  EXPECT_TRUE(install_session(s, clocked_session(kHeldSessionStartUtc), std::nullopt));
  open_camera_recording(s, write_camera_log(dir));
  // EXPECT rather than ASSERT, because a fatal assertion returns from its function with a value,
  // which a constructor can't do.
  EXPECT_TRUE(s.media.disjoint);
}

std::string HeldBackLog::note() const {
  return s.status.status_note ? s.status.status_note->text : "(none)";
}

void HeldBackLog::expect_session_alone() const {
  EXPECT_FALSE(s.media.disjoint);
  EXPECT_EQ(s.loaded.session->source, "/logs/base run.csv");
  EXPECT_TRUE(s.dialogs.merge.entries.empty());
  EXPECT_FALSE(s.media.video);
}

}  // namespace vexo::testing
