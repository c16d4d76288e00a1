/*
 * Turns the editor's text fields into formula channels of the data set and back. `target_name`
 * decides what a submit does: without one a channel is appended, with one the formula channel of
 * that name is changed in place. The target is held by name because a deletion shifts the indices
 * after it. No values are computed here, so an added or changed channel gets its new samples only
 * from the caller's recomputation.
 */
#include "session/computed_channels/virtual_channel_actions.h"

#include <fmt/format.h>

#include <optional>

#include "analysis/formula_parse.h"
#include "base/unicode.h"
#include "data/channel_search.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

// A digit or a dot may follow the first character but not be it: "rpm_1" and "gps.lat" pass,
// "1rpm" and "oil temp" do not. An empty name leaves `first` true and fails.
bool is_identifier(std::string_view name) {
  std::size_t pos = 0;
  bool first = true;
  while (pos < name.size()) {
    const char32_t c = unicode::decode_utf8(name, pos);
    const bool ok = first ? (c == U'_' || unicode::is_alphabetic(c))
                          : (c == U'_' || c == U'.' || unicode::is_alphanumeric(c));
    if (!ok) return false;
    first = false;
  }
  return !first;
}

// The formula channel of that name. A recorded or computed channel of the same name is not
// one: an Update aimed at it would turn its recorded values into a formula's.
std::optional<std::size_t> find_formula_channel(const Dataset& ds, std::string_view name) {
  for (std::size_t i = 0; i < ds.channels.size(); ++i) {
    if (ds.channels[i].formula && ds.channels[i].name == name) return i;
  }
  return std::nullopt;
}

void refuse(VirtualChannelEditor& editor, std::string text) {
  editor.error = std::move(text);
}

}  // namespace

void edit_virtual_channel(VirtualChannelEditor& editor, const Dataset& ds, std::size_t index) {
  if (index >= ds.channels.size() || !ds.channels[index].formula) return;
  const Channel& ch = ds.channels[index];
  editor.name = ch.name;
  editor.unit = ch.cal ? ch.cal->unit : std::string();
  editor.formula = *ch.formula;
  editor.target_name = ch.name;
  editor.error.reset();
  editor.open = true;
}

std::string formula_channel_reference(std::string_view name) {
  if (is_identifier(name)) return std::string(name);
  return bracketed_channel_name(name);
}

void insert_channel_name(VirtualChannelEditor& editor, std::string_view name) {
  std::string& f = editor.formula;
  // Example: inserting "rpm" turns "2 *" into "2 * rpm" and "max(" into "max(rpm".
  if (!f.empty() && f.back() != ' ' && f.back() != '(' && f.back() != ',') f += ' ';
  f += formula_channel_reference(name);
}

void start_new_virtual_channel(VirtualChannelEditor& editor) {
  editor.name.clear();
  editor.unit.clear();
  editor.formula.clear();
  editor.target_name.reset();
  editor.error.reset();
}

// Every check comes before the first write to the table, which is what leaves it untouched on a
// refusal.
bool submit_virtual_channel(VirtualChannelEditor& editor, Dataset& ds) {
  editor.error.reset();
  const std::string name(unicode::trim(editor.name));
  if (name.empty()) {
    refuse(editor, translate("Donnez un nom au canal.", "Give the channel a name."));
    return false;
  }
  // Only the edited channel's own name may already exist: while editing "speed", keeping "speed"
  // passes, but renaming it to an existing "rpm" is refused.
  if (find_channel_exact(ds, name) && (!editor.target_name || *editor.target_name != name)) {
    refuse(editor,
           fmt::format("{} : {}", translate("Nom déjà utilisé", "Name already in use"), name));
    return false;
  }
  if (auto parsed = parse_formula(ds, editor.formula); !parsed) {
    refuse(editor, parsed.error());
    return false;
  }
  const std::string unit(unicode::trim(editor.unit));

  if (!editor.target_name) {
    Channel ch;
    ch.name = name;
    if (!unit.empty()) ch.cal = ChannelCal{1.0, 0.0, unit};
    ch.formula = editor.formula;
    ds.channels.push_back(std::move(ch));
    // Emptied after an Add, so a second press is refused for want of a name instead of adding a
    // duplicate. An Update keeps the fields for further changes.
    start_new_virtual_channel(editor);
    return true;
  }

  // Looked up at submit time, since the channel may have left the table after it was loaded into
  // the editor.
  const auto target = find_formula_channel(ds, *editor.target_name);
  if (!target) {
    refuse(editor, translate("Canal introuvable.", "Channel not found."));
    return false;
  }
  Channel& ch = ds.channels[*target];
  ch.name = name;
  ch.formula = editor.formula;
  if (ch.cal) {
    // An existing calibration keeps its other fields; an emptied unit clears the text without
    // removing the calibration.
    ch.cal->unit = unit;
  } else if (!unit.empty()) {
    ch.cal = ChannelCal{1.0, 0.0, unit};
  }
  // Follows a rename, so the next Update finds the channel under its new name.
  editor.target_name = name;
  return true;
}

bool delete_virtual_channel(VirtualChannelEditor& editor, Dataset& ds, std::size_t index) {
  if (index >= ds.channels.size() || !ds.channels[index].formula) return false;
  // Compared before the erase, after which the index denotes the next channel or the end of the
  // table.
  if (editor.target_name == ds.channels[index].name) start_new_virtual_channel(editor);
  ds.channels.erase(ds.channels.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

VirtualChannelLists virtual_channel_lists(const Dataset& ds) {
  VirtualChannelLists lists;
  for (std::size_t i = 0; i < ds.channels.size(); ++i) {
    const Channel& ch = ds.channels[i];
    // Tested first, so a formula channel also marked virtual appears in one list only.
    if (ch.formula) {
      lists.formula.push_back(i);
    } else if (ch.is_virtual) {
      lists.computed.push_back(i);
    }
  }
  return lists;
}

std::string virtual_channel_label(const Channel& ch) {
  if (ch.cal && !ch.cal->unit.empty()) return fmt::format("ƒ {} [{}]", ch.name, ch.cal->unit);
  return fmt::format("ƒ {}", ch.name);
}

std::vector<std::size_t> insertable_channels(const Dataset& ds, std::string_view filter) {
  const std::string needle = search_needle(filter);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < ds.channels.size(); ++i) {
    if (channel_matches_search(needle, ds.channels[i].name)) out.push_back(i);
  }
  return out;
}

}  // namespace vexo
