#pragma once
// The one record that holds everything the running program knows. Created once at start,
// owned by the application object and lent to the frame; nothing keeps a reference into it
// between frames, and nothing keeps a reference to its `Dataset` across the steps of a frame
// (a step may install or close a session).
//
// The state is grouped by role, each group declared in its feature's folder, and functions
// take the group they use (and include its header, not this one):
//   loaded        the session and everything derived from it, replaced whole by install/close
//   compare       the comparison of laps and files
//   analysis      lap, circuit, alias, vehicle and fusion settings that outlive a session
//   view          tabs with the live windows and map, the central area, the layout save
//   prefs         appearance and the preferences file's values
//   status        the status line's error and notice
//   dialogs       open flags and contents of dialogs and secondary windows
//   channel_list  the channel list's search, sort, caches, pins and glossary
//   media         the attached video and its pending attachment
//   jobs          the session's background jobs and their last results
//   opening       the file being read to become the next session
//   ui            the framework's widget states and the native dialogs, for the interface

#include <memory>
#include <string>

#include "session/analysis/analysis_settings.h"
#include "session/channel_panel/channel_list_state.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/loading/session_file_read.h"
#include "session/media/attached_media.h"
#include "session/prefs/preference_state.h"
#include "session/shell/dialog_states.h"
#include "session/shell/session_jobs.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"
#include "session/view/window_kind.h"

namespace vexo {

struct UiState;

struct AppState {
  // The program's state: its own kinds of pane and window and the interface's record (made
  // by the interface, which alone knows that record).
  AppState();
  // A state with these kinds and no interface record, for the session layer alone.
  explicit AppState(WindowKinds kinds);
  ~AppState();
  AppState(AppState&&);
  AppState& operator=(AppState&&);

  LoadedSession loaded;
  Comparison compare;
  AnalysisSettings analysis;
  ViewState view;
  PreferenceState prefs;
  StatusLine status;
  DialogStates dialogs;
  ChannelListState channel_list;
  AttachedMedia media;
  SessionJobs jobs;
  // The file being read for the next session: not a job of the session it will replace.
  SessionOpens opening;
  // What only the interface keeps (app/ui/ui_state.h): never null in the program's state but
  // in a moved-from one. Its deleter comes with it, so that the state is destroyed where
  // the record's type is unknown.
  std::unique_ptr<UiState, void (*)(UiState*)> ui{nullptr, nullptr};
  // The kinds of pane and window the shell reaches.
  WindowKinds kinds;
};

// The tab name "Panneau N" / "Panel N".
std::string default_tab_name(std::size_t number);

}  // namespace vexo
