#pragma once
// The line of a dense X/Y curve drawn from the pixels it covers: a curve of far more pairs
// than the plot has columns is streamed once per view into a per-column coverage, and the
// covered pixels are painted every frame while the view stands, whatever the pairs hold.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "VexoFramework/frame_waker.h"
#include "VexoFramework/plot/column_coverage.h"
#include "VexoFramework/plot/transform.h"
#include "base/samples.h"
#include "base/staged_copy.h"
#include "plot_model/common/job_slot.h"
#include "plot_model/common/staged_slot.h"
#include "plot_model/common/view_caches.h"
#include "plot_view/xy/xy_graph_points.h"

namespace vexo {

// A worker's coverage of a line streamed in chunks, on cache lines of its own: the stroke's
// state changes with every pair, and workers sharing a line would stall each other.
struct alignas(64) XyCoveragePiece {
  fw::plot::ColumnCoverage coverage;
};

// The pairs of one line copied for the worker that streams them off the frame: the session's
// values may be replaced while it runs. `key` names the series copied (its view is unused).
struct XyPairCopy {
  XyCurvePointsKey key;
  Samples xs;
  Samples ys;
};

// A stream made off the frame, for the view `streamed` of the pairs of `key`.
struct XyStreamedCoverage {
  std::uint64_t generation = 0;
  XyCurvePointsKey key;
  float width = 0.0f;
  fw::plot::Transform streamed;
  std::optional<fw::plot::Bounds> extent;
  fw::plot::ColumnCoverage coverage;
  std::vector<XyCoveragePiece> pieces;
};

// One curve's covered pixels and what they were made for: the key of its thinned points and
// the stroke width (the selected curve is drawn wider). The pairs are streamed over the plot
// grown by its size on every side, so that a pan by whole pixels reads the pixels of the
// moved view from what was streamed rather than streaming the pairs again.
struct XyCoveredLine {
  std::optional<XyCurvePointsKey> key;
  float width = 0.0f;
  std::vector<fw::plot::PixelRun> runs;
  std::optional<fw::plot::Bounds> extent;  // of the usable pairs, for the automatic bounds
  fw::plot::ColumnCoverage coverage;
  std::optional<XyCurvePointsKey> streamed_key;  // what the coverage was streamed for
  fw::plot::Transform streamed;
  std::uint64_t streams = 0;            // passes over the pairs, for the tests and the benchmark
  std::vector<XyCoveragePiece> pieces;  // the workers' own, merged into `coverage`
  // A view past the kept pixels is streamed by a job from a copy of the pairs while the
  // frame draws the part it keeps; the job's answer replaces the coverage when it lands.
  std::shared_ptr<const XyPairCopy> pairs;  // complete, for the jobs
  StagedSlot<XyPairCopy> copying;           // copied a share of the frame's budget at a time
  JobSlot<XyStreamedCoverage> job;
  fw::plot::ColumnCoverage spare;  // the coverage replaced last, lent to the next job
  std::vector<XyCoveragePiece> spare_pieces;
};

// Held by the window's X/Y buffers: the covered lines by Y curve index.
struct XyLineCovers {
  std::vector<XyCoveredLine> lines;
};

// Whether a line of `pairs` pairs is drawn from its coverage: when it holds more than 16
// pairs a column of the plot on average, where the strokes' own edges cannot show anyway.
bool xy_line_uses_coverage(std::size_t pairs, const ImRect& plot_rect);

// Pairs a worker streams at a time: enough that handing them out costs nothing next to them.
inline constexpr std::size_t kXyCoverageChunkPairs = std::size_t{1} << 16;

// Streams every usable pair of the two series (as xy_curve_points makes them) through the
// transform into `coverage`, reset for the screen rectangle `area` and the stroke `width`; a
// pair with a non-finite value breaks the line. Once `stop` is requested the chunks not yet
// begun are skipped (the coverage is then incomplete, for an answer nobody waits for); at
// most `threads` threads stream (0: one per core). Returns the
// plot-space bounds of the usable pairs, none without any. The pairs go in chunks of `chunk_pairs`
// to the worker pool, each chunk starting on the last pair of the one before and each worker
// streaming onto its own coverage of `pieces`; merged, they are the pixels of one stream.
std::optional<fw::plot::Bounds> xy_line_coverage(
    std::span<const double> x_series, std::span<const double> y_series, XyValueRange range,
    XyBand band, const fw::plot::Transform& transform, const ImRect& area, float width,
    fw::plot::ColumnCoverage& coverage, std::vector<XyCoveragePiece>& pieces,
    std::size_t chunk_pairs = kXyCoverageChunkPairs, std::stop_token stop = {},
    std::size_t threads = 0);

// Brings `line` up to date for the thinned points' `key` made for `transform` and the stroke
// `width`: a view that only moved by whole pixels, within what was streamed, has its pixels
// read again; any other change streams the pairs anew.
void xy_update_covered_line(XyCoveredLine& line, const XyCurvePointsKey& key,
                            std::span<const double> x_series, std::span<const double> y_series,
                            XyValueRange range, XyBand band, const fw::plot::Transform& transform,
                            float width);

// The frame's way to bring `line` up to date: as xy_update_covered_line, except that a pan
// past (or near the edge of) the pixels kept is streamed by a job from a copy of the pairs
// (copied within `budget` beforehand) while the frame draws the pixels it keeps; `waker`
// brings the next frame once the job is done, whose pixels are then those of a stream made
// for its view. An answer for a view since streamed otherwise, another curve or width, is
// dropped. True while a job runs or the copy goes on, for the caller to come back soon.
bool xy_follow_covered_line(XyCoveredLine& line, const XyCurvePointsKey& key,
                            std::span<const double> x_series, std::span<const double> y_series,
                            XyValueRange range, XyBand band, const fw::plot::Transform& transform,
                            float width, CopyBudget& budget, std::shared_ptr<fw::FrameWaker> waker);

}  // namespace vexo
