#pragma once
// The Viterbi search behind track_fundamental, fed one comb per step so that a long sound
// track never needs all its combs at once. The path before the point where every surviving
// path meets is final, so its steps are refined and their combs freed as the search goes;
// only the steps after that point keep their comb. Where the paths stay apart for long
// (silence: every point is its own best predecessor), the oldest combs are dropped past a
// cap and made again at the end for the steps that need them, so memory stays bounded
// whatever the sound.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine_speed_model/engine_frequencies.h"

namespace vexo {

// K: the widest move between consecutive steps, in grid points (at least 1).
std::size_t max_jump_points(double log_step, double max_jump);

// The cost of a move of k = 0 … k_max grid points: it grows with the square of the relative
// change of frequency, about 20 for 5 %.
std::vector<float> jump_penalties(std::size_t k_max, double log_step);

// The frequency of grid point i moved by the parabola through the comb's scores at i − 1, i
// and i + 1 (by half a point at most), within the grid's range. The end points stay as they
// are.
double refine_track_frequency(std::span<const float> comb, const FrequencyGrid& grid,
                              std::size_t i);

// Makes again the comb of a step whose comb was dropped (absent for a step without one).
using CombSource = std::function<std::optional<std::vector<float>>(std::size_t step)>;

inline constexpr std::size_t kMaxKeptCombs = 4096;

class FundamentalTracker {
 public:
  FundamentalTracker(FrequencyGrid grid, double max_jump, std::size_t expected_steps = 0,
                     std::size_t max_kept_combs = kMaxKeptCombs);

  // The next step's comb (absent for a step without spectrum).
  void push(std::optional<std::vector<float>> comb);

  // One frequency per pushed step; `regenerate` is asked only for dropped combs.
  std::vector<double> finish(const CombSource& regenerate);

  std::size_t kept_combs() const { return kept_; }

 private:
  struct Pending {
    std::optional<std::vector<float>> comb;
    bool dropped = false;
  };

  const std::uint16_t* back_pointers(std::size_t step) const;
  void drop_oldest_comb();
  void decide_if_merged();
  void decide(std::size_t last, std::size_t index);
  void discard_decided_rows();

  FrequencyGrid grid_;
  std::size_t reach_ = 1;  // K, within the grid
  std::vector<float> penalties_;
  std::vector<float> previous_;
  std::vector<float> current_;
  std::vector<std::uint16_t> back_;  // rows from step back_base_ on
  std::size_t back_base_ = 0;
  std::size_t steps_ = 0;
  std::size_t decided_ = 0;      // steps before it have their frequency
  std::deque<Pending> pending_;  // steps decided_ … steps_ − 1
  std::size_t kept_ = 0;
  std::size_t max_kept_;
  std::size_t drop_cursor_ = 0;
  std::size_t next_check_ = 0;
  std::vector<double> freq_;
  std::vector<std::pair<std::size_t, std::size_t>> to_regenerate_;  // (step, grid index)
  std::vector<std::uint32_t> seen_;
  std::uint32_t epoch_ = 0;
};

}  // namespace vexo
