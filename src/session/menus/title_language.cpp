/*
 * Translates window and tab titles when the language changes, but only those that match exactly
 * what the program would have written in the old language. Window titles are recognised by
 * rebuilding the old title from the kind and number, tab names by their word followed by digits.
 * Whatever fails to match is left alone.
 */
#include "session/menus/title_language.h"

#include <fmt/format.h>

#include <string_view>

#include "session/comparison/comparison_deltas.h"
#include "session/menus/window_builders.h"

namespace vexo {

namespace {

struct KindName {
  PlotKind kind;
  std::string_view fr, en;
};

// The names that differ between the languages; the others read the same in both.
constexpr KindName kKindNames[] = {
    {PlotKind::Time, "Graphe temporel", "Time graph"},
    {PlotKind::Table, "Table numérique", "Numeric table"},
    {PlotKind::Histogram, "Histogramme", "Histogram"},
    {PlotKind::Psd, "Analyse PSD", "PSD analysis"},
    {PlotKind::Gg, "Diagramme G-G", "G-G diagram"},
    {PlotKind::Gauge, "Jauges", "Gauges"},
    {PlotKind::Value, "Valeurs", "Values"},
    {PlotKind::LapReport, "Rapport de laps", "Lap report"},
    {PlotKind::CornerReport, "Rapport par virage", "Corner report"},
    {PlotKind::DeltaReport, "Rapport d'écart", "Delta report"},
    {PlotKind::SessionStats, "Bilan de session", "Session summary"},
    {PlotKind::Trend, "Tendance", "Trend"},
};

std::string_view name_in(const KindName& k, Lang lang) {
  return lang == Lang::Fr ? k.fr : k.en;
}

void retitle_window(PlotWindow& w, Lang from, Lang to) {
  // The deltas window has no number: its whole title is the program's.
  const auto deltas_title = [](Lang lang) {
    return lang == Lang::Fr ? kDeltasWindowTitleFr : kDeltasWindowTitleEn;
  };
  // Tested before the number is looked for, since a title without one returns early below.
  if (w.kind == PlotKind::Time && w.title == deltas_title(from)) {
    w.title = deltas_title(to);
    return;
  }
  const auto n = window_title_number(w.title);
  if (!n) return;
  for (const KindName& k : kKindNames) {
    // Comparing the whole rebuilt title keeps edited ones: "Time graph — #3" becomes "Graphe
    // temporel — #3", but "Time graph — #03" parses as 3, is rebuilt with "#3" and does not match.
    // A kind missing from the table falls through unchanged.
    if (k.kind == w.kind && w.title == numbered_window_title(name_in(k, from), *n)) {
      w.title = numbered_window_title(name_in(k, to), *n);
      return;
    }
  }
}

std::string_view tab_word(Lang lang) {
  return lang == Lang::Fr ? "Panneau" : "Panel";
}

void retitle_tab(std::string& name, Lang from, Lang to) {
  const std::string_view word = tab_word(from);
  const std::string_view text = name;
  // The size test comes before the index, so text[word.size()] exists, and it demands at least one
  // character after the space: "Panel " is refused, "Panel 3" goes on.
  if (!text.starts_with(word) || text.size() <= word.size() + 1 || text[word.size()] != ' ') return;
  const std::string_view digits = text.substr(word.size() + 1);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return;
  // `digits` still points into `name`; the new string is complete before it is assigned.
  name = fmt::format("{} {}", tab_word(to), digits);
}

}  // namespace

void retitle_for_language(ViewState& view, Lang from, Lang to) {
  if (from == to) return;
  for (PlotWindow& w : view.windows) retitle_window(w, from, to);
  for (PanelTab& tab : view.tabs) {
    for (PlotWindow& w : tab.windows) retitle_window(w, from, to);
    retitle_tab(tab.name, from, to);
  }
}

}  // namespace vexo
