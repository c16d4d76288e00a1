// Decimation of curves against an independent NumPy walk of the same rule (first, minimum,
// maximum and last sample per column, earliest index on ties, NaN after a column with a
// missing sample), through the pyramid the curves use and through the direct walk.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/decimate.h"
#include "base/saturate.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/time/curve_decimation.h"

namespace vexo {
namespace {

// Adjacent string literals join at compile time, so the build has to define VEXO_FIXTURES_DIR as a
// quoted string.
const std::string kDir = VEXO_FIXTURES_DIR "/decimation_cases/";

// Reads raw doubles in the host's byte order. A file that can't be opened gives an empty vector,
// and a partial value at the end is dropped, so callers must check the size.
std::vector<double> read_f64(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<double> out;
  double v = 0.0;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) out.push_back(v);
  return out;
}

// NaN marks a break in the line and never equals itself, so it needs its own test; other values
// must match exactly, with no tolerance.
bool same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// `want` is flat: x at 2k, y at 2k + 1. A failed ASSERT leaves only this helper, so the calling
// test goes on.
void expect_points(const std::vector<CurvePoint>& got, const std::vector<double>& want,
                   const std::string& what) {
  ASSERT_EQ(got.size() * 2, want.size()) << what;
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_TRUE(same(got[k].x, want[2 * k]) && same(got[k].y, want[2 * k + 1]))
        << what << " point " << k << ": (" << got[k].x << ", " << got[k].y << ") instead of ("
        << want[2 * k] << ", " << want[2 * k + 1] << ")";
  }
}

TEST(DecimationCases, MatchTheIndependentWalk) {
  std::ifstream list(kDir + "cases.txt");
  ASSERT_TRUE(list) << "fixtures missing in " << kDir;
  int cases = 0;
  for (std::string name; std::getline(list, name);) {
    if (name.empty()) continue;
    ++cases;
    const std::vector<double> in = read_f64(kDir + name + ".in.f64");
    const std::vector<double> want = read_f64(kDir + name + ".out.f64");
    // Input layout: t0, t1, width, shift and n, then n times, then n values.
    ASSERT_GE(in.size(), 5u) << name;
    const double t0 = in[0], t1 = in[1], shift = in[3];
    const auto width = saturating_cast<unsigned>(in[2]);
    const auto n = saturating_cast<std::size_t>(in[4]);
    // The division rounds down, so the odd-size check below is needed too: for n = 64, both 133
    // and 134 doubles give 64, but only 133 is 5 + 2n.
    ASSERT_EQ((in.size() - 5) / 2, n) << name;
    ASSERT_EQ(in.size() % 2, 1u) << name;

    Dataset ds;
    ds.time.assign(in.begin() + 5, in.begin() + 5 + static_cast<std::ptrdiff_t>(n));
    Channel ch;
    ch.name = "v";
    ch.values.assign(in.begin() + 5 + static_cast<std::ptrdiff_t>(n), in.end());
    ds.channels.push_back(ch);

    const auto direct = decimate_series_direct(ds.time, ds.channels[0].values,
                                               DecimationRequest{t0, t1, width, shift});
    expect_points(direct.points, want, name + " (walk)");

    PlotCurve curve = new_plot_curve(0, {}, ds);
    curve.shift_x = shift;
    const DecimationRef cache = decimate_curve(curve, ds, t0, t1, width);
    ASSERT_TRUE(cache->valid);
    expect_points(cache->points, want, name + " (curve)");
    if (name == "copy_64") {
      EXPECT_EQ(cache->points.size(), 64u);
    }
  }
  // Without this, an empty case list would pass with nothing compared.
  EXPECT_GE(cases, 10);
}

}  // namespace
}  // namespace vexo
