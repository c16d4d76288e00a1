#pragma once
// The command palette: a keyboard-driven launcher opened with Ctrl/Cmd+K. Each frame the
// caller runs `toggle_command_palette`, then `show_command_palette` with this frame's
// entries, and gets back at most once the index of the entry the user chose.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::fw {

struct PaletteCommand {
  std::string id;
  std::string label;
  std::string shortcut;
  std::string category;
  const char* icon = "circle-help";  // static text: an embedded icon name
  std::optional<char32_t> prefix;
  bool hidden_when_empty = false;
  bool enabled = true;  // false: listed dimmed, and neither Enter nor a click runs it
};

PaletteCommand new_palette_command(std::string id, const char* icon, std::string label);

// Lower-cased labels and shortcuts by position, reused while the texts stay the same, so
// filtering thousands of entries costs a comparison per entry rather than a case mapping.
struct PaletteSearchCache {
  struct Entry {
    std::string label, label_lower, shortcut, shortcut_lower;
  };
  std::vector<Entry> entries;
  const Entry& lowered(std::size_t index, const PaletteCommand& command);
};

struct CommandPaletteState {
  std::string query;
  std::size_t selected = 0;
  bool open = false;
  PaletteSearchCache cache;
};

struct ParsedPaletteQuery {
  std::optional<char32_t> prefix;
  std::string needle;  // lower case, possibly empty
};

struct PaletteKeys {
  bool down = false, up = false, enter = false, escape = false;
};

struct PrefixHint {
  char32_t prefix;
  std::string category;
};

void toggle_command_palette(CommandPaletteState& state);
std::optional<std::size_t> show_command_palette(CommandPaletteState& state,
                                                const std::vector<PaletteCommand>& commands);

ParsedPaletteQuery parse_palette_query(std::string_view query,
                                       const std::vector<PaletteCommand>& commands);
std::vector<std::size_t> filter_palette_commands(const CommandPaletteState& state,
                                                 const std::vector<PaletteCommand>& commands);
// The same filter through the state's cache of lower-cased texts.
std::vector<std::size_t> filter_palette_commands_cached(
    CommandPaletteState& state, const std::vector<PaletteCommand>& commands);
bool palette_command_matches(std::string_view needle, const PaletteCommand& command);
std::vector<PrefixHint> palette_prefix_hints(const std::vector<PaletteCommand>& commands);
PaletteKeys read_palette_keys();

// The byte range of the label to highlight for the needle, when it falls on the label's own
// character boundaries (lower-casing can change lengths).
std::optional<std::pair<std::size_t, std::size_t>> palette_match_range(std::string_view label,
                                                                       std::string_view needle);

}  // namespace vexo::fw
