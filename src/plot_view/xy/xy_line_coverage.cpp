#include "plot_view/xy/xy_line_coverage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/background_job.h"
#include "base/parallel_for.h"
#include "base/platform.h"

namespace vexo {

bool xy_line_uses_coverage(std::size_t pairs, const ImRect& plot_rect) {
  constexpr double kPairsPerColumn = 16.0;
  const double columns = std::max(static_cast<double>(plot_rect.GetWidth()), 1.0);
  return static_cast<double>(pairs) > kPairsPerColumn * columns;
}

namespace {

// The pairs' way to the screen: the band mapping and the screen transform as two affine maps,
// the division taken once per curve (as the thinned points do).
struct XyPairMap {
  double range_lo = 0.0;
  double band_lo = 0.0;
  double band_scale = 1.0;
  double sx0 = 0.0, sx1 = 1.0, sy0 = 0.0, sy1 = 1.0;
};

// The plot-space bounds of the pairs streamed so far.
struct XyPairExtent {
  double x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
};

void xy_stream_pairs(std::span<const double> x_series, std::span<const double> y_series,
                     std::size_t begin, std::size_t end, const XyPairMap& map,
                     fw::plot::ColumnCoverage& coverage, XyPairExtent& extent) {
  coverage.end_line();
  for (std::size_t i = begin; i < end; ++i) {
    const double x = x_series[i];
    const double y = y_series[i];
    if (!std::isfinite(x) || !std::isfinite(y)) {
      coverage.end_line();
      continue;
    }
    const double by = map.band_lo + map.band_scale * (y - map.range_lo);
    extent.x_lo = std::min(extent.x_lo, x);
    extent.x_hi = std::max(extent.x_hi, x);
    extent.y_lo = std::min(extent.y_lo, by);
    extent.y_hi = std::max(extent.y_hi, by);
    coverage.add(map.sx0 + map.sx1 * x, map.sy0 + map.sy1 * by);
  }
  coverage.end_line();
}

}  // namespace

std::optional<fw::plot::Bounds> xy_line_coverage(
    std::span<const double> x_series, std::span<const double> y_series, XyValueRange range,
    XyBand band, const fw::plot::Transform& transform, const ImRect& area, float width,
    fw::plot::ColumnCoverage& coverage, std::vector<XyCoveragePiece>& pieces,
    std::size_t chunk_pairs, std::stop_token stop, std::size_t threads) {
  coverage.reset(area, width);
  const std::size_t m = std::min(x_series.size(), y_series.size());
  const double span = range.hi - range.lo > kXyEpsilon ? range.hi - range.lo : kXyEpsilon;
  XyPairMap map;
  map.range_lo = range.lo;
  map.band_lo = band.lo;
  map.band_scale = (band.hi - band.lo) / span;
  map.sx0 = transform.screen_x(0.0);
  map.sx1 = transform.screen_x(1.0) - map.sx0;
  map.sy0 = transform.screen_y(0.0);
  map.sy1 = transform.screen_y(1.0) - map.sy0;

  const std::size_t chunk = std::max<std::size_t>(chunk_pairs, 2);
  const std::size_t chunks = (m + chunk - 1) / chunk;
  const std::size_t workers = chunks > 1 ? parallel_workers(chunks, threads) : 1;
  // Worker 0 (the calling thread) streams onto `coverage` itself; the others onto theirs.
  if (pieces.size() < workers - 1) pieces.resize(workers - 1);
  std::vector<XyPairExtent> extents(workers);
  std::vector<char> started(workers, 0);
  const auto stream_chunk = [&](std::size_t k, std::size_t worker) {
    if (stop.stop_requested()) return;
    fw::plot::ColumnCoverage& onto = worker == 0 ? coverage : pieces[worker - 1].coverage;
    if (!started[worker]) {
      if (worker != 0) onto.reset(area, width);
      started[worker] = 1;
    }
    // From the last pair of the chunk before, so the segment joining them is drawn.
    const std::size_t begin = k == 0 ? 0 : k * chunk - 1;
    // Bounds kept apart from the other workers' while streaming, for the same reason.
    XyPairExtent e = extents[worker];
    xy_stream_pairs(x_series, y_series, begin, std::min(m, (k + 1) * chunk), map, onto, e);
    extents[worker] = e;
  };
  if (workers > 1 && parallel_for(chunks, stream_chunk, workers)) {
    for (std::size_t w = 1; w < workers; ++w) {
      if (started[w]) coverage.merge(pieces[w - 1].coverage);
    }
  } else {
    // One stream on this thread, also when the pool could not take the chunks.
    coverage.reset(area, width);
    extents.assign(1, XyPairExtent{});
    xy_stream_pairs(x_series, y_series, 0, m, map, coverage, extents[0]);
  }

  XyPairExtent all;
  for (const XyPairExtent& e : extents) {
    all.x_lo = std::min(all.x_lo, e.x_lo);
    all.x_hi = std::max(all.x_hi, e.x_hi);
    all.y_lo = std::min(all.y_lo, e.y_lo);
    all.y_hi = std::max(all.y_hi, e.y_hi);
  }
  if (!(all.x_lo <= all.x_hi)) return std::nullopt;
  return fw::plot::Bounds{{all.x_lo, all.x_hi}, {all.y_lo, all.y_hi}};
}

namespace {

// Whether two keys are of the same pairs, however mapped and viewed.
bool same_pairs(const XyCurvePointsKey& a, const XyCurvePointsKey& b) {
  return a.x_data == b.x_data && a.x_size == b.x_size && a.x_version == b.x_version &&
         a.y_data == b.y_data && a.y_size == b.y_size && a.y_version == b.y_version;
}

// Whether two keys are of the same pairs mapped alike, whatever the view.
bool same_curve(const XyCurvePointsKey& a, const XyCurvePointsKey& b) {
  return same_pairs(a, b) && a.mapping == b.mapping && a.markers == b.markers;
}

// The whole pixels every point moved by from the view `then` to `now`, over the screen
// rectangle `span` of `then`: none when the scale changed or the move is not whole pixels to
// within a thousandth of one, where the pixels streamed for `then` would not be those of `now`.
std::optional<ImVec2> whole_pixel_move(const fw::plot::Transform& then,
                                       const fw::plot::Transform& now, const ImRect& span) {
  constexpr double kTolerance = 1e-3;
  // Both maps are affine: a move alike at both ends of the span is alike all over it.
  const double x0 = then.plot_x(span.Min.x), x1 = then.plot_x(span.Max.x);
  const double y0 = then.plot_y(span.Min.y), y1 = then.plot_y(span.Max.y);
  const double ax = now.screen_x(x0) - then.screen_x(x0);
  const double bx = now.screen_x(x1) - then.screen_x(x1);
  const double ay = now.screen_y(y0) - then.screen_y(y0);
  const double by = now.screen_y(y1) - then.screen_y(y1);
  const double dx = std::round(ax), dy = std::round(ay);
  const bool whole = std::abs(ax - dx) < kTolerance && std::abs(bx - dx) < kTolerance &&
                     std::abs(ay - dy) < kTolerance && std::abs(by - dy) < kTolerance;
  if (!whole) return std::nullopt;
  return ImVec2(static_cast<float>(dx), static_cast<float>(dy));
}

// The plot grown by its size on every side, within what a coverage keeps.
ImRect streamed_rect(const ImRect& plot) {
  constexpr float kLargest = 16000.0f;
  const auto margin = [&](float side) {
    return std::clamp(std::min(side, (kLargest - side) * 0.5f), 0.0f, kLargest);
  };
  const float mx = margin(plot.GetWidth()), my = margin(plot.GetHeight());
  return ImRect(plot.Min.x - mx, plot.Min.y - my, plot.Max.x + mx, plot.Max.y + my);
}

bool holds(const ImRect& outer, const ImRect& inner) {
  return std::floor(inner.Min.x) >= outer.Min.x && std::floor(inner.Min.y) >= outer.Min.y &&
         std::ceil(inner.Max.x) <= outer.Max.x && std::ceil(inner.Max.y) <= outer.Max.y;
}

// The pixels of the view `transform` read from what was kept, when the view is the one
// streamed moved by whole pixels and the kept pixels cover all of it (or, `partial`, some):
// `held` tells which, and `near_edge` whether the view came within half the margin of
// their edge.
struct KeptRead {
  bool held = false;
  bool near_edge = false;
};
std::optional<KeptRead> read_kept(XyCoveredLine& line, const XyCurvePointsKey& key,
                                  const fw::plot::Transform& transform, float width, bool partial) {
  if (!line.streamed_key || line.width != width || !same_curve(*line.streamed_key, key)) {
    return std::nullopt;
  }
  const ImRect& plot = transform.rect();
  const ImRect canvas = line.coverage.bounds();
  const auto move = whole_pixel_move(line.streamed, transform, canvas);
  if (!move) return std::nullopt;
  const ImRect window(plot.Min - *move, plot.Max - *move);
  KeptRead read;
  read.held = holds(canvas, window);
  const float qx = std::max(canvas.GetWidth() - plot.GetWidth(), 0.0f) * 0.25f;
  const float qy = std::max(canvas.GetHeight() - plot.GetHeight(), 0.0f) * 0.25f;
  const ImRect inner(canvas.Min.x + qx, canvas.Min.y + qy, canvas.Max.x - qx, canvas.Max.y - qy);
  read.near_edge = !holds(inner, window);
  if (!read.held && !partial) return std::nullopt;
  line.coverage.runs(line.runs, window, *move);
  line.key = key;
  return read;
}

void stream_now(XyCoveredLine& line, const XyCurvePointsKey& key, std::span<const double> x_series,
                std::span<const double> y_series, XyValueRange range, XyBand band,
                const fw::plot::Transform& transform, float width) {
  const ImRect& plot = transform.rect();
  line.extent = xy_line_coverage(x_series, y_series, range, band, transform, streamed_rect(plot),
                                 width, line.coverage, line.pieces);
  line.coverage.runs(line.runs, plot, ImVec2(0.0f, 0.0f));
  line.streamed = transform;
  line.streamed_key = key;
  line.key = key;
  line.width = width;
  ++line.streams;
}

// The job's answer, once it came: it becomes the kept coverage unless a later view was
// streamed since; its buffers are kept for the next job either way.
void take_streamed(XyCoveredLine& line) {
  if (!line.job.job) return;
  Received<Result<XyStreamedCoverage>> got = line.job.job->try_receive();
  if (!got.value) {
    if (got.closed) line.job.job.reset();
    return;
  }
  line.job.job.reset();
  if (!got.value->ok()) return;
  XyStreamedCoverage& answer = got.value->value();
  if (answer.generation == line.job.generation) {
    std::swap(line.coverage, answer.coverage);
    std::swap(line.pieces, answer.pieces);
    line.extent = answer.extent;
    line.streamed = answer.streamed;
    line.streamed_key = answer.key;
    line.width = answer.width;
    line.key.reset();  // the runs are read again from the new pixels
    ++line.streams;
  }
  line.spare = std::move(answer.coverage);
  line.spare_pieces = std::move(answer.pieces);
}

// Copies the pairs of `key` for the jobs, a share of the budget a frame; a copy of other
// pairs is dropped (a job still streaming it keeps its own hold).
void copy_pairs(XyCoveredLine& line, const XyCurvePointsKey& key, std::span<const double> x_series,
                std::span<const double> y_series, CopyBudget& budget) {
  if (line.pairs && same_pairs(line.pairs->key, key)) return;
  line.pairs.reset();
  std::optional<XyPairCopy>& copy = line.copying.staging;
  if (!copy || !same_pairs(copy->key, key)) {
    copy.emplace();
    copy->key = key;
  }
  const std::size_t m = std::min(x_series.size(), y_series.size());
  if (copy_within_budget(copy->xs, x_series.first(m), budget) &&
      copy_within_budget(copy->ys, y_series.first(m), budget)) {
    line.pairs = std::make_shared<const XyPairCopy>(std::move(*copy));
    copy.reset();
  }
}

// Whether a job streams or the pairs are still being copied for one.
bool busy(const XyCoveredLine& line) {
  return line.job.job.has_value() || line.copying.staging.has_value();
}

void start_stream(XyCoveredLine& line, const XyCurvePointsKey& key, XyValueRange range, XyBand band,
                  const fw::plot::Transform& transform, float width,
                  std::shared_ptr<fw::FrameWaker> waker) {
  XyStreamedCoverage request;
  request.generation = ++line.job.generation;
  request.key = key;
  request.width = width;
  request.streamed = transform;
  request.coverage = std::move(line.spare);
  request.pieces = std::move(line.spare_pieces);
  line.job.job = start_job<XyStreamedCoverage>(
      [request = std::move(request), pairs = line.pairs, range, band,
       waker = std::move(waker)](std::stop_token stop) mutable -> Result<XyStreamedCoverage> {
        XyStreamedCoverage& r = request;
        // A core is left to the frames drawn meanwhile.
        const std::size_t threads = std::max<std::size_t>(platform::core_count(), 2) - 1;
        r.extent = xy_line_coverage(pairs->xs, pairs->ys, range, band, r.streamed,
                                    streamed_rect(r.streamed.rect()), r.width, r.coverage, r.pieces,
                                    kXyCoverageChunkPairs, stop, threads);
        if (waker) waker->wake();
        return std::move(request);
      });
}

}  // namespace

void xy_update_covered_line(XyCoveredLine& line, const XyCurvePointsKey& key,
                            std::span<const double> x_series, std::span<const double> y_series,
                            XyValueRange range, XyBand band, const fw::plot::Transform& transform,
                            float width) {
  if (line.key == key && line.width == width) return;
  if (read_kept(line, key, transform, width, false)) return;
  ++line.job.generation;  // a job under way answers a view no longer wanted
  stream_now(line, key, x_series, y_series, range, band, transform, width);
}

bool xy_follow_covered_line(XyCoveredLine& line, const XyCurvePointsKey& key,
                            std::span<const double> x_series, std::span<const double> y_series,
                            XyValueRange range, XyBand band, const fw::plot::Transform& transform,
                            float width, CopyBudget& budget,
                            std::shared_ptr<fw::FrameWaker> waker) {
  take_streamed(line);
  copy_pairs(line, key, x_series, y_series, budget);
  if (line.key == key && line.width == width) return busy(line);
  const bool copied = line.pairs && same_pairs(line.pairs->key, key);
  if (const auto read = read_kept(line, key, transform, width, copied)) {
    // Past the kept pixels the frame shows those it has until the job's land.
    if (copied && read->near_edge && !line.job.job) {
      start_stream(line, key, range, band, transform, width, std::move(waker));
    }
    return busy(line);
  }
  ++line.job.generation;  // a job under way answers a view no longer wanted
  stream_now(line, key, x_series, y_series, range, band, transform, width);
  return busy(line);
}

}  // namespace vexo
