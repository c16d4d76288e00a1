#include "VexoFramework/plot/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vexo::fw::plot {

namespace {

struct Vec {
  double x, y;
};

// The affine map of build_runs, in locals the stores into the output cannot alias.
struct Mapping {
  double x0, y0, ox, oy, kx, ky;
  Vec operator()(const Point& p) const { return {ox + (p.x - x0) * kx, oy - (p.y - y0) * ky}; }
  double plot_x(double sx) const { return x0 + (sx - ox) * inv_kx; }
  double plot_y(double sy) const { return y0 + (oy - sy) * inv_ky; }
  double inv_kx, inv_ky;
};

// Drops the points of a run that lie within a fifth of a pixel of the straight line from
// the last kept point towards the next one (Reumann–Witkam strips): the drawn line moves by
// less than half a pixel, and a smooth trace keeps a handful of points per stroke instead of
// one or two per column. In place; returns the new count, the ends kept.
std::size_t straighten(ImVec2* p, std::size_t n) {
  constexpr float kTolerance = 0.2f;
  std::size_t kept = 1;  // p[0] stays
  std::size_t i = 1;
  while (i < n) {
    const ImVec2 a = p[kept - 1];
    const ImVec2 d = p[i] - a;
    const float len2 = d.x * d.x + d.y * d.y;
    // The strip: |cross(d, q - a)| ≤ tol · |d|, squared to avoid the root.
    const float limit = kTolerance * kTolerance * len2;
    std::size_t j = i + 1;
    if (len2 > 0.0f) {
      float reach = len2;  // projection of the farthest point so far, times |d|
      while (j < n) {
        const ImVec2 q = p[j] - a;
        const float cross = d.x * q.y - d.y * q.x;
        const float along = d.x * q.x + d.y * q.y;
        // Only forward along the strip: a line doubling back keeps its turning point.
        if (cross * cross > limit || along < reach) break;
        reach = along;
        ++j;
      }
    }
    // p[j - 1] is the farthest point of the strip; the points between are dropped.
    p[kept++] = p[j - 1];
    i = j;
  }
  return kept;
}

// Collects the points of one run, folding those that fall in the same pixel column.
class ColumnFolder {
 public:
  ColumnFolder(ScreenRuns& out, std::span<const Point> source, const Mapping& map)
      : out_(out), source_(source), map_(map) {}

  void open() {
    run_begin_ = out_.points.size();
    count_ = 0;
  }

  // Points lie inside the guard, a few pixels around the plot; a guard beyond the int
  // range folds its far points into one column rather than overflow.
  static int column(double x) {
    x = std::clamp(x, -2.0e9, 2.0e9);
    const int c = static_cast<int>(x);
    return c - (x < c);
  }

  // One point, from the source at index `src` or made by clipping (src < 0).
  void add(Vec p, std::int64_t src) {
    const int col = column(p.x);
    if (count_ > 0 && col == col_) {
      last_ = p;
      if (p.y < lo_.y) {
        lo_ = p;
        lo_src_ = src;
        lo_seq_ = count_;
      }
      if (p.y > hi_.y) {
        hi_ = p;
        hi_src_ = src;
        hi_seq_ = count_;
      }
      ++count_;
      return;
    }
    flush();
    col_ = col;
    first_ = last_ = lo_ = hi_ = p;
    lo_src_ = hi_src_ = src;
    lo_seq_ = hi_seq_ = 0;
    count_ = 1;
  }

  // Takes in, from `i` on, the source points that stay finite and inside the box, across
  // any number of columns; returns the index of the first one left. Dense data spends
  // nearly all its time here, so the loop keeps the bucket in locals, selects without
  // branches and remembers an extreme by its index, its position found again when the
  // column is flushed.
  std::size_t absorb(std::size_t i, const ImRect& box) {
    if (count_ == 0) return i;
    const std::size_t n = source_.size();
    const Point* pts = source_.data();
    // The guard and the column as plot values, so the loop compares raw samples; the
    // screen's lowest point is the highest value.
    const double gx_lo = map_.plot_x(box.Min.x), gx_hi = map_.plot_x(box.Max.x);
    const double y_lo = map_.plot_y(box.Max.y), y_hi = map_.plot_y(box.Min.y);
    double x_lo = 0, x_hi = 0, top_v = 0, bottom_v = 0;
    std::int64_t lo_src = 0, hi_src = 0;
    std::uint32_t lo_seq = 0, hi_seq = 0, count = 0;
    const auto load = [&] {
      x_lo = std::max(map_.plot_x(col_), gx_lo);
      x_hi = std::min(map_.plot_x(col_ + 1.0), gx_hi);
      top_v = map_.plot_y(lo_.y);
      bottom_v = map_.plot_y(hi_.y);
      lo_src = lo_src_, hi_src = hi_src_;
      lo_seq = lo_seq_, hi_seq = hi_seq_, count = count_;
    };
    const auto store = [&](std::size_t end) {
      if (count == count_) return;  // nothing taken in
      if (lo_src != lo_src_) lo_ = map_(pts[lo_src]);
      if (hi_src != hi_src_) hi_ = map_(pts[hi_src]);
      last_ = map_(pts[end - 1]);
      lo_src_ = lo_src, hi_src_ = hi_src;
      lo_seq_ = lo_seq, hi_seq_ = hi_seq, count_ = count;
    };
    load();
    std::size_t j = i;
    for (; j < n; ++j) {
      const double x = pts[j].x, y = pts[j].y;
      // One test covers NaN, the column and the guard: NaN fails every comparison.
      if (x >= x_lo && x < x_hi && y >= y_lo && y <= y_hi) {
        // Masks rather than ternaries: GCC turns these selects into branches that noisy
        // data mispredicts.
        const std::int64_t up = -static_cast<std::int64_t>(y > top_v);
        const std::int64_t down = -static_cast<std::int64_t>(y < bottom_v);
        top_v = std::max(y, top_v);
        bottom_v = std::min(y, bottom_v);
        const auto jj = static_cast<std::int64_t>(j);
        lo_src += (jj - lo_src) & up;
        hi_src += (jj - hi_src) & down;
        lo_seq += (count - lo_seq) & static_cast<std::uint32_t>(up);
        hi_seq += (count - hi_seq) & static_cast<std::uint32_t>(down);
        ++count;
        continue;
      }
      store(j);
      if (!(x >= gx_lo && x <= gx_hi && y >= y_lo && y <= y_hi)) return j;  // gap or exit
      add(map_(pts[j]), static_cast<std::int64_t>(j));                      // the next column
      load();
    }
    store(j);
    return j;
  }

  Vec last() const { return last_; }

  void close() {
    flush();
    std::size_t n = out_.points.size() - run_begin_;
    if (n > 2) {
      n = straighten(out_.points.data() + run_begin_, n);
      out_.points.resize(run_begin_ + n);
    }
    if (n >= 2) {
      out_.ends.push_back(static_cast<std::uint32_t>(out_.points.size()));
    } else {
      out_.points.resize(run_begin_);
    }
  }

 private:
  void emit(Vec p) { out_.points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)}); }

  // A column of three or more points is drawn as its first, lowest, highest and last point
  // in their order: the vertical stroke the column's points cover, entered and left where
  // the line crosses into the neighbouring columns. Joining the extremes of neighbouring
  // columns instead would cut the corner where a column's extreme lies next to its edge,
  // leaving the part of the neighbour's stroke up to that point undrawn.
  void flush() {
    if (count_ == 0) return;
    if (count_ <= 2) {
      emit(first_);
      if (count_ == 2) emit(last_);
    } else {
      const std::uint32_t last_seq = count_ - 1;
      const Vec lo = lo_, hi = hi_;
      const bool lo_first = lo_seq_ < hi_seq_;
      const Vec a = lo_first ? lo : hi, b = lo_first ? hi : lo;
      const std::uint32_t a_seq = lo_first ? lo_seq_ : hi_seq_;
      const std::uint32_t b_seq = lo_first ? hi_seq_ : lo_seq_;
      if (a_seq != 0) emit(first_);
      emit(a);
      if (b_seq != a_seq) emit(b);
      if (b_seq != last_seq) emit(last_);
    }
    count_ = 0;
  }

  ScreenRuns& out_;
  std::span<const Point> source_;
  Mapping map_;
  std::size_t run_begin_ = 0;
  std::uint32_t count_ = 0;
  int col_ = 0;
  Vec first_{}, last_{}, lo_{}, hi_{};
  std::int64_t lo_src_ = -1, hi_src_ = -1;
  std::uint32_t lo_seq_ = 0, hi_seq_ = 0;
};

// Liang–Barsky: the parameters [t0, t1] of the segment a + t (b - a) inside the box.
bool clip_segment(Vec a, Vec b, const ImRect& box, double& t0, double& t1) {
  t0 = 0.0;
  t1 = 1.0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.Min.x, box.Max.x - a.x, a.y - box.Min.y, box.Max.y - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  return t0 <= t1;
}

bool inside(Vec p, const ImRect& box) {
  return p.x >= box.Min.x && p.x <= box.Max.x && p.y >= box.Min.y && p.y <= box.Max.y;
}

}  // namespace

void build_runs(std::span<const Point> points, const Transform& transform, const ImRect& guard,
                ScreenRuns& out) {
  out.clear();
  const Bounds& b = transform.bounds();
  const Mapping map{b.x.min,
                    b.y.min,
                    transform.screen_x(b.x.min),
                    transform.screen_y(b.y.min),
                    transform.pixels_per_x(),
                    transform.pixels_per_y(),
                    1.0 / transform.pixels_per_x(),
                    1.0 / transform.pixels_per_y()};
  ColumnFolder folder(out, points, map);
  bool open = false;
  bool have_prev = false;
  bool prev_inside = false;
  Vec prev{};
  const auto close = [&] {
    if (open) folder.close();
    open = false;
  };
  const auto start = [&](Vec p, std::int64_t src) {
    folder.open();
    open = true;
    folder.add(p, src);
  };
  const ImRect box = guard;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto src = static_cast<std::int64_t>(i);
    const Vec s = map(points[i]);
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) {  // NaN or ±inf in, or an overflow
      close();
      have_prev = false;
      prev_inside = false;
      continue;
    }
    const bool in = inside(s, box);
    if (prev_inside && in) {  // the common case: a run going on inside the guard
      folder.add(s, src);
      const std::size_t next = folder.absorb(i + 1, box);
      if (next > i + 1) {
        i = next - 1;
        prev = folder.last();
        continue;  // still inside: have_prev and prev_inside hold
      }
    } else if (!have_prev) {
      if (in) start(s, src);
    } else {
      double t0 = 0, t1 = 0;
      if (clip_segment(prev, s, box, t0, t1)) {
        const double dx = s.x - prev.x, dy = s.y - prev.y;
        if (!prev_inside) {
          close();
          start({prev.x + t0 * dx, prev.y + t0 * dy}, -1);
        }
        if (in) {
          folder.add(s, src);
        } else {
          folder.add({prev.x + t1 * dx, prev.y + t1 * dy}, -1);
          close();
        }
      } else {
        close();
      }
    }
    have_prev = true;
    prev_inside = in;
    prev = s;
  }
  close();
}

void dash_runs(const ScreenRuns& in, float dash, float gap, ScreenRuns& out) {
  out.clear();
  if (!(dash > 0.0f) || !std::isfinite(dash)) return;
  if (!(gap > 0.0f) || !std::isfinite(gap)) gap = dash * 0.5f;
  // A dash pattern finer than a pixel would only multiply the vertices.
  dash = std::max(dash, 1.0f);
  gap = std::max(gap, 1.0f);
  std::size_t dash_begin = 0;
  const auto end_dash = [&] {
    if (out.points.size() - dash_begin >= 2) {
      out.ends.push_back(static_cast<std::uint32_t>(out.points.size()));
    } else {
      out.points.resize(dash_begin);
    }
    dash_begin = out.points.size();
  };
  for (std::size_t k = 0; k < in.run_count(); ++k) {
    const std::span<const ImVec2> run = in.run(k);
    bool drawing = true;
    float left = dash;  // length left in the current dash or gap
    dash_begin = out.points.size();
    out.points.push_back(run[0]);
    for (std::size_t i = 1; i < run.size(); ++i) {
      ImVec2 a = run[i - 1];
      const ImVec2 b = run[i];
      float len = std::sqrt(ImLengthSqr(b - a));
      while (len > left) {
        const float t = left / len;
        const ImVec2 cut{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        if (drawing) {
          out.points.push_back(cut);
          end_dash();
        } else {
          out.points.push_back(cut);  // starts the next dash
        }
        drawing = !drawing;
        len -= left;
        a = cut;
        left = drawing ? dash : gap;
      }
      left -= len;
      if (drawing) out.points.push_back(b);
    }
    if (drawing) {
      end_dash();
    } else {
      out.points.resize(dash_begin);
    }
  }
}

}  // namespace vexo::fw::plot
