#include "VexoFramework/plot/polyline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexo::fw::plot {

namespace {

struct Vec {
  double x, y;
};

// Collects the points of one run, folding those that fall in the same pixel column.
class ColumnFolder {
 public:
  explicit ColumnFolder(ScreenRuns& out) : out_(out) {}

  void open() {
    run_begin_ = out_.points.size();
    count_ = 0;
  }

  void add(Vec p) {
    const double col = std::floor(p.x);
    if (count_ > 0 && col == col_) {
      last_ = p;
      if (p.y < lo_.y) {
        lo_ = p;
        lo_seq_ = count_;
      }
      if (p.y > hi_.y) {
        hi_ = p;
        hi_seq_ = count_;
      }
      ++count_;
      return;
    }
    flush();
    col_ = col;
    first_ = last_ = lo_ = hi_ = p;
    lo_seq_ = hi_seq_ = 0;
    count_ = 1;
  }

  void close() {
    flush();
    const std::size_t n = out_.points.size() - run_begin_;
    if (n >= 2) {
      out_.ends.push_back(static_cast<std::uint32_t>(out_.points.size()));
    } else {
      out_.points.resize(run_begin_);
    }
  }

 private:
  void emit(Vec p) { out_.points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)}); }

  void flush() {
    if (count_ == 0) return;
    emit(first_);
    if (count_ > 2) {
      const std::size_t last_seq = count_ - 1;
      const auto inner = [&](std::size_t seq) { return seq != 0 && seq != last_seq; };
      if (lo_seq_ < hi_seq_) {
        if (inner(lo_seq_)) emit(lo_);
        if (inner(hi_seq_)) emit(hi_);
      } else {
        if (inner(hi_seq_)) emit(hi_);
        if (inner(lo_seq_) && lo_seq_ != hi_seq_) emit(lo_);
      }
    }
    if (count_ > 1) emit(last_);
    count_ = 0;
  }

  ScreenRuns& out_;
  std::size_t run_begin_ = 0;
  std::size_t count_ = 0;
  double col_ = 0;
  Vec first_{}, last_{}, lo_{}, hi_{};
  std::size_t lo_seq_ = 0, hi_seq_ = 0;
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
  ColumnFolder folder(out);
  bool open = false;
  bool have_prev = false;
  bool prev_inside = false;
  Vec prev{};
  const auto close = [&] {
    if (open) folder.close();
    open = false;
  };
  const auto start = [&](Vec p) {
    folder.open();
    open = true;
    folder.add(p);
  };
  for (const Point& pt : points) {
    const Vec s{transform.screen_x(pt.x), transform.screen_y(pt.y)};
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) {  // NaN or ±inf in, or an overflow
      close();
      have_prev = false;
      continue;
    }
    const bool in = inside(s, guard);
    if (!have_prev) {
      if (in) start(s);
    } else if (prev_inside && in) {
      folder.add(s);
    } else {
      double t0 = 0, t1 = 0;
      if (clip_segment(prev, s, guard, t0, t1)) {
        const double dx = s.x - prev.x, dy = s.y - prev.y;
        if (!prev_inside) {
          close();
          start({prev.x + t0 * dx, prev.y + t0 * dy});
        }
        if (in) {
          folder.add(s);
        } else {
          folder.add({prev.x + t1 * dx, prev.y + t1 * dy});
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
