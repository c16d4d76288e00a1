// The note kind: a tile while the windows are tiled, a window of its own while they float.

#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/layout/dummy_kinds/dummy_kinds.h"
#include "session/view/view_state.h"
#include "session/view/window_kind.h"

namespace vexo::testing {

// Declared here because the shared header offers only reading and clearing the counts; the
// signature must match the definition.
void count_dummy_draw(std::uint8_t kind, std::uint64_t id);

namespace {

std::string note_title(const KindReads&, std::uint64_t id) {
  return "Note " + std::to_string(id);
}

void note_draw(KindState&, const FrameContext&, std::uint64_t id, PaneActions& actions) {
  count_dummy_draw(kDummyNote, id);
  ImGui::TextUnformatted("note body");
  // The cursor is asked for through the actions rather than set here, and the request is repeated
  // on each draw.
  actions.cursor = kDummyNoteCursor;
}

// Matches kind and id together, so other notes and panes of other kinds stay open.
void note_close(KindState& state, std::uint64_t id) {
  std::erase_if(state.view.panes, [&](const KindPane& p) {
    return p.pane == PaneRef{kDummyNote, id};
  });
}

// A new note, numbered after the highest open one.
void new_note(KindState& state) {
  // Starting from 0 makes the first note 1. With notes 1 and 3 open the next is 4, and gaps are
  // not filled.
  std::uint64_t id = 0;
  for (const KindPane& p : state.view.panes) {
    if (p.pane.kind == kDummyNote) id = std::max(id, p.pane.id);
  }
  state.view.panes.push_back(KindPane{PaneRef{kDummyNote, id + 1}, std::nullopt});
}

bool with_session(const CommandState& s) {
  return s.session_loaded;
}

// One row serves both the Windows menu and the palette, so with_session dims the two alike; only
// the label differs between them.
constexpr OwnCommand kNewNote{
    .row = {.id = "test.note.new",
            .icon = "pin",
            .label = {"Nouvelle note", "New note"},
            .palette_label = {"Ajouter une note", "Add a note"},
            .disabled_hover = {"Ouvrez d'abord une séance", "Open a session first"},
            .enabled = with_session},
    .run = new_note};
constexpr MenuItem kNoteMenu[] = {menu_own_row(kNewNote)};

}  // namespace

WindowKind dummy_note_kind() {
  WindowKind k;
  k.id = kDummyNote;
  // Both flags are needed for an open note to change between tile and window when the arrangement
  // changes.
  k.arrangements = kArrangeTile | kArrangeFloating;
  k.floating = FloatingFrame{.width = 300.0f, .height = 200.0f};
  k.title = note_title;
  k.draw = note_draw;
  k.close = note_close;
  k.menu = kNoteMenu;
  return k;
}

}  // namespace vexo::testing
