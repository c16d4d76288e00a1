#include "data/staged_dataset_copy.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vexo {
namespace {

Samples ramp(std::size_t n, double start) {
  Samples v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = start + static_cast<double>(i);
  return v;
}

// A time base, a channel on it, a channel on its own times, and an empty one.
Dataset session() {
  Dataset ds;
  ds.source = "/logs/run.csv";
  ds.time = ramp(1000, 0.0);
  ds.epoch_utc = 1.7e9;
  ds.notes = {"note"};
  ds.data_version = 3;
  ds.channels.push_back(Channel{.name = "speed", .values = ramp(1000, 5.0), .cal = ChannelCal{}});
  ds.channels.push_back(Channel{
      .name = "gps", .values = ramp(300, 9.0), .time = SharedTime(ramp(300, 0.5)), .formula = "x"});
  ds.channels.push_back(Channel{.name = "empty"});
  return ds;
}

// Stages `from` with `budget_bytes` per call; the calls it took. The first call may start over.
int stage_all(StagedDatasetCopy& staged, const Dataset& from, std::size_t budget_bytes,
              std::optional<Dataset>& out) {
  int calls = 0;
  while (!out && calls < 10000) {
    CopyBudget budget{budget_bytes};
    const std::size_t before = staged_bytes(staged);
    out = stage_dataset_copy(staged, from, budget);
    ++calls;
    if (!out && calls > 1) {
      // A frame copies its budget, no more, and moves on while values remain.
      EXPECT_LE(staged_bytes(staged) - before, budget_bytes);
      EXPECT_GT(staged_bytes(staged), before);
    }
  }
  return calls;
}

TEST(StagedDatasetCopy, GivesTheOneShotCopyWithinTheBudgetOfEachCall) {
  const Dataset from = session();
  for (const std::size_t budget :
       {std::size_t{8}, std::size_t{800}, std::size_t{8000}, std::size_t{1} << 20}) {
    SCOPED_TRACE(budget);
    StagedDatasetCopy staged;
    std::optional<Dataset> copy;
    const int calls = stage_all(staged, from, budget, copy);
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, from);
    EXPECT_EQ(calls, static_cast<int>((2300 * sizeof(double) + budget - 1) / budget));
    EXPECT_NE(copy->channels[0].values.data(), from.channels[0].values.data());
    EXPECT_TRUE(staged.lists.empty());
  }
}

TEST(StagedDatasetCopy, StartsOverWhenTheSessionChangesMeanwhile) {
  Dataset from = session();
  StagedDatasetCopy staged;
  CopyBudget half{1000 * sizeof(double) + 500 * sizeof(double)};
  ASSERT_FALSE(stage_dataset_copy(staged, from, half));

  // A rewrite in place keeps every address and length but bumps the version.
  for (double& v : from.channels[0].values) v = -v;
  ++from.data_version;
  CopyBudget again{800};
  ASSERT_FALSE(stage_dataset_copy(staged, from, again));
  EXPECT_EQ(staged_bytes(staged), 800u);
  std::optional<Dataset> copy;
  stage_all(staged, from, 4096, copy);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, from);

  // A list that grows, and a channel added, likewise.
  ASSERT_FALSE(stage_dataset_copy(staged, from, half));
  from.channels[1].values.push_back(1.0);
  from.channels.push_back(Channel{.name = "added", .values = ramp(10, 1.0)});
  copy.reset();
  stage_all(staged, from, 4096, copy);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, from);
}

TEST(StagedDatasetCopy, ARenameMeanwhileIsInTheCopy) {
  Dataset from = session();
  StagedDatasetCopy staged;
  CopyBudget some{800};
  ASSERT_FALSE(stage_dataset_copy(staged, from, some));
  from.channels[0].name = "renamed";
  std::optional<Dataset> copy;
  stage_all(staged, from, 800, copy);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->channels[0].name, "renamed");
}

}  // namespace
}  // namespace vexo
