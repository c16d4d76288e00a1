/*
 * Turns a track's fixes into one height per sample while asking for each grid cell once.
 * Qualifying fixes are numbered by cell, the distinct cells are asked in batches, and the answers
 * are spread back to the samples by cell number. A second pass replaces these stepped heights with
 * a line in time between the middles of the stays. The network and the waiting come in as two
 * callables, so the calculation itself knows nothing of the service.
 */
#include "map_model/track_elevation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "i18n/i18n.h"

namespace vexo {

namespace {

constexpr std::size_t kElevationBatch = 100;
constexpr std::uint32_t kNoCell = std::numeric_limits<std::uint32_t>::max();

// Latitude fills the high half, longitude the low half. Each goes through uint32 first, or a
// negative longitude would sign-extend over the latitude: lat 1, lon -1 gives 0x00000001FFFFFFFF.
std::uint64_t cell_key(ElevationCell c) {
  return (std::uint64_t{static_cast<std::uint32_t>(c.lat)} << 32) |
         std::uint64_t{static_cast<std::uint32_t>(c.lon)};
}

// The distinct cells in order of first appearance, found by an open-addressing table: a
// track of millions of fixes touches a few thousand cells, mostly the one just seen.
class CellNumbering {
 public:
  // Returns the cell's index in cells(), adding it when new. Numbers are dense and never change,
  // so callers can use them as indices into a parallel list.
  std::uint32_t number(ElevationCell cell) {
    const std::uint64_t key = cell_key(cell);
    // The emptiness test matters because last_key_ starts at 0, which is also the key of cell (0,
    // 0).
    if (!cells_.empty() && key == last_key_) return last_number_;
    // Growing comes before the slot is computed, since the slot depends on the table size. Keeping
    // the table at most half full guarantees a free slot, which ends the probing loops.
    if ((cells_.size() + 1) * 2 > slots_.size()) grow();
    std::size_t i = slot_of(key);
    while (slots_[i] != kNoCell) {
      if (keys_[slots_[i]] == key) return remember(key, slots_[i]);
      i = (i + 1) & (slots_.size() - 1);
    }
    const auto n = static_cast<std::uint32_t>(cells_.size());
    slots_[i] = n;
    keys_.push_back(key);
    cells_.push_back(cell);
    return remember(key, n);
  }
  const std::vector<ElevationCell>& cells() const { return cells_; }

 private:
  std::uint32_t remember(std::uint64_t key, std::uint32_t n) {
    last_key_ = key;
    last_number_ = n;
    return n;
  }
  std::size_t slot_of(std::uint64_t key) const {
    const std::uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
    // The mask works as a modulo only while the slot count is a power of two, which grow() ensures
    // by starting at 64 and doubling.
    return static_cast<std::size_t>(mixed >> 32) & (slots_.size() - 1);
  }
  void grow() {
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), kNoCell);
    // The stored keys are distinct, so reinsertion only looks for a free slot and compares
    // nothing.
    for (std::uint32_t n = 0; n < keys_.size(); ++n) {
      std::size_t i = slot_of(keys_[n]);
      while (slots_[i] != kNoCell) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = n;
    }
  }
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint64_t> keys_;
  std::vector<ElevationCell> cells_;
  std::uint64_t last_key_ = 0;
  std::uint32_t last_number_ = 0;
};

struct Anchor {
  double time = 0.0;
  double height = 0.0;
};

// Each stay in one cell with a height gives one anchor at its middle time.
std::vector<Anchor> stay_anchors(std::span<const double> times,
                                 std::span<const std::uint32_t> cell_of,
                                 std::span<const double> heights) {
  std::vector<Anchor> anchors;
  const std::size_t n = cell_of.size();
  const auto usable = [&](std::size_t k) {
    return cell_of[k] != kNoCell && std::isfinite(heights[k]);
  };
  std::size_t k = 0;
  while (k < n) {
    if (!usable(k)) {
      ++k;
      continue;
    }
    // A stay is an unbroken run of samples in one cell. Cells 5 5 7 5 make three stays, so a cell
    // that is visited again gets another anchor.
    const std::size_t first = k;
    while (k + 1 < n && usable(k + 1) && cell_of[k + 1] == cell_of[first]) ++k;
    const double mid = (times[first] + times[k]) / 2.0;
    // A stay without a usable clock cannot be placed among the others.
    if (std::isfinite(mid)) anchors.push_back({mid, heights[first]});
    ++k;
  }
  return anchors;
}

// Needs at least one anchor, in ascending time. Outside their range the nearest end's height
// holds. Between (10 s, 100 m) and (20 s, 140 m), t = 15 gives 100 + 40 * 5 / 10 = 120.
double height_between_anchors(std::span<const Anchor> anchors, double t) {
  if (t <= anchors.front().time) return anchors.front().height;
  if (t >= anchors.back().time) return anchors.back().height;
  const auto next = std::lower_bound(anchors.begin(), anchors.end(), t,
                                     [](const Anchor& a, double v) { return a.time < v; });
  if (next->time == t) return next->height;  // the earliest of anchors at that very time
  // The early returns leave a.time < t < b.time, so a previous anchor exists and the division is
  // never by zero.
  const Anchor& a = *(next - 1);
  const Anchor& b = *next;
  return a.height + (b.height - a.height) * (t - a.time) / (b.time - a.time);
}

std::string coordinate_text(std::int32_t index, double step) {
  return fmt::format("{:.5f}", static_cast<double>(index) * step);
}

}  // namespace

std::int32_t elevation_cell_index(double coordinate, double step) {
  const double q = std::round(coordinate / step);  // halves away from zero
  // The negated test also catches NaN, which becomes 0. Both limits are handled before the cast
  // because converting an out-of-range double to an integer is undefined.
  if (!(q > static_cast<double>(std::numeric_limits<std::int32_t>::min()))) {
    return q != q ? 0 : std::numeric_limits<std::int32_t>::min();
  }
  if (q >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(q);
}

ElevationCell elevation_cell(double lat, double lon, double step) {
  return {elevation_cell_index(lat, step), elevation_cell_index(lon, step)};
}

Result<std::vector<double>> track_elevation(const TrackElevationInput& input,
                                            const ElevationAsk& ask, const ElevationPause& pause) {
  const double step = elevation_cell_step(input.source);
  // Lists of unequal length are read only as far as the shortest one.
  const std::size_t n =
      std::min({input.times.size(), input.lats.size(), input.lons.size(), input.valid.size()});
  // Per sample: the number of its cell, or none when the fix does not qualify.
  std::vector<std::uint32_t> cell_of(n, kNoCell);
  CellNumbering numbering;
  for (std::size_t k = 0; k < n; ++k) {
    const double lat = input.lats[k];
    const double lon = input.lons[k];
    if (!std::isfinite(lat) || !std::isfinite(lon) || input.valid[k] == 0) continue;
    // A fix at exactly 0, 0 is left out and keeps no height.
    if (lat == 0.0 && lon == 0.0) continue;
    cell_of[k] = numbering.number(elevation_cell(lat, lon, step));
  }
  const std::vector<ElevationCell>& cells = numbering.cells();
  if (cells.empty()) {
    return Err(translate("Aucune position GPS valide pour interroger l'altitude.",
                         "No valid GPS position to query elevation for."));
  }

  std::vector<double> cell_height(cells.size());
  std::vector<std::string> lats;
  std::vector<std::string> lons;
  // 250 cells go out as 100, 100 and 50, with a pause before the second and third batch. A refused
  // pause discards the heights already received.
  for (std::size_t start = 0; start < cells.size(); start += kElevationBatch) {
    if (start > 0 && !pause()) return elevation_stopped_error();
    const std::size_t end = std::min(cells.size(), start + kElevationBatch);
    lats.clear();
    lons.clear();
    for (std::size_t c = start; c < end; ++c) {
      lats.push_back(coordinate_text(cells[c].lat, step));
      lons.push_back(coordinate_text(cells[c].lon, step));
    }
    auto heights = ask(lats, lons);
    if (!heights) return std::move(heights).take_error();
    // The count must match exactly: heights are matched to cells by position alone, and a longer
    // answer would be copied past the end of cell_height.
    if (heights->size() != end - start) {
      return Err(translate("Réponse d'élévation incomplète.", "Incomplete elevation response."));
    }
    std::copy(heights->begin(), heights->end(),
              cell_height.begin() + static_cast<std::ptrdiff_t>(start));
  }

  // Sized by the latitudes rather than n, so samples beyond the shortest list stay NaN.
  std::vector<double> out(input.lats.size(), std::numeric_limits<double>::quiet_NaN());
  for (std::size_t k = 0; k < n; ++k) {
    if (cell_of[k] != kNoCell) out[k] = cell_height[cell_of[k]];
  }
  const std::span<const double> times(input.times.data(), n);
  // The anchors are taken while out still holds the raw cell heights; the loop below then
  // overwrites out and reads only the anchors.
  const std::vector<Anchor> anchors = stay_anchors(times, cell_of, std::span(out.data(), n));
  // With fewer than two anchors there is nothing to interpolate, and the cell heights are returned
  // as they are.
  if (anchors.size() < 2) return out;
  for (std::size_t k = 0; k < n; ++k) {
    // A sample without a height stays NaN, and one without a finite time keeps its cell's height.
    if (!std::isfinite(out[k]) || !std::isfinite(times[k])) continue;
    out[k] = height_between_anchors(anchors, times[k]);
  }
  return out;
}

Result<std::vector<double>> fetch_track_elevation(const ElevationService& service,
                                                  const TrackElevationInput& input,
                                                  std::stop_token stop) {
  const bool topo = elevation_source_is_topo(input.source);
  // The lambdas capture by reference, which holds because track_elevation calls them only before
  // it returns. The same stop token reaches both the requests and the pauses.
  return track_elevation(
      input,
      [&](std::span<const std::string> lats, std::span<const std::string> lons) {
        return get_with_retry_after(
            service, elevation_request_url(service, input.source, lats, lons), topo, stop);
      },
      [&] { return elevation_wait(service, elevation_batch_pause(input.source), stop); });
}

}  // namespace vexo
