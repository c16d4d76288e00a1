#include "VexoFramework/plot/plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "VexoFramework/context.h"
#include "VexoFramework/plot/plot_draw.h"
#include "VexoFramework/plot/plot_store.h"

namespace vexo::fw::plot {

// [SECTION] Store

Scratch* PlotStore::acquire() {
  if (free_.empty()) {
    owned_.push_back(std::make_unique<Scratch>());
    free_.push_back(owned_.back().get());
  }
  Scratch* s = free_.back();
  free_.pop_back();
  s->clear();
  return s;
}

void PlotStore::forget_views() {
  plots.clear();
  x_links.clear();
  cursors.clear();
}

void PlotStore::release(Scratch* scratch) {
  if (scratch) free_.push_back(scratch);
}

PlotStore& plot_store() {
  FrameworkContext& ctx = context();
  if (!ctx.plots) ctx.plots = std::make_shared<PlotStore>();
  return *ctx.plots;
}

// [SECTION] Helpers

namespace {

bool finite(const ImRect& r) {
  return std::isfinite(r.Min.x) && std::isfinite(r.Min.y) && std::isfinite(r.Max.x) &&
         std::isfinite(r.Max.y);
}

// The range zoomed by a factor around a centre; none when the result loses precision or
// overflows, so the view stays where it was.
std::optional<Range> zoomed(Range r, double centre, double factor) {
  if (!std::isfinite(centre) || !std::isfinite(factor) || !(factor > 0.0)) return std::nullopt;
  const Range z{centre + (r.min - centre) * factor, centre + (r.max - centre) * factor};
  if (!z.usable()) return std::nullopt;
  const double magnitude = std::max(std::abs(z.min), std::abs(z.max));
  if (z.span() <= magnitude * 1e-13 || z.span() > 1e300) return std::nullopt;
  return z;
}

void add_extents(Extents& e, const Scratch& scratch, const Item& item) {
  if (const auto* l = std::get_if<LineItem>(&item)) {
    e.add_points({scratch.points.data() + l->first, l->count});
  } else if (const auto* m = std::get_if<MarkerItem>(&item)) {
    e.add_points({scratch.points.data() + m->first, m->count});
  } else if (const auto* h = std::get_if<HLineItem>(&item)) {
    e.add_y(h->y);
  } else if (const auto* v = std::get_if<VLineItem>(&item)) {
    e.add_x(v->x);
  } else if (const auto* p = std::get_if<PixelRunsItem>(&item)) {
    if (p->extent) {
      e.add_x(p->extent->x.min);
      e.add_x(p->extent->x.max);
      e.add_y(p->extent->y.min);
      e.add_y(p->extent->y.max);
    }
  } else if (const auto* r = std::get_if<RectItem>(&item)) {
    e.add_x(r->a.x);
    e.add_x(r->b.x);
    e.add_y(r->a.y);
    e.add_y(r->b.y);
  } else if (const auto* t = std::get_if<TextItem>(&item)) {
    e.add_x(t->at.x);
    e.add_y(t->at.y);
  }
}

// The automatic range of one axis: the items with a margin, then the region that must
// always show; none when there is neither.
std::optional<Range> fitted(double lo, double hi, const std::optional<Range>& include) {
  std::optional<Range> r;
  if (lo <= hi) {
    const double span = hi - lo;
    const double pad = span > 0.0 ? span * kAutoMargin : std::max(std::abs(lo) * kAutoMargin, 0.5);
    r = sanitized({lo - pad, hi + pad});
    if (!r) r = sanitized({lo, hi});
  }
  if (include) {
    if (const auto inc = sanitized(*include)) r = r ? merged(*r, *inc) : *inc;
  }
  return r ? sanitized(*r) : std::nullopt;
}

}  // namespace

bool Interaction::dragging() const {
  return std::any_of(buttons.begin(), buttons.end(),
                     [](const ButtonEvents& b) { return b.dragged; });
}

// [SECTION] Begin: state, links, input

Plot::Plot(std::string_view id, const PlotSetup& setup)
    : Plot(ImGui::GetID(id.data(), id.data() + id.size()), setup) {}

Plot::Plot(ImGuiID id, const PlotSetup& setup) : id_(id), setup_(setup) {
  begin();
}

Plot::~Plot() {
  if (!ended_) end();
}

void Plot::begin() {
  PlotStore& store = plot_store();
  const auto [slot, made] = store.plots.try_emplace(id_);
  state_ = &slot->second;
  fresh_ = made;
  scratch_ = store.acquire();
  window_ = ImGui::GetCurrentWindow();

  rect_ = finite(setup_.rect) ? setup_.rect : ImRect{0, 0, 0, 0};
  // A larger rectangle shows nothing more, and ImGui snaps text positions through int.
  rect_.ClipWithFull(ImRect(-1e7f, -1e7f, 1e7f, 1e7f));
  rect_.Max = ImMax(rect_.Max, rect_.Min);
  plot_rect_ = plot_area(rect_, setup_, state_->y_axis_width);

  if (!setup_.link_x.empty()) {
    const auto it = store.x_links.find(std::string_view(setup_.link_x));
    if (it != store.x_links.end()) fresh_ = false;
    if (it != store.x_links.end() && it->second.x != state_->bounds.x) {
      // Another plot of the group moved the range: follow it rather than our own items.
      state_->bounds.x = it->second.x;
      state_->auto_x = false;
    }
  }
  if (!setup_.link_cursor.empty()) {
    const auto it = store.cursors.find(std::string_view(setup_.link_cursor));
    if (it != store.cursors.end() && it->second.owner != 0 && it->second.owner != id_ &&
        it->second.frame >= ImGui::GetFrameCount() - 1) {
      linked_cursor_x_ = it->second.x;
    }
  }

  tracking_extents_ = setup_.fit.x || setup_.fit.y || state_->auto_x || state_->auto_y;
  visible_ = !window_->SkipItems && rect_.GetWidth() > 0.0f && rect_.GetHeight() > 0.0f &&
             ImGui::ItemAdd(rect_, id_);
  if (visible_) {
    interact();
    navigate();
    item_data_ = GImGui->LastItemData;
  } else if (state_->active_button >= 0) {
    // Clipped away mid-gesture: let go so the button is not held by an unseen plot.
    if (GImGui->ActiveId == id_) ImGui::ClearActiveID();
    state_->active_button = -1;
    state_->dragging = false;
  }
}

void Plot::interact() {
  ImGuiContext& g = *GImGui;
  const ImGuiIO& io = g.IO;
  PlotState& s = *state_;
  const bool pointer_known = ImGui::IsMousePosValid();
  if (pointer_known) input_.pointer_pos = io.MousePos;

  const bool over = ImGui::ItemHoverable(rect_, id_);
  // An item drawn over the plot (a readout line, a divider) keeps the pointer for itself,
  // as ImGui's overlapping buttons do. The item hovered in the last frame lies over the plot
  // only if the pointer lay over the plot then too: one of a window in front (the command
  // palette's field) must not take the frame in which the pointer comes out of that window.
  const int frame = ImGui::GetFrameCount();
  const bool covered = g.HoveredIdPreviousFrame != 0 && g.HoveredIdPreviousFrame != id_ &&
                       s.active_button < 0 && s.pointer_here_frame == frame - 1;
  s.pointer_here_frame =
      g.HoveredWindow == window_ && ImGui::IsMouseHoveringRect(rect_.Min, rect_.Max) ? frame : -1;
  input_.hovered = over && !covered;

  if (s.active_button >= 0 && g.ActiveId != id_) {  // another widget took the pointer
    s.active_button = -1;
    s.dragging = false;
  }
  if (s.active_button < 0 && input_.hovered) {
    for (int b = 0; b < 3; ++b) {
      if (ImGui::IsMouseClicked(b)) {
        ImGui::SetActiveID(id_, window_);
        ImGui::FocusWindow(window_);
        s.active_button = b;
        s.press_pos = io.MousePos;
        s.dragging = false;
        break;
      }
    }
  }
  if (s.active_button >= 0) {
    ButtonEvents& ev = input_.buttons[s.active_button];
    input_.press_pos = s.press_pos;
    if (io.MouseDown[s.active_button]) {
      if (!s.dragging && pointer_known) {
        const float threshold = io.MouseDragThreshold;
        if (ImLengthSqr(io.MousePos - s.press_pos) >= threshold * threshold) {
          s.dragging = true;
          ev.drag_started = true;
          // The movement below the threshold belongs to the drag as well.
          input_.drag_delta = io.MousePos - s.press_pos;
        }
      } else if (s.dragging && pointer_known) {
        input_.drag_delta = io.MouseDelta;
      }
      ev.dragged = s.dragging;
    } else {
      if (s.dragging) {
        ev.drag_stopped = true;
      } else if (over) {
        ev.clicked = true;
      }
      s.active_button = -1;
      s.dragging = false;
      if (g.ActiveId == id_) ImGui::ClearActiveID();
    }
  }

  if (input_.hovered || s.dragging) {
    input_.scroll = {io.MouseWheelH * kPointsPerWheelNotch, io.MouseWheel * kPointsPerWheelNotch};
  }
  if (setup_.capture_wheel && (input_.hovered || s.dragging)) ImGui::SetItemUsingMouseWheel();
  ImGui::SetItemAllowOverlap();
}

void Plot::navigate() {
  PlotState& s = *state_;
  const Transform t(plot_rect_, s.bounds);
  const ButtonEvents& left = input_.of(Button::Left);
  if (left.dragged && (input_.drag_delta.x != 0.0f || input_.drag_delta.y != 0.0f)) {
    if (setup_.pan.x) {
      const double dx = -input_.drag_delta.x / t.pixels_per_x();
      if (const auto r = sanitized({s.bounds.x.min + dx, s.bounds.x.max + dx}); r && r->usable()) {
        s.bounds.x = *r;
        s.auto_x = false;
      }
    }
    if (setup_.pan.y) {
      const double dy = input_.drag_delta.y / t.pixels_per_y();
      if (const auto r = sanitized({s.bounds.y.min + dy, s.bounds.y.max + dy}); r && r->usable()) {
        s.bounds.y = *r;
        s.auto_y = false;
      }
    }
  }
  if (input_.hovered && input_.pointer_pos && input_.scroll.y != 0.0f) {
    const double factor = std::exp(-kWheelZoomRate * input_.scroll.y);
    const Point c = t.to_plot(*input_.pointer_pos);
    if (setup_.wheel_zoom.x) {
      if (const auto r = zoomed(s.bounds.x, c.x, factor)) {
        s.bounds.x = *r;
        s.auto_x = false;
      }
    }
    if (setup_.wheel_zoom.y) {
      if (const auto r = zoomed(s.bounds.y, c.y, factor)) {
        s.bounds.y = *r;
        s.auto_y = false;
      }
    }
  }
}

const Bounds& Plot::bounds() const {
  return state_->bounds;
}

std::optional<Point> Plot::pointer() const {
  if (!input_.hovered || !input_.pointer_pos) return std::nullopt;
  return transform().to_plot(*input_.pointer_pos);
}

// [SECTION] Requests

void Plot::set_x_bounds(Range x) {
  if (ended_) return;
  if (const auto r = sanitized(x)) {
    state_->bounds.x = *r;
    state_->auto_x = false;
  }
}

void Plot::set_y_bounds(Range y) {
  if (ended_) return;
  if (const auto r = sanitized(y)) {
    state_->bounds.y = *r;
    state_->auto_y = false;
  }
}

void Plot::set_bounds(const Bounds& b) {
  set_x_bounds(b.x);
  set_y_bounds(b.y);
}

void Plot::set_auto_bounds(AxisPair axes) {
  if (ended_) return;
  if (axes.x) state_->auto_x = true;
  if (axes.y) state_->auto_y = true;
}

bool Plot::recording() const {
  // A clipped plot draws nothing; it keeps items only when a fit needs their extents.
  return !ended_ && (visible_ || tracking_extents_);
}

namespace {

// Items address their points and text by 32-bit offsets; what would not fit is dropped.
bool fits_offsets(std::size_t used, std::size_t more) {
  return more <= std::numeric_limits<std::uint32_t>::max() - used;
}

// Room for `more` elements past the current ones, grown by half again when it must grow: a
// series whose count creeps up from frame to frame would otherwise reallocate the buffer for
// every new largest count, since a vector grows to just the size asked for the first item.
template <class T>
void reserve_more(std::vector<T>& buffer, std::size_t more) {
  const std::size_t need = buffer.size() + more;
  if (need > buffer.capacity()) buffer.reserve(std::max(need, buffer.capacity() * 3 / 2));
}

}  // namespace

void Plot::note_item() {
  // Measured while the item's points are still in the cache, when a fit will want them.
  if (tracking_extents_) add_extents(extents_, *scratch_, scratch_->items.back());
}

// [SECTION] Items

void Plot::line(std::string_view, std::span<const Point> points, const LineStyle& style) {
  if (!recording() || points.size() < 2 || !fits_offsets(scratch_->points.size(), points.size()))
    return;
  Scratch& s = *scratch_;
  const auto first = static_cast<std::uint32_t>(s.points.size());
  reserve_more(s.points, points.size());
  s.points.insert(s.points.end(), points.begin(), points.end());
  s.items.emplace_back(LineItem{first, static_cast<std::uint32_t>(points.size()), style});
  note_item();
}

void Plot::line(std::string_view, std::span<const double> xs, std::span<const double> ys,
                const LineStyle& style) {
  const std::size_t n = std::min(xs.size(), ys.size());
  if (!recording() || n < 2 || !fits_offsets(scratch_->points.size(), n)) return;
  const std::uint32_t first = append_pairs(xs, ys, n);
  scratch_->items.emplace_back(LineItem{first, static_cast<std::uint32_t>(n), style});
  note_item();
}

std::uint32_t Plot::append_pairs(std::span<const double> xs, std::span<const double> ys,
                                 std::size_t n) {
  std::vector<Point>& points = scratch_->points;
  const auto first = static_cast<std::uint32_t>(points.size());
  reserve_more(points, n);
  points.resize(points.size() + n);
  Point* out = points.data() + first;
  for (std::size_t i = 0; i < n; ++i) out[i] = {xs[i], ys[i]};
  return first;
}

void Plot::markers(std::string_view, std::span<const Point> points, const MarkerStyle& style) {
  if (!recording() || points.empty() || !fits_offsets(scratch_->points.size(), points.size()))
    return;
  Scratch& s = *scratch_;
  const auto first = static_cast<std::uint32_t>(s.points.size());
  reserve_more(s.points, points.size());
  s.points.insert(s.points.end(), points.begin(), points.end());
  s.items.emplace_back(MarkerItem{first, static_cast<std::uint32_t>(points.size()), style});
  note_item();
}

void Plot::markers(std::string_view, std::span<const double> xs, std::span<const double> ys,
                   const MarkerStyle& style) {
  const std::size_t n = std::min(xs.size(), ys.size());
  if (!recording() || n == 0 || !fits_offsets(scratch_->points.size(), n)) return;
  const std::uint32_t first = append_pairs(xs, ys, n);
  scratch_->items.emplace_back(MarkerItem{first, static_cast<std::uint32_t>(n), style});
  note_item();
}

void Plot::hline(std::string_view, double y, const LineStyle& style) {
  if (!recording()) return;
  scratch_->items.emplace_back(HLineItem{y, style});
  note_item();
}

void Plot::vline(std::string_view, double x, const LineStyle& style) {
  if (!recording()) return;
  scratch_->items.emplace_back(VLineItem{x, style});
  note_item();
}

void Plot::pixel_runs(std::string_view, std::span<const PixelRun> runs, Color color,
                      const std::optional<Bounds>& extent) {
  if (!recording() || !fits_offsets(scratch_->pixel_runs.size(), runs.size())) return;
  Scratch& s = *scratch_;
  const auto first = static_cast<std::uint32_t>(s.pixel_runs.size());
  reserve_more(s.pixel_runs, runs.size());
  s.pixel_runs.insert(s.pixel_runs.end(), runs.begin(), runs.end());
  s.items.emplace_back(
      PixelRunsItem{first, static_cast<std::uint32_t>(runs.size()), color, extent});
  note_item();
}

void Plot::rect_filled(Point a, Point b, Color fill) {
  if (!recording()) return;
  scratch_->items.emplace_back(RectItem{a, b, fill});
  note_item();
}

void Plot::text(Point at, std::string_view text, const PlotText& style) {
  if (!recording() || text.empty() || !fits_offsets(scratch_->chars.size(), text.size())) return;
  Scratch& s = *scratch_;
  const auto first = static_cast<std::uint32_t>(s.chars.size());
  s.chars.append(text);
  s.items.emplace_back(TextItem{at, first, static_cast<std::uint32_t>(text.size()), style});
  note_item();
}

// [SECTION] End: fit, links, paint

PlotResponse Plot::end() {
  PlotResponse r;
  r.id = id_;
  if (ended_) return r;
  ended_ = true;
  PlotStore& store = plot_store();
  PlotState& s = *state_;

  const bool fit_x = setup_.fit.x || s.auto_x;
  const bool fit_y = setup_.fit.y || s.auto_y;
  if (fit_x || fit_y) {
    if (!tracking_extents_) {  // automatic bounds were asked for after the items
      for (const Item& item : scratch_->items) add_extents(extents_, *scratch_, item);
    }
    const Extents& e = extents_;
    if (fit_x) {
      if (const auto x = fitted(e.x_lo, e.x_hi, setup_.include_x)) s.bounds.x = *x;
    }
    if (fit_y) {
      if (const auto y = fitted(e.y_lo, e.y_hi, setup_.include_y)) {
        s.bounds.y = with_top_room(*y, plot_rect_.GetHeight(), setup_.top_room);
      }
    }
  }

  if (!setup_.link_x.empty()) {
    auto it = store.x_links.find(std::string_view(setup_.link_x));
    if (it == store.x_links.end()) {
      store.x_links.emplace(setup_.link_x, LinkGroup{s.bounds.x});
    } else if (it->second.x != s.bounds.x) {
      it->second.x = s.bounds.x;
      // Plots of the group drawn before this one show the new range at the next frame.
      context().request_repaint();
    }
  }

  r.rect = rect_;
  r.plot_rect = plot_rect_;
  r.x_title_rect = x_title_rect(setup_, plot_rect_);
  r.bounds = s.bounds;
  r.transform = Transform(plot_rect_, s.bounds);
  static_cast<Interaction&>(r) = input_;
  if (input_.hovered && input_.pointer_pos) r.pointer = r.transform.to_plot(*input_.pointer_pos);

  if (!setup_.link_cursor.empty()) {
    CursorGroup& c = store.cursors[setup_.link_cursor];
    if (r.pointer) {
      c = {r.pointer->x, id_, ImGui::GetFrameCount()};
    } else if (c.owner == id_) {
      c.owner = 0;
      context().request_repaint();  // the others drop the line they show
    }
  }

  if (visible_) {
    const float width = paint_plot(window_->DrawList, setup_, rect_, r.transform, *scratch_,
                                   setup_.show_linked_cursor ? linked_cursor_x_ : std::nullopt);
    if (std::abs(width - s.y_axis_width) > 0.5f) {
      s.y_axis_width = width;
      context().request_repaint();
    }
    GImGui->LastItemData = item_data_;
  }
  store.release(scratch_);
  scratch_ = nullptr;
  return r;
}

}  // namespace vexo::fw::plot
