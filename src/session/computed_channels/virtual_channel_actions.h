#pragma once
// What the virtual-channels window does to its editor and to the session's channel table,
// apart from drawing: loading a formula channel into the editor, inserting channel names into
// the formula, adding, updating and deleting formula channels, and the lists the window
// shows. The caller recomputes the formula channels after a change.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/dataset.h"
#include "session/computed_channels/virtual_channel_editor.h"

namespace vexo {

// Loads the formula channel at `index` into the editor (Update mode) and opens the window; an
// index outside the table or a channel without formula changes nothing. The channel filter
// and the reference's fields are kept.
void edit_virtual_channel(VirtualChannelEditor& editor, const Dataset& ds, std::size_t index);

// How a formula names the channel: bare when it reads as an identifier, else bracketed so
// that it parses back to that very channel whatever the name holds.
std::string formula_channel_reference(std::string_view name);

// Appends the channel's reference at the end of the formula, after one space unless the
// formula is empty or ends with a space, "(" or ",".
void insert_channel_name(VirtualChannelEditor& editor, std::string_view name);

// Empties name, unit and formula and clears the target and the error: back to Add mode.
void start_new_virtual_channel(VirtualChannelEditor& editor);

// The Add or Update button: checks the name and the formula, then appends a channel or
// changes the target in place. True when the table changed; else the refusal is in
// `editor.error` and the table is as it was.
bool submit_virtual_channel(VirtualChannelEditor& editor, Dataset& ds);

// Removes the formula channel at `index` (later channels move down by one), emptying the
// editor first when it was editing that channel. False for an index outside the table or a
// channel without formula.
bool delete_virtual_channel(VirtualChannelEditor& editor, Dataset& ds, std::size_t index);

// The window's two lists, each in table order: the channels with a formula, and the other
// channels the program computed.
struct VirtualChannelLists {
  std::vector<std::size_t> formula;
  std::vector<std::size_t> computed;
};
VirtualChannelLists virtual_channel_lists(const Dataset& ds);

// "ƒ name", or "ƒ name [unit]" when the channel's calibration has a unit.
std::string virtual_channel_label(const Channel& ch);

// The channels whose lower-cased name holds the filter, trimmed and lower-cased (every
// channel for an empty filter), in table order.
std::vector<std::size_t> insertable_channels(const Dataset& ds, std::string_view filter);

}  // namespace vexo
