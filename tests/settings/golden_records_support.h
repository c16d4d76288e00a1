#pragma once
// The records behind the golden files of the preferences, the layouts and the glossary
// export: built in code with every member off its default, every plot window kind, and
// across the windows every variant of every enumeration that a window or a curve holds.
// Changing a value here changes the golden files: make them again and read the difference.
// The stored-form tests of the layout build their rich layout from the same pieces.

#include <vector>

#include "settings/layout_config.h"
#include "settings/prefs.h"

namespace vexo::golden {

// A saved layout: three floating tabs holding the sixteen plot kinds, each tab with its map,
// one of them with panes of kinds unknown here, a fourth tab with its map closed, and every
// other record of the layout filled in.
LayoutConfig user_layout();
// The automatic save of the same layout, tiled (the rectangles are the panes' shares), with
// other variants of the layout's own enumerations.
LayoutConfig auto_layout();

// Curve `s`, its variants rotating with `s`.
CurveConfig curve(int s);
// Window `k` shows plot kind `k` (modulo the kinds); its enumerations take every value but
// the default across sixteen windows in a row.
WindowConfig window(int k);

// Opens the tab's map with every map member off its default; the background rotates with `i`.
void open_map(TabConfig& t, int i);

// The layout's own records, each with every member off its default.
FusionConfig fusion();
VideoConfig video();
AnalyseurConfig analyseur();
LapConfig laps();

Prefs prefs();

// In the order the export writes them (by channel name).
std::vector<GlossaryEntry> glossary();

}  // namespace vexo::golden
