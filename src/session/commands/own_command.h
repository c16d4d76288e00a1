#pragma once
// A command a window kind declares in its own files instead of the table: a row of the
// Windows menu at the kind's place and an entry of the palette, drawn, enabled and worded as
// the table's rows are. Chosen, it asks for `command_request::Own`, and the shell's one step
// carries it out by calling `run`, so a new kind brings its commands without touching the
// table or the dispatch.

#include "session/commands/command_table.h"

namespace vexo {

struct KindState;

struct OwnCommand {
  Command row;  // without a key; its `enabled` rule is required, as a table row's
  void (*run)(KindState& state) = nullptr;
};

}  // namespace vexo
