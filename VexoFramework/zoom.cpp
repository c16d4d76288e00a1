/*
 * Changes the interface scale from shortcuts, palette commands, menu rows and a toolbar. These
 * routes share the two step functions, which keep their results between 0.5 and 2.0, and a reset
 * sets 1.0. They only write Settings::scale. The menu, toolbar and shortcut handler compare the
 * scale before and after to report a change, while the palette route reports whether it knew the
 * command.
 */
#include "VexoFramework/zoom.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/menu.h"
#include "VexoFramework/widgets/paint.h"
#include "VexoFramework/widgets/tooltip.h"
#include "i18n/i18n.h"

namespace vexo::fw {

namespace {

// Written as a negated <= so that a NaN on either side counts as moved.
bool scale_moved(float before, float after) {
  return !(std::fabs(before - after) <= 0.001f);
}

}  // namespace

// The margin of 0.001 keeps a scale that sits a rounding error below a step from landing on that
// same step. From 1.0 this gives 1.1, from 1.05 also 1.1, and from 2.0 or more it stays at 2.0.
float next_zoom_step(float scale) {
  for (float s : kZoomSteps) {
    if (s > scale + 0.001f) return s;
  }
  return 2.0f;
}

// Walks the steps from the largest down: 1.0 gives 0.9, 1.05 gives 1.0, and 0.5 or less gives 0.5.
float previous_zoom_step(float scale) {
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
    if (*it < scale - 0.001f) return *it;
  }
  return 0.5f;
}

std::string zoom_percent_text(float scale) {
  const double x = std::round(static_cast<double>(scale) * 100.0);  // halves away from zero
  long long n = 0;
  // NaN and values beyond the integer's range are handled before the cast, which would be
  // undefined for them. The largest long long rounds up to 2^63 as a double, so >= also catches
  // the first value that no longer fits.
  if (std::isnan(x)) {
    n = 0;
  } else if (x >= static_cast<double>(std::numeric_limits<long long>::max())) {
    n = std::numeric_limits<long long>::max();
  } else if (x <= static_cast<double>(std::numeric_limits<long long>::min())) {
    n = std::numeric_limits<long long>::min();
  } else {
    n = static_cast<long long>(x);
  }
  // Outside English a no-break space keeps the number and its sign on one line.
  return is_english() ? fmt::format("{}%", n) : fmt::format("{}\u00A0%", n);
}

ZoomShortcut consume_zoom_shortcut() {
  Keyboard& kb = context().keyboard;
  const std::uint8_t cmd = command_modifier();
  // Reset is asked for by key, the others by character with -1 in the key's place. Both + and =
  // zoom in, so on layouts where they share a key Shift is not needed. At most one action is
  // returned per call.
  if (kb.consume_shortcut({cmd, static_cast<int>(Key::Digit0), 0})) return ZoomShortcut::Reset;
  if (kb.consume_shortcut({cmd, -1, U'+'})) return ZoomShortcut::ZoomIn;
  if (kb.consume_shortcut({cmd, -1, U'='})) return ZoomShortcut::ZoomIn;
  if (kb.consume_shortcut({cmd, -1, U'-'})) return ZoomShortcut::ZoomOut;
  return ZoomShortcut::None;
}

bool handle_zoom_shortcuts(Settings& settings) {
  const float before = settings.scale;
  switch (consume_zoom_shortcut()) {
    case ZoomShortcut::ZoomIn:
      settings.scale = next_zoom_step(settings.scale);
      break;
    case ZoomShortcut::ZoomOut:
      settings.scale = previous_zoom_step(settings.scale);
      break;
    case ZoomShortcut::Reset:
      settings.scale = 1.0f;
      break;
    case ZoomShortcut::None:
      break;
  }
  // Zooming in at 2.0 leaves the scale as it was and returns false, although the shortcut has been
  // consumed.
  return scale_moved(before, settings.scale);
}

// True means that the id was one of the three zoom commands, even when the scale was already at
// its limit.
bool run_zoom_command(std::string_view id, Settings& settings) {
  if (id == "vexo.zoom.in") {
    settings.scale = next_zoom_step(settings.scale);
  } else if (id == "vexo.zoom.out") {
    settings.scale = previous_zoom_step(settings.scale);
  } else if (id == "vexo.zoom.reset") {
    settings.scale = 1.0f;
  } else {
    return false;
  }
  return true;
}

std::vector<PaletteCommand> zoom_commands(std::string_view category) {
  struct Row {
    const char* id;
    const char* icon;
    const char* fr;
    const char* en;
    const char* shortcut;
  };
  // The ids must match those tested in run_zoom_command. The shortcuts here are text with a
  // typographic minus; the keys themselves are read in consume_zoom_shortcut.
  const Row rows[] = {
      {"vexo.zoom.in", "zoom-in", "Agrandir l'interface", "Zoom in", "Ctrl +"},
      {"vexo.zoom.out", "zoom-out", "Réduire l'interface", "Zoom out", "Ctrl \u2212"},
      {"vexo.zoom.reset", "undo-2", "Taille réelle", "Actual size", "Ctrl 0"},
  };
  std::vector<PaletteCommand> out;
  for (const Row& r : rows) {
    // Translated when the list is built, so a change of language needs a new list.
    PaletteCommand c = new_palette_command(r.id, r.icon, translate(r.fr, r.en));
    c.shortcut = r.shortcut;
    c.category = std::string(category);
    out.push_back(std::move(c));
  }
  return out;
}

bool zoom_menu_entries(Settings& settings) {
  const float before = settings.scale;
  // The row is disabled at the upper limit; 1.999 instead of 2.0 leaves room for rounding.
  ImGui::BeginDisabled(!(settings.scale < 1.999f));
  if (menu_item("zoom-in", translate("Agrandir", "Zoom in"), "Ctrl +").clicked) {
    settings.scale = next_zoom_step(settings.scale);
  }
  ImGui::EndDisabled();
  ImGui::BeginDisabled(!(settings.scale > 0.501f));
  if (menu_item("zoom-out", translate("Réduire", "Zoom out"), "Ctrl \u2212").clicked) {
    settings.scale = previous_zoom_step(settings.scale);
  }
  ImGui::EndDisabled();
  // Built after the two rows above, so the percentage already includes a click on either of them
  // in this frame.
  const std::string reset = fmt::format("{} ({})", translate("Taille réelle", "Actual size"),
                                        zoom_percent_text(settings.scale));
  // The id stays the same while the percentage in the label changes.
  if (menu_item("undo-2", reset, "Ctrl 0").clicked) settings.scale = 1.0f;
  return scale_moved(before, settings.scale);
}

bool zoom_toolbar(Settings& settings) {
  const float before = settings.scale;
  const Palette& pal = current_palette();
  const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
  // Without horizontal spacing the three parts read as one control; the vertical spacing is kept.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, spacing.y});
  ImGui::BeginGroup();

  ImGui::BeginDisabled(settings.scale <= 0.501f);
  if (icon_only_button("zoom-out", pal.text_muted, "toolbar").clicked) {
    settings.scale = previous_zoom_step(settings.scale);
  }
  ImGui::EndDisabled();
  // Tests the button just drawn. The flag lets the tooltip appear at the lower limit too, where
  // the button is disabled.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    tooltip(translate("Réduire l'interface (Ctrl \u2212)", "Zoom out (Ctrl \u2212)"));
  }

  ImGui::SameLine(0, 0);
  // Read after the zoom-out button, so a click there shows at once; a click on the percentage or
  // on zoom-in shows in the next frame.
  const std::string percent = zoom_percent_text(settings.scale);
  ImFont* f = font(mono_medium_font(11));
  const ImVec2 ts = text_size(f, percent);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // The minimum width keeps the zoom-in button in place while the percentage goes from two digits
  // to three; a wider text still gets the room it needs.
  const ImVec2 size{std::max(pt(44), ts.x), std::max(pt(20), ts.y)};
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  const ImGuiID id = window->GetID("vexo_zoom_percent");
  ImGui::ItemSize(size);
  if (ImGui::ItemAdd(bb, id)) {
    bool hovered = false, held = false;
    if (ImGui::ButtonBehavior(bb, id, &hovered, &held)) settings.scale = 1.0f;
    draw_text(window->DrawList, f, bb.GetCenter() - ts * 0.5f, widget_color(pal.icon), percent);
    if (hovered) tooltip(translate("Taille réelle (Ctrl 0)", "Actual size (Ctrl 0)"));
  }

  ImGui::SameLine(0, 0);
  ImGui::BeginDisabled(settings.scale >= 1.999f);
  if (icon_only_button("zoom-in", pal.text_muted, "toolbar").clicked) {
    settings.scale = next_zoom_step(settings.scale);
  }
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    tooltip(translate("Agrandir l'interface (Ctrl +)", "Zoom in (Ctrl +)"));
  }
  // The group makes the three parts one item for the caller's layout.
  ImGui::EndGroup();
  ImGui::PopStyleVar();
  return scale_moved(before, settings.scale);
}

}  // namespace vexo::fw
