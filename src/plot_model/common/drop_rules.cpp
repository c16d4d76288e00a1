/*
 * Decides whether a window refuses a dropped channel, judging by the unit text alone. The unit is
 * trimmed, reduced to one plain spelling and looked up in a fixed list. Only a failed lookup on a
 * G-G window produces a message.
 */
#include "plot_model/common/drop_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "base/unicode.h"
#include "i18n/i18n.h"

namespace vexo {
namespace {

// The unit without spaces, in lower case, with the square and the minus written plainly:
// "m/s²" and "M/S^2" both become "m/s2", "m·s⁻²" becomes "m.s-2".
std::string plain_unit(std::string_view unit) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kSpellings = {{
      {"\u00b2", "2"},  // ²
      {"\u207b", "-"},  // ⁻
      {"\u00b7", "."},  // ·
      {"^", ""},
  }};
  std::string out;
  for (std::size_t i = 0; i < unit.size();) {
    // Matches whole UTF-8 sequences at byte i, so the index then advances by the spelling's byte
    // length, not by one.
    const auto spelling = std::find_if(kSpellings.begin(), kSpellings.end(), [&](const auto& s) {
      return unit.substr(i).starts_with(s.first);
    });
    if (spelling != kSpellings.end()) {
      out += spelling->second;
      i += spelling->first.size();
      continue;
    }
    const char c = unit[i++];
    if (c == ' ' || c == '\t') continue;
    // Only ASCII letters are lowered; bytes of other multi-byte characters pass through unchanged.
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

}  // namespace

bool acceleration_unit(std::string_view unit) {
  // Entries must be in the form plain_unit returns, lower case without spaces or ^, or they can
  // never match.
  constexpr std::array<std::string_view, 13> kAccelerations = {
      "",       "g",     "mg",     "m/s2",   "m/s/s", "m.s-2",  "ms-2",
      "m/sec2", "ft/s2", "ft/s/s", "ft.s-2", "fts-2", "ft/sec2"};
  const std::string plain = plain_unit(unicode::trim(unit));
  return std::find(kAccelerations.begin(), kAccelerations.end(), plain) != kAccelerations.end();
}

std::optional<std::string> drop_refusal(const PlotWindow& window, const Dataset& session,
                                        std::size_t channel) {
  // An index past the channel list also gives no refusal, so an empty result does not prove the
  // channel exists.
  if (window.kind != PlotKind::Gg || channel >= session.channels.size()) return std::nullopt;
  const Channel& ch = session.channels[channel];
  const std::string_view unit = ch.cal ? unicode::trim(ch.cal->unit) : std::string_view{};
  if (acceleration_unit(unit)) return std::nullopt;
  // The format is chosen at run time, so both texts need their placeholders in the same order:
  // name, then unit.
  return fmt::format(
      fmt::runtime(translate("« {} » en {} n'est pas une accélération : canal non ajouté au "
                             "diagramme G-G.",
                             "“{}” in {} is not an acceleration: channel not added to the G-G "
                             "diagram.")),
      ch.name, unit);
}

}  // namespace vexo
