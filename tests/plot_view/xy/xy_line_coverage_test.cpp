// A dense X/Y line streamed in chunks on the worker pool: the merged pixels and bounds are
// those of one stream, wherever the chunks end.
#include "plot_view/xy/xy_line_coverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace vexo {
namespace {

namespace plot = fw::plot;

TEST(XyLineCoverage, ChunksStreamedApartCoverThePixelsOfOneStream) {
  // A looping figure with a fast ripple, broken by missing values (alone, in a row, at the
  // ends of chunks), partly off the plot.
  constexpr std::size_t kPairs = 20'000;
  std::vector<double> xs(kPairs), ys(kPairs);
  for (std::size_t i = 0; i < kPairs; ++i) {
    const double t = static_cast<double>(i) * 0.003;
    xs[i] = 1.3 * std::sin(t) + 0.05 * std::sin(37.0 * t);
    ys[i] = std::sin(2.0 * t) + 0.08 * std::cos(53.0 * t);
  }
  for (const std::size_t i : {7u, 63u, 64u, 65u, 128u, 4'000u, 4'001u, 12'287u, 19'999u}) {
    (i % 2 == 0 ? xs : ys)[i] = NAN;
  }
  const plot::Transform transform(ImRect(40.0f, 30.0f, 640.0f, 430.0f), {{-1.0, 1.0}, {0.0, 1.0}});
  const ImRect area(-560.0f, -370.0f, 1240.0f, 830.0f);
  const XyValueRange range{-1.1, 1.1};
  const XyBand band;

  std::vector<XyCoveragePiece> pieces;
  plot::ColumnCoverage whole;
  const auto whole_extent =
      xy_line_coverage(xs, ys, range, band, transform, area, 1.5f, whole, pieces, kPairs);
  std::vector<plot::PixelRun> expected;
  whole.runs(expected);
  ASSERT_GT(expected.size(), 1'000u);
  ASSERT_TRUE(whole_extent);

  for (const std::size_t chunk : {2u, 3u, 64u, 1'000u, 4'096u, 7'000u}) {
    SCOPED_TRACE(::testing::Message() << "chunks of " << chunk);
    plot::ColumnCoverage merged;
    const auto extent =
        xy_line_coverage(xs, ys, range, band, transform, area, 1.5f, merged, pieces, chunk);
    std::vector<plot::PixelRun> runs;
    merged.runs(runs);
    EXPECT_EQ(runs, expected);
    EXPECT_EQ(extent, whole_extent);
  }
}

}  // namespace
}  // namespace vexo
