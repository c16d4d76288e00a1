#pragma once
// Laps and the lines that cut a track into laps and sectors. Computing them belongs to the
// lap machinery; the records live with the session model because every view draws them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vexo {

// One computed lap on the session time base. As computed, lap n ends where lap n + 1
// starts and numbers run 1, 2, 3 … without gaps.
struct Lap {
  std::uint64_t number = 1;  // position in the lap list, counted from 1
  double start = 0.0;        // s
  double end = 0.0;          // s
  bool standing = false;     // begins at a detected standing start (first lap only)
  bool operator==(const Lap&) const = default;
};

inline double lap_duration(const Lap& lap) {
  return lap.end - lap.start;
}

// The lap's short name: "0" for a standing-start lap, "OUT" for lap 1, "IN" for the last,
// else the lap number minus one.
std::string lap_label(const Lap& lap, std::size_t lap_count);

// The lap as a report names it: "Lap " and the label for a timed lap ("Lap 0", "Lap 1" …),
// the label alone for the out and in laps ("OUT", "IN"). "Lap" is the same in every language.
std::string lap_title(const Lap& lap, std::size_t lap_count);

// A lap that counts: a whole flying lap, the only kind that may be a best, a reference or
// a sector best. The out lap (the first, a standing start included) and the in lap (the
// last) are partial by nature; a lap shorter than the lap settings' minimum is what a cut
// or an edit left over. The minimum reads as the lap cutting reads it: below 0.2 s (or not
// a number) it is 0.2 s. `lap_count` is the length of the session's lap list.
bool lap_counts(const Lap& lap, std::size_t lap_count, double min_lap_s);

// The counting lap of shortest duration (the first of equals); none when no lap counts.
// `lap_count` as above: a view may hold some of the session's laps only (a joined view).
std::optional<std::size_t> fastest_counting_lap(std::span<const Lap> laps, std::size_t lap_count,
                                                double min_lap_s);

// A finish or split line: two points, each [latitude, longitude] in degrees.
struct Seg {
  std::array<double, 2> a{0.0, 0.0};
  std::array<double, 2> b{0.0, 0.0};
  bool operator==(const Seg&) const = default;
};

// Turns local pos_x/pos_y tracks into latitude and longitude.
struct GeoTransform {
  double lat0 = 0.0;
  double lon0 = 0.0;
  double rot_deg = 0.0;
  double scale = 1.0;
  bool operator==(const GeoTransform&) const = default;
};

}  // namespace vexo
