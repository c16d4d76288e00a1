// Erasing and merging laps by hand: the lap list, the lap marks, the lap choices and the
// numbering move together, and a request for a lap that is not there changes nothing.
#include "session/laps/lap_edits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexo {
namespace {

// OUT, 1, 2, IN: four laps of 10 s from 0, marks 10 20 30 40, top speeds 100 130 120 90.
LoadedSession four_laps() {
  LoadedSession l;
  for (std::uint64_t n = 1; n <= 4; ++n) {
    l.session_laps.push_back(
        Lap{n, 10.0 * static_cast<double>(n - 1), 10.0 * static_cast<double>(n)});
    l.lap_marks.push_back(static_cast<std::uint8_t>(10 * n));
  }
  l.session_laps[0].standing = true;
  l.lap_speeds = {100.0, 130.0, 120.0, 90.0};
  l.sector_times = {{1.0}, {2.0}, {3.0}, {4.0}};
  return l;
}

struct Span {
  double start, end;
};

TEST(LapEdits, EraseAndMergeKeepTheLapsAndWhatCountsThemInStep) {
  enum class Op { Erase, Merge };
  const struct {
    const char* what;
    Op op;
    std::size_t lap;
    std::vector<std::size_t> selected_before;
    std::vector<Span> spans;
    std::vector<std::uint8_t> marks;
    std::vector<std::size_t> selected;
    std::vector<double> speeds;
  } cases[] = {
      // clang-format off
      // "1" and "2" become one "1"; the former IN (3) moves down, the former "2" is gone.
      {"merge lap 1 with lap 2", Op::Merge, 1, {3, 2, 0},
       {{0, 10}, {10, 30}, {30, 40}}, {10, 20, 40}, {2, 0}, {100, 130, 90}},
      {"merge the first lap", Op::Merge, 0, {1, 2},
       {{0, 20}, {20, 30}, {30, 40}}, {10, 30, 40}, {1}, {130, 120, 90}},
      {"erase a middle lap", Op::Erase, 2, {2, 3, 1},
       {{0, 10}, {10, 20}, {30, 40}}, {10, 20, 40}, {2, 1}, {100, 130, 90}},
      {"erase the first lap", Op::Erase, 0, {0},
       {{10, 20}, {20, 30}, {30, 40}}, {20, 30, 40}, {}, {130, 120, 90}},
      {"erase the last lap", Op::Erase, 3, {3, 0},
       {{0, 10}, {10, 20}, {20, 30}}, {10, 20, 30}, {0}, {100, 130, 120}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedSession l = four_laps();
    l.selected_laps = c.selected_before;
    const bool done = c.op == Op::Merge ? merge_lap_with_next(l, c.lap) : erase_lap(l, c.lap);
    ASSERT_TRUE(done);
    ASSERT_EQ(l.session_laps.size(), c.spans.size());
    for (std::size_t k = 0; k < c.spans.size(); ++k) {
      EXPECT_EQ(l.session_laps[k].number, k + 1) << k;
      EXPECT_EQ(l.session_laps[k].start, c.spans[k].start) << k;
      EXPECT_EQ(l.session_laps[k].end, c.spans[k].end) << k;
    }
    EXPECT_EQ(l.lap_marks, c.marks);
    EXPECT_EQ(l.selected_laps, c.selected);
    EXPECT_EQ(l.lap_speeds, c.speeds);
    EXPECT_EQ(l.sector_times.size(), c.spans.size());
    EXPECT_TRUE(l.laps_edited);
  }
}

TEST(LapEdits, MergeGivesTheLabelsOfOneLapLessAndKeepsTheFirstLapsStart) {
  LoadedSession l = four_laps();
  l.session_laps[0].standing = false;
  ASSERT_TRUE(merge_lap_with_next(l, 1));
  std::vector<std::string> labels;
  for (const Lap& lap : l.session_laps) labels.push_back(lap_label(lap, l.session_laps.size()));
  EXPECT_EQ(labels, (std::vector<std::string>{"OUT", "1", "IN"}));
  // The merged lap's sectors were cut for two laps; the others keep theirs.
  EXPECT_EQ(l.sector_times, (std::vector<std::vector<double>>{{1.0}, {}, {4.0}}));

  LoadedSession standing = four_laps();
  ASSERT_TRUE(merge_lap_with_next(standing, 0));
  EXPECT_TRUE(standing.session_laps[0].standing);
  EXPECT_EQ(standing.session_laps[0].start, 0.0);
}

TEST(LapEdits, ErasingTheOnlyLapLeavesNoLap) {
  LoadedSession l;
  l.session_laps = {Lap{1, 0.0, 30.0}};
  l.lap_marks = {255};
  l.selected_laps = {0};
  l.reference_lap_pin = 0;
  ASSERT_TRUE(erase_lap(l, 0));
  EXPECT_TRUE(l.session_laps.empty());
  EXPECT_TRUE(l.lap_marks.empty());
  EXPECT_TRUE(l.selected_laps.empty());
  EXPECT_FALSE(l.reference_lap_pin);
  EXPECT_EQ(l.selected_lap, 0u);
  EXPECT_TRUE(l.laps_edited);
}

TEST(LapEdits, LapIndicesOfTheStripFollowTheEdit) {
  const struct {
    const char* what;
    bool merge;
    std::size_t lap;
    std::size_t current_before;
    std::optional<std::size_t> pin_before;
    std::size_t current;
    std::optional<std::size_t> pin;
  } cases[] = {
      {"erase before both", false, 0, 2, 3, 1, 2},
      {"erase the pinned and current lap", false, 3, 3, 3, 2, std::nullopt},
      {"merge into the current lap", true, 1, 2, 1, 1, 1},
      {"merge after both", true, 2, 1, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedSession l = four_laps();
    l.selected_lap = c.current_before;
    l.reference_lap_pin = c.pin_before;
    ASSERT_TRUE(c.merge ? merge_lap_with_next(l, c.lap) : erase_lap(l, c.lap));
    EXPECT_EQ(l.selected_lap, c.current);
    EXPECT_EQ(l.reference_lap_pin, c.pin);
  }
}

TEST(LapEdits, RequestsForMissingLapsChangeNothing) {
  LoadedSession l = four_laps();
  l.selected_laps = {1, 3};
  const LoadedSession before = four_laps();
  EXPECT_FALSE(merge_lap_with_next(l, 3));  // the last lap has no next
  EXPECT_FALSE(merge_lap_with_next(l, 7));
  EXPECT_FALSE(erase_lap(l, 4));
  EXPECT_EQ(apply_lap_edits(l, {}), std::nullopt);
  EXPECT_EQ(l.session_laps, before.session_laps);
  EXPECT_EQ(l.lap_marks, before.lap_marks);
  EXPECT_EQ(l.selected_laps, (std::vector<std::size_t>{1, 3}));
  EXPECT_FALSE(l.laps_edited);
}

TEST(LapEdits, MarksShorterThanTheLapsAreLeftAlone) {
  // Marks are set by the lap selector; a list that does not reach a lap has no byte to drop.
  LoadedSession l = four_laps();
  l.lap_marks = {255, 7};
  l.lap_speeds.clear();
  ASSERT_TRUE(erase_lap(l, 3));
  EXPECT_EQ(l.lap_marks, (std::vector<std::uint8_t>{255, 7}));
  ASSERT_TRUE(erase_lap(l, 0));
  EXPECT_EQ(l.lap_marks, std::vector<std::uint8_t>{7});
  EXPECT_TRUE(l.lap_speeds.empty());
}

TEST(LapEdits, ComparedLapsFollowTheLapThatLeft) {
  // Entries: session lap 1, compared file 0's lap 1, session lap 2, whole session, session
  // lap 3; the fifth is selected.
  auto entries = [] {
    Comparison c;
    c.compared_entries = {{CompareMain{}, 1},
                          {CompareFile{0}, 1},
                          {CompareMain{}, 2},
                          {CompareMain{}, std::nullopt},
                          {CompareMain{}, 3}};
    c.offset_drag_entry = 4;
    return c;
  };
  LoadedSession l = four_laps();
  Comparison merged = entries();
  const auto removed = apply_lap_edits(l, {.merge = 1});  // lap 2 joins lap 1
  ASSERT_EQ(removed, 2u);
  remove_compared_lap(merged, *removed);
  ASSERT_EQ(merged.compared_entries.size(), 4u);
  EXPECT_EQ(merged.compared_entries[0].lap, 1u);
  EXPECT_EQ(compared_file_index(merged.compared_entries[1].source), 0u);  // another file's laps are its own
  EXPECT_EQ(merged.compared_entries[1].lap, 1u);
  EXPECT_EQ(merged.compared_entries[2].lap, std::nullopt);
  EXPECT_EQ(merged.compared_entries[3].lap, 2u);  // the former lap 3
  EXPECT_EQ(merged.offset_drag_entry, 3u);

  Comparison erased = entries();
  erased.offset_drag_entry = 0;
  remove_compared_lap(erased, 1);
  EXPECT_EQ(erased.compared_entries.size(), 4u);
  EXPECT_EQ(erased.offset_drag_entry, std::nullopt);  // its lap is gone
}

}  // namespace
}  // namespace vexo
