/*
 * Condenses lap and sector times into summary figures. The best valid lap sets a threshold, the
 * threshold picks the kept laps, and mean, median, spread and drift come from those alone. Sector
 * bests draw on kept and dropped laps alike, and their sum gives the theoretical lap. The spans
 * are matched by position, so one index must mean the same lap in each.
 */
#include "data/session_stats.h"

#include <algorithm>
#include <cmath>

namespace vexo {

namespace {

bool is_valid_time(double t) {
  return std::isfinite(t) && t > 0.0;
}

std::uint64_t lap_number_at(std::span<const std::uint64_t> numbers, std::size_t pos) {
  return pos < numbers.size() ? numbers[pos] : static_cast<std::uint64_t>(pos) + 1;
}

// Takes a copy because sorting the caller's list would destroy the lap order that the drift needs.
// `values` must not be empty. For 90, 92, 95, 99 the result is (92 + 95) / 2 = 93.5.
double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

// Least-squares slope of the times against their order 0, 1, 2 …
std::optional<double> slope_over_order(const std::vector<double>& times) {
  // For 90, 91, 95 the means are 1 and 92, num is 2 + 0 + 3 = 5 and den is 2, giving 2.5 s per
  // lap.
  const double n = static_cast<double>(times.size());
  const double x_mean = (n - 1.0) / 2.0;
  double y_mean = 0.0;
  for (double t : times) y_mean += t;
  y_mean /= n;
  double num = 0.0;
  double den = 0.0;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double dx = static_cast<double>(k) - x_mean;
    num += dx * (times[k] - y_mean);
    den += dx * dx;
  }
  if (!(den > 0.0)) return std::nullopt;
  return num / den;
}

std::vector<SectorBest> best_sectors(std::span<const std::vector<double>> sector_times,
                                     std::span<const std::uint64_t> lap_numbers) {
  std::size_t sectors = 0;
  for (const auto& lap : sector_times) sectors = std::max(sectors, lap.size());
  if (sectors < 2) return {};
  std::vector<SectorBest> out(sectors);
  for (std::size_t lap = 0; lap < sector_times.size(); ++lap) {
    const auto& times = sector_times[lap];
    // A lap short of a split line has its own cut: its second time is not the others'
    // second sector, and adding it in would give a theoretical lap nobody can drive.
    if (times.size() != sectors) continue;
    for (std::size_t s = 0; s < times.size(); ++s) {
      // Drops only this sector; the lap's other sectors still compete.
      if (!is_valid_time(times[s])) continue;
      if (!out[s].best_s || times[s] < *out[s].best_s) {  // strict: the earlier lap keeps a tie
        out[s].best_s = times[s];
        out[s].lap_no = lap_number_at(lap_numbers, lap);
      }
    }
  }
  return out;
}

}  // namespace

SessionStatistics compute_session_stats(std::span<const double> lap_times,
                                        std::span<const std::uint64_t> lap_numbers,
                                        std::span<const std::vector<double>> sector_times,
                                        double keep_threshold_pct) {
  SessionStatistics st;
  st.lap_count = lap_times.size();

  std::optional<std::size_t> best_pos;
  for (std::size_t i = 0; i < lap_times.size(); ++i) {
    // Validity is tested first so that a NaN or zero never becomes the best; on a tie the earlier
    // lap stays.
    if (is_valid_time(lap_times[i]) && (!best_pos || lap_times[i] < lap_times[*best_pos]))
      best_pos = i;
  }
  if (!best_pos) return st;
  const double best = lap_times[*best_pos];
  st.best_lap_s = best;
  st.best_lap_number = lap_number_at(lap_numbers, *best_pos);

  // NaN counts as 100 like any value below it.
  const double pct = keep_threshold_pct >= 100.0 ? keep_threshold_pct : 100.0;
  // With 107 and a best of 90 the limit is 96.3.
  const double threshold = pct * best / 100.0;
  std::vector<double> kept;
  for (double t : lap_times) {
    // Rounding may put the threshold just below the best lap, so the equality test keeps that lap.
    // `kept` is therefore never empty, which the mean and median rely on.
    if (is_valid_time(t) && (t <= threshold || t == best)) kept.push_back(t);
  }
  st.kept_count = kept.size();
  const std::size_t n = kept.size();

  double sum = 0.0;
  for (double t : kept) sum += t;
  const double mean = sum / static_cast<double>(n);
  st.mean_s = mean;
  st.median_s = median_of(kept);
  if (n >= 2) {
    double squares = 0.0;
    for (double t : kept) squares += (t - mean) * (t - mean);
    // Sample deviation, hence n - 1: 90 and 94 give sqrt(8 / 1), about 2.83.
    st.std_dev_s = std::sqrt(squares / static_cast<double>(n - 1));
    if (mean > 0.0) st.cv_pct = *st.std_dev_s / mean * 100.0;
  }
  // Order here counts kept laps only, so a dropped lap leaves no gap in the fit.
  if (n >= 3) st.drift_s_per_lap = slope_over_order(kept);

  st.sector_bests = best_sectors(sector_times, lap_numbers);
  if (!st.sector_bests.empty()) {
    double total = 0.0;
    bool complete = true;
    for (const auto& s : st.sector_bests) {
      if (s.best_s) {
        total += *s.best_s;
      } else {
        // One sector without a time withholds the whole sum, since a partial total would pass for
        // a very fast lap.
        complete = false;
      }
    }
    if (complete && total > 0.0) {
      st.theoretical_best_s = total;
      // Can be negative when the best lap has fewer sectors than the full cut, as its times then
      // never entered the sector bests.
      st.gap_to_theoretical_s = best - total;
    }
  }
  return st;
}

}  // namespace vexo
