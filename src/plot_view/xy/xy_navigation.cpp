/*
 * Turns the pointer and the keyboard over a drawn X/Y plot into zooms, curve changes and moves of
 * the session cursor. The box corner kept in the window links the frames of a right drag, and
 * while it is set the crosshair and its snapping stay off. Positions are compared in screen pixels
 * and converted to plot space only once a box is accepted. Where input changes the view or the
 * cursor, another frame is requested to show the result.
 */
#include "plot_view/xy/xy_navigation.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "VexoFramework/color.h"
#include "VexoFramework/context.h"
#include "VexoFramework/keyboard.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_view/common/letter_keys.h"

namespace vexo {
namespace {

namespace plot = fw::plot;

constexpr fw::Color kHintColour = fw::opaque(93, 102, 117);
constexpr fw::FontId kHintFont{11.0f, fw::Family::Monospace};

// The keys of the table, each one looked up once per frame, in the table's order.
std::optional<XyKey> consumed_key(fw::Keyboard& keys) {
  const std::uint8_t ctrl = fw::command_modifier();
  // The first match returns at once, and the presses not yet looked at stay for the next call; a
  // used press is consumed, which is what lets the loop in xy_plot_keys come to an end.
  if (keys.consume_key_without(fw::Key::Home, kNotPlain)) return XyKey::Home;
  if (keys.consume_shortcut({0, -1, U'+'}) || keys.consume_shortcut({0, -1, U'='}))
    return XyKey::ZoomIn;
  if (keys.consume_shortcut({0, -1, U'-'})) return XyKey::ZoomOut;
  if (keys.consume_key(kKeyZ, ctrl)) return XyKey::Undo;
  if (keys.consume_key(kKeyY, ctrl)) return XyKey::Redo;
  if (keys.consume_key_without(fw::Key::Right, kNotPlain)) return XyKey::NextSingle;
  if (keys.consume_key_without(fw::Key::Left, kNotPlain)) return XyKey::PreviousSingle;
  if (keys.consume_key_without(fw::Key::Tab, kNotPlain)) return XyKey::NextSelected;
  if (keys.consume_key_without(kKeyH, kNotPlain)) return XyKey::ToggleHidden;
  if (keys.consume_key_without(fw::Key::Escape, kNotPlain)) return XyKey::Clear;
  return std::nullopt;
}

}  // namespace

void xy_box_zoom(XyFrame& f) {
  const plot::PlotResponse& r = f.r;
  if (r.drag_started(plot::Button::Right)) {
    // The box starts where the button went down, not where the drag was first noticed a
    // few pixels further.
    const ImVec2 at = r.press_pos.value_or(r.pointer_pos.value_or(ImVec2{}));
    // Without a pointer position no corner is stored, and the rest of that drag neither paints nor
    // zooms.
    f.w.box_start = r.pointer_pos ? std::optional(Vec2f{at.x, at.y}) : std::nullopt;
  }
  if (r.dragged(plot::Button::Right) && ImGui::IsMouseDown(ImGuiMouseButton_Right) &&
      f.w.box_start && r.pointer_pos) {
    const fw::Color c = f.palette.cursor;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 a{f.w.box_start->x, f.w.box_start->y};
    const ImVec2 lo = ImMin(a, *r.pointer_pos), hi = ImMax(a, *r.pointer_pos);
    dl->AddRectFilled(lo, hi, fw::to_im_u32(fw::scaled(c, 16.0f / 255.0f)));
    dl->AddRect(lo, hi, fw::to_im_u32(c), 0.0f, 0, 1.0f);
  }
  if (!r.drag_stopped(plot::Button::Right)) return;
  // The corner is cleared before the checks below, so that a drag given up as too short cannot
  // leave it set and keep xy_hover off.
  const std::optional<Vec2f> start = std::exchange(f.w.box_start, std::nullopt);
  if (!start || !r.pointer_pos) return;
  const ImVec2 end = *r.pointer_pos;
  // Both sides must pass: a drag of 40 by 8 pixels is dropped, since 8 is not greater than 8.
  if (!(std::abs(end.x - start->x) > kXyBoxMinPixels) ||
      !(std::abs(end.y - start->y) > kXyBoxMinPixels))
    return;
  // The corners go on in the order of the drag, unsorted: on an axis rising to the right, a drag
  // to the left gives a.x greater than b.x.
  const plot::Point a = r.transform.to_plot({start->x, start->y});
  const plot::Point b = r.transform.to_plot(end);
  apply_xy_box(f.w, {a.x, b.x, a.y, b.y}, f.bounds());
  fw::context().request_repaint();
}

// Each key of the loop is given the same `current`, the bounds of this frame, even when the key
// before it has just left a pending view.
void xy_plot_keys(PlotWindow& window, const PlotBounds& current, XRange x_range) {
  if (fw::text_field_has_focus()) return;
  fw::Keyboard& keys = fw::context().keyboard;
  // Every key of the frame is taken, so that two presses in one frame both act.
  while (const auto key = consumed_key(keys)) apply_xy_key(window, *key, current, x_range);
  if (window.pending_view) fw::context().request_repaint();
}

void xy_hover(XyFrame& f) {
  const plot::PlotResponse& r = f.r;
  if (!r.hovered || f.w.box_start || !r.pointer_pos || !r.plot_rect.Contains(*r.pointer_pos))
    return;
  const ImRect& pr = r.plot_rect;
  const ImVec2 q = *r.pointer_pos;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 hair = fw::to_im_u32(fw::scaled(f.palette.cursor, 110.0f / 255.0f));
  dl->AddLine({q.x, pr.Min.y}, {q.x, pr.Max.y}, hair, 1.0f);
  dl->AddLine({pr.Min.x, q.y}, {pr.Max.x, q.y}, hair, 1.0f);

  std::optional<XyNearest> near;
  for (const std::size_t i : f.shown()) {
    const auto found =
        xy_nearest_sample({f.x_series, f.y_series(i), f.range_of(i), f.bands[i]}, r.transform, q);
    // Over the curves as well, the earliest found wins a tie.
    if (found && (!near || found->distance < near->distance)) near = found;
  }
  // A sample 25.9 pixels away is ringed, one at 26 is not. The ring comes before the check against
  // the time base, so a sample without a time is still marked but leaves the cursor alone.
  if (!near || !(near->distance < kXySnapPixels)) return;
  dl->AddCircle(near->screen, 7.0f, IM_COL32(255, 255, 255, 255), 0, 1.6f);
  const std::span<const double> times = xy_time_base(f.x_curve(), f.data);
  if (near->index >= times.size()) return;
  const double t = times[near->index];
  // The tolerance keeps a pointer resting on one sample from asking for a new frame every frame.
  if (std::abs(t - f.cursor) > 1e-9) {
    f.cursor = t;
    f.moved_cursor = t;
    fw::context().request_repaint();
  }
}

// The width left for the text is held at zero, as a plot narrower than 16 pixels would otherwise
// give a negative one.
void paint_xy_hint(const XyFrame& f) {
  const ImRect& pr = f.r.plot_rect;
  // A narrow plot cuts the hint with an ellipsis, 8 points short of its right edge as of
  // its left, rather than mid-letter at the edge.
  const std::string hint = fw::cut_to_width(
      fw::font(kHintFont),
      translate("clic droit : options — ←/→ : canal unique — cadre : glisser droit",
                "right-click: options — ←/→: single channel — box: right-drag"),
      std::max(pr.GetWidth() - 16.0f, 0.0f));
  fw::paint_localized_text(ImGui::GetWindowDrawList(), {pr.Min.x + 8.0f, pr.Max.y - 6.0f},
                           {fw::Align::Min, fw::Align::Max}, hint, kHintFont,
                           fw::to_im_u32(kHintColour));
}

}  // namespace vexo
