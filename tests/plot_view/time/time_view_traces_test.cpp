// Curves of the time view as painted in headless frames, read back pixel column by pixel
// column from the triangles: a dense trace is the band between each column's lowest and
// highest sample, joined to its neighbours, whatever the density, and missing samples leave
// a gap and nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/plot/plot_store.h"
#include "VexoFramework/plot/transform.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "plot_view/common/plot_host.h"
#include "plot_view/plot_testing.h"
#include "plot_view/time/time_view.h"
#include "testing/plot_window_cursor.h"

namespace vexo {
namespace {

using fw::testing::CoveredSpan;
using fw::testing::HeadlessUi;

// The view's body; the plot starts right of the 62-pixel margin of the value scales and is
// 300 pixel columns wide.
const ImRect kTracesBody{40, 40, 402, 340};
constexpr int kTracesPlotLeft = 40 + 62;
constexpr int kTracesColumns = 300;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A slow swing with noise that spans several pixels between neighbouring samples.
std::vector<double> noisy_swing(std::size_t n) {
  std::vector<double> v(n);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5;
    v[i] = 30.0 * std::sin(static_cast<double>(i) * 12.0 / static_cast<double>(n)) + 16.0 * noise;
  }
  return v;
}

// A sample's place on screen.
struct ScreenSample {
  double x, y;  // y NaN for a missing sample
};

class Trace {
 public:
  Trace(std::size_t n, std::vector<double> values)
      : data_(testing::session_of(n, 0.01, {{"susp_fl", std::move(values)}})) {
    add_dropped_channel(w_, data_, 0);
  }

  void paint() {
    for (int i = 0; i < 3; ++i) {
      ui_.frame([&] {
        ImGui::SetNextWindowPos(kTracesBody.Min);
        ImGui::SetNextWindowSize(kTracesBody.GetSize());
        // No padding and no border: the window clips nothing of the plot.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
        ImGui::Begin("body", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoBackground);
        ImGui::PopStyleVar(2);
        testing::take_moved(cursor_, time_plot(w_, testing::at_cursor({}, cursor_), data_));
        ImGui::End();
      });
    }
  }

  const PlotWindow& window() const { return w_; }
  ImU32 colour() const {
    const CurveColor c = w_.curves.at(0).color;
    return fw::to_im_u32({c.r, c.g, c.b, c.a});
  }

  // The samples on screen, through the plot's bounds of the last frame over its data area
  // (the clip of the curve's triangles).
  std::vector<ScreenSample> on_screen() {
    const auto& plots = fw::plot::plot_store().plots;
    EXPECT_EQ(plots.size(), 1u);
    std::optional<ImRect> area;
    for (const auto& d : ui_.draws()) {
      if (d.clip.x == kTracesPlotLeft && d.clip.z == kTracesBody.Max.x) area = ImRect(d.clip);
    }
    EXPECT_TRUE(area);
    if (plots.empty() || !area) return {};
    const fw::plot::Transform t(*area, plots.begin()->second.bounds);
    const Channel& ch = data_.channels[0];
    std::vector<ScreenSample> out;
    for (std::size_t i = 0; i < ch.values.size(); ++i) {
      const double v = ch.values[i];
      out.push_back({t.screen_x(data_.time[i]), std::isfinite(v) ? t.screen_y(v) : kNaN});
    }
    return out;
  }

  HeadlessUi& ui() { return ui_; }

 private:
  HeadlessUi ui_;
  Dataset data_;
  PlotWindow w_ = new_plot_window(0, "t", {}, YLayoutSharedFixed{-60.0, 60.0});
  double cursor_ = -1.0;  // before the data: no cursor marker over the curve
};

// Float rounding of sample and column positions, kept clear of column edges.
constexpr double kEdge = 0.02;
constexpr float kTol = 0.05f;
// How far a 1.2-pixel line covers beyond the trace at half opacity: half its width plus half
// its fading edge, and a little for the joins.
constexpr double kReach = 1.5;

// The screen rows the ideal trace (straight between neighbouring samples, broken at missing
// ones) passes through over [a, b]; none when it does not pass there.
struct Rows {
  double top = std::numeric_limits<double>::infinity();
  double bottom = -std::numeric_limits<double>::infinity();
  bool any() const { return top <= bottom; }
  void add(double y) {
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
};

Rows trace_rows(const std::vector<ScreenSample>& s, double a, double b) {
  Rows r;
  const auto first = std::lower_bound(s.begin(), s.end(), a,
                                      [](const ScreenSample& p, double x) { return p.x < x; });
  const std::size_t i0 = static_cast<std::size_t>(first - s.begin());
  std::size_t i = i0;
  for (; i < s.size() && s[i].x <= b; ++i) {
    if (!std::isnan(s[i].y)) r.add(s[i].y);
  }
  // Where the segments crossing the ends stand at the ends.
  const auto at = [&](std::size_t k, double x) {
    if (k == 0 || k >= s.size() || std::isnan(s[k - 1].y) || std::isnan(s[k].y)) return;
    const double f = (x - s[k - 1].x) / (s[k].x - s[k - 1].x);
    r.add(s[k - 1].y + (s[k].y - s[k - 1].y) * f);
  };
  at(i0, a);
  at(i, b);
  return r;
}

// The join from the column starting at x − 1 to the one at x may be missing only when samples
// are missing after the first finite sample of the first column and within the second: a gap
// that ends inside a column leaves that column joined to the next one.
bool join_may_break(const std::vector<ScreenSample>& s, double x) {
  auto i = static_cast<std::size_t>(
      std::lower_bound(s.begin(), s.end(), x - 1 - kEdge,
                       [](const ScreenSample& p, double at) { return p.x < at; }) -
      s.begin());
  while (i < s.size() && std::isnan(s[i].y)) ++i;
  for (; i < s.size() && s[i].x <= x + 1; ++i) {
    if (std::isnan(s[i].y)) return true;
  }
  return false;
}

// The covered span holding [top, bottom] whole, within a tolerance; none when no span does.
std::optional<CoveredSpan> holding(const std::vector<CoveredSpan>& spans, Rows r, float tol) {
  for (const CoveredSpan& s : spans) {
    if (s.top <= r.top + tol && s.bottom >= r.bottom - tol) return s;
  }
  return std::nullopt;
}

void expect_columns_drawn(Trace& trace, const char* what) {
  const std::vector<ScreenSample> s = trace.on_screen();
  ASSERT_FALSE(s.empty());
  const auto cover =
      fw::testing::column_coverage(trace.ui(), trace.colour(), kTracesPlotLeft, kTracesColumns);
  std::optional<CoveredSpan> before;  // the previous column's span holding its rows
  int faults = 0;
  for (int c = 0; c < kTracesColumns && faults < 5; ++c) {
    SCOPED_TRACE(::testing::Message() << what << ", column " << c);
    const double x = kTracesPlotLeft + c;
    const Rows want = trace_rows(s, x + kEdge, x + 1 - kEdge);
    const Rows near = trace_rows(s, x - kReach, x + 1 + kReach);
    const std::vector<CoveredSpan>& got = cover[static_cast<std::size_t>(c)];
    // Nothing beyond where the trace passes, widened by the line's reach.
    for (const CoveredSpan& g : got) {
      const bool inside =
          near.any() && g.top >= near.top - kReach && g.bottom <= near.bottom + kReach;
      if (!inside) {
        ADD_FAILURE() << "drawn " << g.top << ".." << g.bottom << " where the trace spans "
                      << near.top << ".." << near.bottom;
        ++faults;
      }
    }
    if (!want.any()) {
      before.reset();
      continue;
    }
    const std::optional<CoveredSpan> span = holding(got, want, kTol);
    if (!span) {
      ::testing::Message spans;
      for (const CoveredSpan& g : got) spans << " " << g.top << ".." << g.bottom;
      ADD_FAILURE() << "rows " << want.top << ".." << want.bottom
                    << " not covered by one span:" << spans;
      ++faults;
    } else if (before && !join_may_break(s, x) &&
               (span->top > before->bottom + kTol || span->bottom < before->top - kTol)) {
      ADD_FAILURE() << "not joined to the previous column: " << span->top << ".." << span->bottom
                    << " after " << before->top << ".." << before->bottom;
      ++faults;
    }
    before = span;
  }
  EXPECT_EQ(faults, 0);
}

TEST(TimeViewTraces, EveryColumnIsCoveredFromItsLowestToItsHighestSampleAndJoined) {
  struct Case {
    std::size_t per_column;
    bool gaps;
  };
  const Case cases[] = {{1, false}, {10, false}, {100, false}, {10'000, false},
                        {1, true},  {10, true},  {100, true},  {10'000, true}};
  for (const Case& c : cases) {
    const std::size_t n = c.per_column * kTracesColumns + 1;
    std::vector<double> v = noisy_swing(n);
    if (c.gaps) {
      // A long dropout over a tenth of the view and short ones inside columns.
      std::fill(v.begin() + static_cast<std::ptrdiff_t>(n * 4 / 10),
                v.begin() + static_cast<std::ptrdiff_t>(n / 2), kNaN);
      for (std::size_t i = n * 7 / 10; i < n; i += n / 7) v[i] = kNaN;
    }
    Trace trace(n, std::move(v));
    trace.paint();
    ASSERT_DOUBLE_EQ(trace.window().view_start, 0.0);
    const std::string what =
        std::to_string(c.per_column) + " per column" + (c.gaps ? " with gaps" : "");
    expect_columns_drawn(trace, what.c_str());
  }
}

}  // namespace
}  // namespace vexo
