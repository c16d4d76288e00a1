#pragma once
// Open flags and contents of the dialogs and secondary windows.

#include <string>

#include "session/computed_channels/virtual_channel_editor.h"
#include "session/dialogs/alias_glossary_state.h"
#include "session/merge/browse_state.h"
#include "session/merge/merge_dialog_state.h"
#include "session/openf1/openf1_dialog_state.h"
#include "session/rtk/rtk_window_state.h"

namespace vexo {

struct AboutState {
  bool open = false;
};

struct CloseSessionState {
  bool open = false;
  bool reset_layout = false;
};

// The question asked when the program is told to quit with unsaved session changes.
struct QuitConfirmState {
  bool open = false;
  bool confirmed = false;  // the user chose to quit: the next close request goes through
};

// Open flags and contents of the dialogs and secondary windows.
struct DialogStates {
  AboutState about;
  bool user_guide_requested = false;
  CloseSessionState close_session_dialog;
  QuitConfirmState quit_dialog;
  MergeDialogState merge;
  BrowseState browse;
  OpenF1Dialog openf1;
  bool georef_open = false;
  bool circuits_window_open = false;
  bool vehicle_open = false;
  bool laps_split_open = false;
  bool aliases_open = false;
  bool glossary_open = false;
  bool maptiler_key_open = false;
  bool rtk_open = false;  // the GPS alignment window, whose record is `rtk`
  bool view3d_open = false;
  bool splat_open = false;
  std::string circuit_name;               // the circuit library's name field
  VirtualChannelEditor virtual_channels;  // with the function reference's state
  AliasGlossaryState alias_glossary;      // the alias and glossary windows' own state
  RtkWindowState rtk;
};

}  // namespace vexo
