#pragma once
// What a menu row, a palette entry or a shortcut asks for this frame: a command of the table,
// a window kind's own command, or one of the palette's entries made from the session (a
// channel, a lap, a file). One step of the shell carries it out.

#include <cstddef>
#include <optional>
#include <variant>

#include "session/commands/command_table.h"
#include "session/commands/own_command.h"

namespace vexo {

namespace command_request {

struct OpenChannel {
  std::size_t channel = 0;  // index in the session's channel table
  bool operator==(const OpenChannel&) const = default;
};
struct GoToTime {
  double time_s = 0.0;  // the start of a lap
  bool operator==(const GoToTime&) const = default;
};
struct CompareFile {
  std::optional<std::size_t> file;  // none: the session file
  bool operator==(const CompareFile&) const = default;
};
// A row that edits the preferences in place (the interface scale's own rows): write them.
struct StorePrefs {
  bool operator==(const StorePrefs&) const = default;
};

// A window kind's own command.
struct Own {
  const OwnCommand* command = nullptr;
  bool operator==(const Own&) const = default;
};

}  // namespace command_request

using CommandRequest =
    std::variant<CommandId, command_request::OpenChannel, command_request::GoToTime,
                 command_request::CompareFile, command_request::StorePrefs, command_request::Own>;

}  // namespace vexo
