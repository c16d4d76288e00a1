#include "VexoFramework/plot/column_coverage.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vexo::fw::plot {

namespace {

// Columns and rows beyond a rectangle ImGui would ever show whole are not kept.
constexpr double kMaxSide = 16384.0;

// The whole number at or below v, for v inside [-kGuard, kMaxSide + kGuard]: a conversion
// rather than std::floor, which is a library call on the baseline instruction set.
constexpr double kGuard = 8.0;
std::int64_t floor_near(double v) {
  return static_cast<std::int64_t>(v + kGuard) - static_cast<std::int64_t>(kGuard);
}
std::int64_t ceil_near(double v) {
  const std::int64_t f = floor_near(v);
  return static_cast<double>(f) < v ? f + 1 : f;
}

}  // namespace

void ColumnCoverage::reset(const ImRect& rect, float width) {
  left_ = std::floor(rect.Min.x);
  top_ = std::floor(rect.Min.y);
  const double w = std::ceil(rect.Max.x) - left_, h = std::ceil(rect.Max.y) - top_;
  const bool usable = w > 0.0 && w <= kMaxSide && h > 0.0 && h <= kMaxSide;
  cols_ = usable ? static_cast<std::int64_t>(w) : 0;
  rows_ = usable ? static_cast<std::int64_t>(h) : 0;
  words_ = (rows_ + 63) / 64;
  bits_.assign(static_cast<std::size_t>(cols_ * words_), 0);
  half_ = std::isfinite(width) ? std::clamp(static_cast<double>(width), 1.0, 64.0) * 0.5 : 0.5;
  open_ = false;
}

void ColumnCoverage::end_line() {
  if (open_) flush(col_, lo_, hi_);
  open_ = false;
}

void ColumnCoverage::add(double sx, double sy) {
  const double x = sx - left_, y = sy - top_;
  // Far columns all fall in one column on either side: none of them is kept.
  const std::int64_t col =
      floor_near(std::clamp(x, -kGuard / 2.0, static_cast<double>(cols_) + kGuard / 2.0));
  if (!open_) {
    open_ = true;
    x_ = x;
    y_ = y;
    col_ = col;
    lo_ = hi_ = y;
    return;
  }
  if (col != col_) {
    const double slope = (y - y_) / (x - x_);
    const auto y_at = [&](double edge) { return y_ + slope * (edge - x_); };
    // Out of the column before, through the whole columns between, into the new one.
    const bool right = col > col_;
    const double exit = y_at(static_cast<double>(right ? col_ + 1 : col_));
    flush(col_, std::min(lo_, exit), std::max(hi_, exit));
    const std::int64_t first = std::max<std::int64_t>(std::min(col, col_) + 1, 0);
    const std::int64_t last = std::min<std::int64_t>(std::max(col, col_) - 1, cols_ - 1);
    for (std::int64_t c = first; c <= last; ++c) {
      const double a = y_at(static_cast<double>(c)), b = y_at(static_cast<double>(c + 1));
      flush(c, std::min(a, b), std::max(a, b));
    }
    const double entry = y_at(static_cast<double>(right ? col : col + 1));
    col_ = col;
    lo_ = hi_ = entry;
  }
  lo_ = std::min(lo_, y);
  hi_ = std::max(hi_, y);
  x_ = x;
  y_ = y;
}

void ColumnCoverage::flush(std::int64_t column, double lo, double hi) {
  // Far points whose differences overflow leave no reach to mark.
  if (column < 0 || column >= cols_ || !(lo <= hi)) return;
  // The rows whose centre lies in the reach, clamped first so the conversions stay defined.
  const double limit = static_cast<double>(rows_);
  const double top = std::clamp(lo - half_ - 0.5, -1.0, limit);
  const double bottom = std::clamp(hi + half_ - 0.5, -1.0, limit);
  const std::int64_t k0 = std::max<std::int64_t>(ceil_near(top), 0);
  const std::int64_t k1 = std::min<std::int64_t>(floor_near(bottom), rows_ - 1);
  if (k0 > k1) return;
  std::uint64_t* words = bits_.data() + column * words_;
  const std::int64_t w0 = k0 / 64, w1 = k1 / 64;
  for (std::int64_t w = w0; w <= w1; ++w) {
    const int from = w == w0 ? static_cast<int>(k0 % 64) : 0;
    const int to = w == w1 ? static_cast<int>(k1 % 64) : 63;
    const std::uint64_t upper = to == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << to) - 1;
    words[w] |= upper & ~((std::uint64_t{1} << from) - 1);
  }
}

bool ColumnCoverage::merge(const ColumnCoverage& other) {
  if (other.left_ != left_ || other.top_ != top_ || other.cols_ != cols_ || other.rows_ != rows_ ||
      other.half_ != half_) {
    return false;
  }
  std::transform(bits_.begin(), bits_.end(), other.bits_.begin(), bits_.begin(),
                 [](std::uint64_t a, std::uint64_t b) { return a | b; });
  return true;
}

void ColumnCoverage::runs(std::vector<PixelRun>& out) const {
  runs(out, bounds(), ImVec2(0.0f, 0.0f));
}

ImRect ColumnCoverage::bounds() const {
  const auto l = static_cast<float>(left_), t = static_cast<float>(top_);
  return ImRect(l, t, l + static_cast<float>(cols_), t + static_cast<float>(rows_));
}

void ColumnCoverage::runs(std::vector<PixelRun>& out, const ImRect& window, ImVec2 offset) const {
  out.clear();
  const auto index = [](double v, double origin, std::int64_t limit) {
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(v - origin), 0, limit);
  };
  const std::int64_t c0 = index(std::floor(window.Min.x), left_, cols_);
  const std::int64_t c1 = index(std::ceil(window.Max.x), left_, cols_);
  const std::int64_t r0 = index(std::floor(window.Min.y), top_, rows_);
  const std::int64_t r1 = index(std::ceil(window.Max.y), top_, rows_);
  if (c0 >= c1 || r0 >= r1) return;
  const double dx = std::round(offset.x), dy = std::round(offset.y);
  const std::int64_t w0 = r0 / 64, w1 = (r1 - 1) / 64;
  // The rows of the window in its first and last word.
  const std::uint64_t first_mask = ~std::uint64_t{0} << (r0 % 64);
  const std::uint64_t last_mask =
      r1 % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (r1 % 64)) - 1;
  for (std::int64_t c = c0; c < c1; ++c) {
    const std::uint64_t* words = bits_.data() + c * words_;
    const float x = static_cast<float>(left_ + static_cast<double>(c) + dx);
    bool open = false;  // the last run reaches the end of the word before
    for (std::int64_t w = w0; w <= w1; ++w) {
      std::uint64_t word = words[w];
      if (w == w0) word &= first_mask;
      if (w == w1) word &= last_mask;
      int bit = 0;
      while (bit < 64) {
        const std::uint64_t rest = word >> bit;
        if (rest == 0) {
          open = false;
          break;
        }
        const int gap = std::countr_zero(rest);
        if (gap > 0) open = false;
        bit += gap;
        const int length = std::countr_one(word >> bit);
        const float top = static_cast<float>(top_ + static_cast<double>(w * 64 + bit) + dy);
        const float bottom = top + static_cast<float>(length);
        if (open) {
          out.back().bottom = bottom;
        } else {
          out.push_back({x, top, bottom});
        }
        bit += length;
        open = bit == 64;
      }
    }
  }
}

}  // namespace vexo::fw::plot
