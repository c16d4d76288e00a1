/*
 * Flattens the command table, the window kinds' menus, laps, files and channels into one list of
 * palette entries, each paired with the request it stands for. The helpers fill in an entry's
 * label, category and detail, then hand it to `push_palette_command`, which numbers it and extends
 * both lists together. Several requests carry indices into the session's channels or the compared
 * files, so they hold for the data the lists were built from.
 */
#include "app/palette/palette_entries.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <span>
#include <string_view>
#include <utility>

#include "base/unicode.h"
#include "data/lap.h"
#include "i18n/i18n.h"
#include "session/channel_panel/channel_rows.h"
#include "session/commands/command_table.h"

namespace vexo {

namespace cr = command_request;

namespace {

// The id stays unset here; `push_palette_command` writes it once the entry's position is known.
fw::PaletteCommand palette_entry(const char* icon, std::string label, std::string category) {
  fw::PaletteCommand c = fw::new_palette_command({}, icon, std::move(label));
  c.category = std::move(category);
  return c;
}

// Laps other than the out and in laps read "Lap n"; those two (and nothing else) keep their
// bare short name.
std::string lap_entry_label(const Lap& lap, std::size_t lap_count) {
  const std::string text = lap_label(lap, lap_count);
  // Of 5 laps, numbers 2 to 4 get the word, while 1 and 5 get it only when `standing` is set.
  if (lap.standing || (lap.number >= 2 && lap.number < lap_count)) {
    return fmt::format(fmt::runtime(translate("Tour {}", "Lap {}")), text);
  }
  return text;
}

// The last component of the source path, or the whole text when it has none that reads.
std::string session_file_label(const std::string& source) {
  const std::string name = std::filesystem::path(source).filename().string();
  // A path such as "a/b/" has an empty last component, so the whole text is shown instead. Names
  // that are not valid UTF-8 take the same way out.
  if (name.empty() || name == "." || name == ".." || !unicode::is_valid_utf8(name)) {
    return source;
  }
  return name;
}

void push_command(PaletteEntries& out, const Command& row, const std::string& category,
                  const CommandState& state, CommandRequest action) {
  fw::PaletteCommand c = palette_entry(row.icon, command_palette_label(row), category);
  c.shortcut = row.shortcut;
  // The rule is evaluated now: the flag reflects `state` at building time and does not follow
  // later changes.
  c.enabled = row.enabled(state);
  push_palette_command(out, std::move(c), std::move(action));
}

// A kind's own rows, those of its submenus included.
void push_own_commands(PaletteEntries& out, std::span<const MenuItem> items,
                       const std::string& category, const CommandState& state) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::Own) {
      push_command(out, item.own->row, category, state, command_request::Own{item.own});
    } else if (item.kind == MenuItem::Kind::Submenu) {
      // Submenu rows are inserted where the submenu stands, under the same category, so nesting
      // leaves no trace in the list.
      push_own_commands(out, item.submenu->items, category, state);
    }
  }
}

void push_laps(PaletteEntries& out, const std::vector<Lap>& laps) {
  const std::string category = translate("Tours", "Laps");
  for (const Lap& lap : laps) {
    fw::PaletteCommand c = palette_entry("flag", lap_entry_label(lap, laps.size()), category);
    // The detail is rounded but the request is not: a lap starting at 83.456 shows 83.5 and still
    // goes to 83.456.
    c.shortcut = localize_numbers(fmt::format("t = {:.1f} s", lap.start));
    c.prefix = U'#';
    c.hidden_when_empty = true;
    push_palette_command(out, std::move(c), cr::GoToTime{lap.start});
  }
}

// The request's file is empty for the session's own source, and otherwise an index into
// `compared_files`. Without a session the compared files are still listed.
void push_files(PaletteEntries& out, const LoadedSession& loaded, const Comparison& compare) {
  const std::string category = translate("Fichiers", "Files");
  const auto push_file = [&](std::string label, const char* shortcut,
                             std::optional<std::size_t> file) {
    fw::PaletteCommand c = palette_entry("file-text", std::move(label), category);
    c.shortcut = shortcut;
    c.prefix = U'@';
    c.hidden_when_empty = true;
    push_palette_command(out, std::move(c), cr::CompareFile{file});
  };
  if (loaded.session) {
    push_file(session_file_label(loaded.session->source), translate("courant", "current"),
              std::nullopt);
  }
  const std::vector<ComparedFile>& files = compare.compared_files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    push_file(files[i].display_name, translate("comparaison", "comparison"), i);
  }
}

void push_channels(PaletteEntries& out, const Dataset& ds) {
  const std::string category = translate("Canaux", "Channels");
  for (std::size_t i = 0; i < ds.channels.size(); ++i) {
    const Channel& ch = ds.channels[i];
    fw::PaletteCommand c = palette_entry(channel_kind_icon(ch).data(), ch.name, category);
    // A channel without calibration passes an empty unit and shows its rate alone.
    c.shortcut = palette_channel_detail(channel_sample_rate(ds, ch),
                                        ch.cal ? std::string_view(ch.cal->unit) : "");
    c.hidden_when_empty = true;
    // The position, not the name, identifies the channel, so channels of the same name open
    // separately.
    push_palette_command(out, std::move(c), cr::OpenChannel{i});
  }
}

}  // namespace

// The size is read before the append, so the first entry gets "0". Both lists must grow here
// together: an entry added to one alone would shift the requests of those after it.
void push_palette_command(PaletteEntries& entries, fw::PaletteCommand command,
                          CommandRequest action) {
  command.id = std::to_string(entries.commands.size());
  entries.commands.push_back(std::move(command));
  entries.actions.push_back(std::move(action));
}

std::string palette_channel_detail(double rate_hz, std::string_view unit) {
  // The list's rate text, without the spaces a unit may end with.
  const std::string joined = channel_rate_text(std::isfinite(rate_hz) ? rate_hz : 0.0, unit);
  const std::string_view trimmed = unicode::trim(joined);
  // Returning here keeps the pointer subtraction below to a view that lies inside `joined`.
  if (trimmed.empty()) return {};
  // Cuts the end but keeps leading spaces: in "  kPa " the trimmed text starts at 2 and is 3 long,
  // so the first 5 characters remain.
  return joined.substr(0,
                       static_cast<std::size_t>(trimmed.data() - joined.data()) + trimmed.size());
}

PaletteEntries build_palette_entries(const LoadedSession& loaded, const Comparison& compare,
                                     const WindowKinds& kinds, const CommandState& state) {
  PaletteEntries out;
  const std::string actions = translate("Actions", "Actions");
  // The command's key serves as its own request.
  for (const CommandId key : palette_command_list()) {
    push_command(out, command(key), actions, state, key);
  }
  for (const WindowKind& kind : kinds.all()) push_own_commands(out, kind.menu, actions, state);
  push_laps(out, loaded.session_laps);
  push_files(out, loaded, compare);
  // Channels need a dataset to read, so this step is skipped when no session is loaded.
  if (loaded.session) push_channels(out, *loaded.session);
  return out;
}

}  // namespace vexo
