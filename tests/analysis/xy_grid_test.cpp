// Counting value pairs into grid cells: against numpy.histogram2d, the saturating cell of one
// value, and the large inputs that are counted by several workers.

#include "analysis/xy_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/fixture_expected.h"
#include "analysis/series_testing.h"

namespace vexo {
namespace {

constexpr double kGridInf = std::numeric_limits<double>::infinity();
constexpr double kGridNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> grid_fixture(const std::string& name) {
  return testing::read_f64(std::string(VEXO_FIXTURES_DIR "/xy_numpy/") + name + ".f64");
}

struct GridFixtureCase {
  std::string name;
  GridAxis x;
  GridAxis y;
};

std::vector<GridFixtureCase> grid_fixture_cases() {
  std::vector<GridFixtureCase> out;
  for (const auto& [name, p] :
       testing::read_key_values(VEXO_FIXTURES_DIR "/xy_numpy/grid_cases.txt")) {
    if (p.size() != 6) continue;
    out.push_back({name,
                   {p[2], p[3] - p[2], static_cast<unsigned>(p[0])},
                   {p[4], p[5] - p[4], static_cast<unsigned>(p[1])}});
  }
  return out;
}

void expect_grid_counts(const XyGrid& got, const std::vector<double>& want, double times) {
  ASSERT_EQ(got.counts.size(), want.size());
  double total = 0.0;
  double fullest = 0.0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got.counts[i], want[i] * times) << "cell " << i;
    total += want[i] * times;
    fullest = std::max(fullest, want[i] * times);
  }
  EXPECT_EQ(static_cast<double>(got.total), total);
  EXPECT_EQ(got.max_count, fullest);
}

TEST(CountXyGrid, MatchesNumpyHistogram2d) {
  const auto cases = grid_fixture_cases();
  ASSERT_EQ(cases.size(), 2u) << "fixture missing";
  for (const GridFixtureCase& c : cases) {
    SCOPED_TRACE(c.name);
    XyGrid grid;
    count_xy_grid(grid_fixture(c.name + "_x"), grid_fixture(c.name + "_y"), c.x, c.y, grid);
    expect_grid_counts(grid, grid_fixture(c.name + "_counts"), 1.0);
    EXPECT_EQ(grid.x, c.x);
    EXPECT_EQ(grid.y, c.y);
  }
}

// Large inputs are split between workers whose counts are merged: the same pairs repeated
// must give the counts multiplied, none lost or counted twice at the seams.
TEST(CountXyGrid, LargeInputsCountEveryPairOnce) {
  const GridFixtureCase c = grid_fixture_cases().at(0);
  const auto x = grid_fixture(c.name + "_x");
  const auto y = grid_fixture(c.name + "_y");
  constexpr std::size_t kRepeats = 53;  // about 10^6 pairs, tasks not aligned with the copies
  std::vector<double> xs;
  std::vector<double> ys;
  for (std::size_t r = 0; r < kRepeats; ++r) {
    xs.insert(xs.end(), x.begin(), x.end());
    ys.insert(ys.end(), y.begin(), y.end());
  }
  ys.push_back(1.0);  // the longer series' extra sample has no partner
  XyGrid grid;
  count_xy_grid(xs, ys, c.x, c.y, grid);
  expect_grid_counts(grid, grid_fixture(c.name + "_counts"), kRepeats);
}

TEST(CountXyGrid, ReplacesThePreviousCounts) {
  const GridAxis axis{0.0, 4.0, 4};
  XyGrid grid;
  const std::vector<double> many{0.5, 1.5, 2.5, 3.5, 3.5};
  count_xy_grid(many, many, axis, axis, grid);
  EXPECT_EQ(grid.total, 5u);
  EXPECT_EQ(grid.max_count, 2u);

  count_xy_grid({}, {}, axis, axis, grid);
  EXPECT_EQ(grid.counts, std::vector<std::uint32_t>(16, 0));
  EXPECT_EQ(grid.total, 0u);
  EXPECT_EQ(grid.max_count, 1u);  // never 0: the views divide by it
}

TEST(GridCell, TruncatesAndSaturates) {
  const GridAxis wide{0.0, 48.0, 48};
  struct Case {
    double v;
    unsigned want;
  };
  const Case cases[] = {
      {0.0, 0},    {23.9, 23},     {24.0, 24},     {47.999, 47},  {48.0, 47},
      {-0.5, 0},   {-1e300, 0},    {-kGridInf, 0}, {kGridNaN, 0}, {60.0, 47},
      {1e300, 47}, {kGridInf, 47}, {4.3e9, 47},
  };
  for (const Case& c : cases) EXPECT_EQ(grid_cell(c.v, wide), c.want) << c.v;

  // A span at the smallest allowed width: every value off the point goes to an edge.
  const GridAxis point{5.0, std::numeric_limits<double>::epsilon(), 12};
  EXPECT_EQ(grid_cell(5.0, point), 0u);
  EXPECT_EQ(grid_cell(5.0 + 1e-9, point), 11u);
  EXPECT_EQ(grid_cell(4.0, point), 0u);
}

}  // namespace
}  // namespace vexo
