/*
 * Looks up the two position channels, settles which samples belong together, then averages and
 * converts them in two loops. The pairing is either the identity or two index lists, and the loops
 * read samples only through its accessors, so the arithmetic is the same either way. The mean must
 * be complete before the first sample is converted, because each offset is taken from it.
 */
#include "analysis/track_georeference.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "base/numbers.h"

namespace vexo {

namespace {

// The third constant is derived from the first two, 6378137 × (1 − 0.00669438) ≈ 6335439.33, so a
// change to either means recomputing it.
constexpr double kSemiMajorAxisM = 6378137.0;
constexpr double kEccentricitySquared = 0.0066943799901413165;
constexpr double kSemiMajorTimesOneMinusE2M = 6335439.3272928195;  // a·(1 − e²)
// At a pole the parallel radius vanishes; the floor turns the division by zero into huge,
// finite longitude offsets.
constexpr double kMinCosLat = 1e-9;

// Which sample of pos_x goes with which sample of pos_y.
struct TrackPairing {
  // While this holds, the index lists stay empty and must not be read; x_at and y_at then return k
  // itself.
  bool by_index = true;
  std::size_t count = 0;
  std::vector<std::size_t> x_index, y_index;  // by time only
  SharedTime times;                           // the result's own time base; none: the dataset's
  bool left_out = false;

  std::size_t x_at(std::size_t k) const { return by_index ? k : x_index[k]; }
  std::size_t y_at(std::size_t k) const { return by_index ? k : y_index[k]; }
};

// NaN never equals itself, so without the second test two equal time lists holding a NaN would
// count as different and be paired by time, which drops those samples.
bool same_instant(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// The cheap answers come first: both on the dataset's times, or both on one storage. Only then are
// the lists compared, over the shortest of n and the two lengths.
bool on_same_times(const Dataset& ds, const Channel& x, const Channel& y, std::size_t n) {
  if (!x.time && !y.time) return true;
  if (x.time.shares_storage_with(y.time)) return true;
  const std::span<const double> tx = effective_time(ds, x);
  const std::span<const double> ty = effective_time(ds, y);
  const std::size_t m = std::min({n, tx.size(), ty.size()});
  for (std::size_t i = 0; i < m; ++i) {
    if (!same_instant(tx[i], ty[i])) return false;
  }
  return true;
}

// n is the shorter value count, so the longer channel's tail is what gets left out. The times stay
// empty when pos_x has none of its own.
TrackPairing pair_by_index(const Channel& x, const Channel& y, std::size_t n) {
  TrackPairing p;
  p.count = n;
  p.left_out = n < x.values.size() || n < y.values.size();
  if (x.time) {
    const Samples& t = *x.time;
    // The whole of pos_x's times is shared rather than copied.
    if (n >= t.size()) {
      p.times = x.time;
    } else {
      p.times = Samples(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
  return p;
}

// A walk over both ascending time lists, pairing the samples of equal times. A NaN time is
// no instant and pairs with nothing.
TrackPairing pair_by_time(const Dataset& ds, const Channel& x, const Channel& y) {
  // Repeated times pair one to one in order. Times 1, 1, 2 against 1, 2 give x indices 0, 2 and y
  // indices 0, 1, with one x sample left out.
  TrackPairing p;
  p.by_index = false;
  Samples& common = p.times.emplace();
  const std::span<const double> tx = effective_time(ds, x);
  const std::span<const double> ty = effective_time(ds, y);
  const std::size_t nx = paired_length(ds, x);
  const std::size_t ny = paired_length(ds, y);
  std::size_t i = 0, j = 0;
  while (i < nx && j < ny) {
    // The NaN tests are needed because both comparisons with a NaN are false, which would
    // otherwise land in the pairing branch.
    if (std::isnan(tx[i]) || tx[i] < ty[j]) {
      ++i;
    } else if (std::isnan(ty[j]) || ty[j] < tx[i]) {
      ++j;
    } else {
      p.x_index.push_back(i++);
      p.y_index.push_back(j++);
      common.push_back(tx[p.x_index.back()]);
    }
  }
  p.count = p.x_index.size();
  p.left_out = p.count < x.values.size() || p.count < y.values.size();
  return p;
}

}  // namespace

std::optional<GeoreferencedTrack> georeference_track(const Dataset& ds,
                                                     const GeoTransform& transform) {
  const auto xi = find_channel_exact(ds, "pos_x");
  const auto yi = find_channel_exact(ds, "pos_y");
  if (!xi || !yi) return std::nullopt;
  const Channel& x = ds.channels[*xi];
  const Channel& y = ds.channels[*yi];
  const std::size_t shorter = std::min(x.values.size(), y.values.size());
  if (shorter == 0) return std::nullopt;
  const TrackPairing pairing =
      on_same_times(ds, x, y, shorter) ? pair_by_index(x, y, shorter) : pair_by_time(ds, x, y);
  const std::size_t n = pairing.count;
  // Pairing by time can find nothing in common; leaving here also keeps the means from dividing by
  // zero.
  if (n == 0) return std::nullopt;

  double sum_x = 0.0, sum_y = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    sum_x += x.values[pairing.x_at(k)];
    sum_y += y.values[pairing.y_at(k)];
  }
  const double mean_x = sum_x / static_cast<double>(n);
  const double mean_y = sum_y / static_cast<double>(n);

  const double phi0 = transform.lat0 * kDegToRad;
  const double theta = transform.rot_deg * kDegToRad;
  const double sin_phi0 = std::sin(phi0);
  // Both radii come from w = 1 − e²·sin²φ. At the equator w is 1, so 100 m north is 100 / 6335439
  // rad, about 0.000904°, and 100 m east about 0.000898°.
  const double w = 1.0 - kEccentricitySquared * sin_phi0 * sin_phi0;
  const double meridian_radius = kSemiMajorTimesOneMinusE2M / (w * std::sqrt(w));
  const double parallel_radius =
      std::max(std::cos(phi0), kMinCosLat) * kSemiMajorAxisM / std::sqrt(w);
  const double cos_theta = std::cos(theta);
  const double sin_theta = std::sin(theta);

  Samples lat(n), lng(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double dx = (x.values[pairing.x_at(k)] - mean_x) * transform.scale;
    const double dy = (y.values[pairing.y_at(k)] - mean_y) * transform.scale;
    // A positive angle turns the track counterclockwise seen from above: at 90° an offset along x
    // points north and one along y points west.
    const double north = dy * cos_theta + dx * sin_theta;
    const double east = dx * cos_theta - dy * sin_theta;
    lat[k] = transform.lat0 + (north / meridian_radius) * kRadToDeg;
    lng[k] = transform.lon0 + (east / parallel_radius) * kRadToDeg;
  }

  return GeoreferencedTrack{std::move(lat), std::move(lng), pairing.times,
                            TrackGeoreference{n, pairing.left_out}};
}

}  // namespace vexo
