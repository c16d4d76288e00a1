#include "engine_speed_model/fundamental_tracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexo {

namespace {

// About ln 1.05: a 5 % change of frequency costs kPenaltyAt5Pct.
constexpr double kPenaltyDivisor = 0.04879016416943201;
constexpr double kPenaltyAt5Pct = 20.0;
// Steps between two looks for the meeting point of the surviving paths, at the least.
constexpr std::size_t kMinCheckGap = 8;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

std::size_t max_jump_points(double log_step, double max_jump) {
  const double jump = max_jump > 0.0 ? max_jump : 0.0;
  const double k = std::floor(std::log1p(jump) / log_step);
  if (!(k >= 1.0)) return 1;
  if (k >= static_cast<double>(std::numeric_limits<std::size_t>::max())) {
    return std::numeric_limits<std::size_t>::max();
  }
  return static_cast<std::size_t>(k);
}

std::vector<float> jump_penalties(std::size_t k_max, double log_step) {
  std::vector<float> pen(k_max + 1);
  for (std::size_t k = 0; k <= k_max; ++k) {
    const double r = (static_cast<double>(k) * log_step) / kPenaltyDivisor;
    pen[k] = static_cast<float>(kPenaltyAt5Pct * (r * r));
  }
  return pen;
}

double refine_track_frequency(std::span<const float> comb, const FrequencyGrid& grid,
                              std::size_t i) {
  const std::size_t count = grid.hz.size();
  double offset = 0.0;
  if (i >= 1 && i + 2 <= count && i + 1 < comb.size()) {
    const double below = comb[i - 1];
    const double at = comb[i];
    const double above = comb[i + 1];
    const double den = below - 2.0 * at + above;
    if (std::abs(den) > 1e-9) offset = std::clamp(0.5 * (below - above) / den, -0.5, 0.5);
  }
  const double f = grid.hz[i] * std::exp(offset * grid.log_step);
  return std::clamp(f, grid.hz.front(), grid.hz.back());
}

FundamentalTracker::FundamentalTracker(FrequencyGrid grid, double max_jump,
                                       std::size_t expected_steps, std::size_t max_kept_combs)
    : grid_(std::move(grid)), max_kept_(std::max<std::size_t>(max_kept_combs, 1)) {
  const std::size_t count = grid_.hz.size();
  if (count == 0) return;
  // Moves wider than the grid never happen: the table stops there.
  reach_ = std::min(max_jump_points(grid_.log_step, max_jump), count - 1);
  penalties_ = jump_penalties(reach_, grid_.log_step);
  previous_.assign(count, 0.0f);
  current_.assign(count, 0.0f);
  seen_.assign(count, 0);
  freq_.reserve(expected_steps);
  // A guess only: the rows of decided steps are discarded as the search goes.
  back_.reserve(std::min(expected_steps, kMaxKeptCombs) * count);
}

const std::uint16_t* FundamentalTracker::back_pointers(std::size_t step) const {
  return back_.data() + (step - back_base_) * grid_.hz.size();
}

void FundamentalTracker::push(std::optional<std::vector<float>> comb) {
  const std::size_t count = grid_.hz.size();
  freq_.push_back(kNaN);
  ++steps_;
  if (count == 0) return;
  if (comb) comb->resize(count, 0.0f);
  const std::size_t row = back_.size();
  back_.resize(row + count);
  std::uint16_t* back = back_.data() + row;
  float row_max = -std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t lo = i >= reach_ ? i - reach_ : 0;
    const std::size_t hi = std::min(count - 1, i + reach_);
    float best = -std::numeric_limits<float>::infinity();
    std::size_t best_j = i;
    // Ascending, strictly greater: among equal predecessors the lowest wins.
    for (std::size_t j = lo; j <= hi; ++j) {
      const float value = previous_[j] - penalties_[j > i ? j - i : i - j];
      if (value > best) {
        best = value;
        best_j = j;
      }
    }
    current_[i] = best + (comb ? (*comb)[i] : 0.0f);
    back[i] = static_cast<std::uint16_t>(best_j);
    row_max = std::max(row_max, current_[i]);
  }
  // The scores only ever grow: left alone, after some thousand steps single precision could
  // no longer tell a one-point move's cost from nothing. Subtracting a common constant
  // changes no comparison.
  if (std::isfinite(row_max)) {
    for (float& v : current_) v -= row_max;
  }
  std::swap(previous_, current_);
  if (comb) ++kept_;
  pending_.push_back(Pending{std::move(comb), false});
  if (kept_ > max_kept_) drop_oldest_comb();
  if (steps_ >= next_check_) {
    decide_if_merged();
    next_check_ = steps_ + std::max(kMinCheckGap, steps_ - decided_);
  }
}

void FundamentalTracker::drop_oldest_comb() {
  drop_cursor_ = std::max(drop_cursor_, decided_);
  while (!pending_[drop_cursor_ - decided_].comb) ++drop_cursor_;
  Pending& p = pending_[drop_cursor_ - decided_];
  p.comb.reset();
  p.dropped = true;
  --kept_;
}

void FundamentalTracker::decide_if_merged() {
  const std::size_t count = grid_.hz.size();
  std::vector<std::uint16_t> alive(count);
  for (std::size_t i = 0; i < count; ++i) alive[i] = static_cast<std::uint16_t>(i);
  std::vector<std::uint16_t> before;
  // Back from the newest step: the set of points the survivors pass through only shrinks.
  for (std::size_t t = steps_ - 1; t > decided_; --t) {
    if (++epoch_ == 0) {
      std::fill(seen_.begin(), seen_.end(), 0);
      epoch_ = 1;
    }
    const std::uint16_t* back = back_pointers(t);
    before.clear();
    for (const std::uint16_t i : alive) {
      const std::uint16_t j = back[i];
      if (seen_[j] != epoch_) {
        seen_[j] = epoch_;
        before.push_back(j);
      }
    }
    if (before.size() == 1) {
      decide(t - 1, before[0]);
      return;
    }
    std::swap(alive, before);
  }
}

void FundamentalTracker::decide(std::size_t last, std::size_t index) {
  for (std::size_t t = last + 1; t-- > decided_;) {
    Pending& p = pending_[t - decided_];
    if (p.comb) {
      freq_[t] = refine_track_frequency(*p.comb, grid_, index);
      --kept_;
    } else if (p.dropped) {
      to_regenerate_.emplace_back(t, index);
    }
    if (t > decided_) index = back_pointers(t)[index];
  }
  pending_.erase(pending_.begin(),
                 pending_.begin() + static_cast<std::ptrdiff_t>(last + 1 - decided_));
  decided_ = last + 1;
  discard_decided_rows();
}

void FundamentalTracker::discard_decided_rows() {
  // Only rows after the decided steps are walked again. Moved down once the decided ones
  // outnumber the others, so the copying stays linear in the track.
  const std::size_t decided_rows = decided_ - back_base_;
  const std::size_t live_rows = steps_ - decided_;
  if (decided_rows < kMinCheckGap || decided_rows < live_rows) return;
  const std::size_t count = grid_.hz.size();
  back_.erase(back_.begin(), back_.begin() + static_cast<std::ptrdiff_t>(decided_rows * count));
  back_base_ = decided_;
}

std::vector<double> FundamentalTracker::finish(const CombSource& regenerate) {
  if (steps_ == 0 || grid_.hz.empty()) return std::vector<double>(steps_, kNaN);
  // Among equal final scores the highest point ends the path.
  std::size_t end = 0;
  for (std::size_t i = 1; i < previous_.size(); ++i) {
    if (previous_[i] >= previous_[end]) end = i;
  }
  if (decided_ < steps_) decide(steps_ - 1, end);
  for (const auto& [step, index] : to_regenerate_) {
    const auto comb = regenerate ? regenerate(step) : std::nullopt;
    if (comb) freq_[step] = refine_track_frequency(*comb, grid_, index);
  }
  to_regenerate_.clear();
  return std::move(freq_);
}

}  // namespace vexo
