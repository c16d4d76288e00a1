/*
 * Brings language, theme, curve colours and split-mode keys up to date before the frame draws, and
 * runs the About window's step. The theme is applied before the colour remap, which compares the
 * palette now in force with the last one recorded in the preferences. Split-mode keys only edit
 * the pending cuts and raise a confirmation request; the cuts are applied elsewhere.
 */
#include "app/shell/frame_start.h"

#include <algorithm>
#include <cmath>

#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/zoom.h"
#include "app/dialogs/about_window.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

CurveColor as_curve_color(const fw::Color& c) {
  return CurveColor{c.r, c.g, c.b, c.a};
}

void remap(CurveColor& colour, const fw::Palette& from, const fw::Palette& to) {
  // A colour matching none of the eight series entries is kept. Stopping at the first match
  // matters: if entry 2 of the new palette equals entry 5 of the old one, going on would change
  // the colour twice.
  for (std::size_t i = 0; i < 8; ++i) {
    if (colour == as_curve_color(from.series[i])) {
      colour = as_curve_color(to.series[i]);
      return;
    }
  }
}

void remap_windows(std::vector<PlotWindow>& windows, const fw::Palette& from,
                   const fw::Palette& to) {
  for (PlotWindow& w : windows) {
    for (PlotCurve& c : w.curves) remap(c.color, from, to);
    for (PlotCurve& c : w.xy_x_curves) remap(c.color, from, to);
  }
}

}  // namespace

void frame_start_settings(PreferenceState& prefs) {
  set_language(prefs.user.lang);
  fw::apply_theme_if_changed(fw::context(), prefs.user.appearance);
}

void remap_curve_colours_between(ViewState& view, Comparison& compare, std::uint8_t old_index,
                                 std::uint8_t new_index) {
  if (old_index >= fw::kPaletteCount || new_index >= fw::kPaletteCount) return;
  const fw::Palette& from = fw::kPalettes[old_index];
  const fw::Palette& to = fw::kPalettes[new_index];
  remap_windows(view.windows, from, to);
  for (PanelTab& tab : view.tabs) remap_windows(tab.windows, from, to);
  for (ComparedEntry& e : compare.compared_entries) remap(e.colour, from, to);
}

void remap_curve_colours(PreferenceState& prefs, ViewState& view, Comparison& compare) {
  const std::uint8_t now = fw::current_palette_index();
  if (prefs.last_palette_index == now) return;
  // The first call has no earlier palette to map from, so it only records the current index.
  if (prefs.last_palette_index)
    remap_curve_colours_between(view, compare, *prefs.last_palette_index, now);
  prefs.last_palette_index = now;
}

void split_mode_keys(LoadedSession& loaded) {
  SplitMode& mode = loaded.split_mode;
  if (!mode.active || fw::text_field_has_focus()) return;
  const fw::Keyboard& keys = fw::context().keyboard;
  // Whatever the modifiers: the keys read as pressed this frame.
  auto pressed = [&](fw::Key key) {
    for (std::uint8_t m = 0; m < 16; ++m) {
      if (keys.pressed(key, m)) return true;
    }
    return false;
  };
  if (pressed(fw::Key::Escape)) {
    // Replacing the whole record drops the pending cuts along with the mode.
    mode = SplitMode{};
    return;
  }
  // Once confirmation is requested, L and Enter are ignored, so these keys cannot alter the cuts
  // awaiting an answer; Escape, tested above, still cancels.
  if (mode.confirm_requested) return;
  if (pressed(fw::Key::L) && loaded.session) {
    const double t = loaded.cursor_time;
    // Pressing L twice with the cursor at 12.5 leaves a single cut, since the second lies within
    // 1e-6 of the first.
    const bool near = std::any_of(mode.pending_cuts.begin(), mode.pending_cuts.end(),
                                  [&](double c) { return std::abs(c - t) < 1e-6; });
    if (!near) {
      mode.pending_cuts.push_back(t);
      std::sort(mode.pending_cuts.begin(), mode.pending_cuts.end());
    }
  }
  // Enter asks first: the confirmation window of this frame lists the cuts to apply.
  if ((pressed(fw::Key::Enter) || pressed(fw::Key::KeypadEnter)) && !mode.pending_cuts.empty()) {
    mode.confirm_requested = true;
  }
}

bool about_step(DialogStates& dialogs, PreferenceState& prefs, fw::AboutLogo& logo) {
  if (!dialogs.about.open) return false;
  // Cleared before the window runs, so a request from an earlier frame does not linger while it is
  // open.
  dialogs.user_guide_requested = false;
  // Read each frame while open: ffmpeg's search is made once per run, and the rest is a
  // header of 64 bytes.
  return about_window(dialogs, prefs, logo, video_architecture_report());
}

}  // namespace vexo
