// Reading a folder for the browser: which entries are listed, what they show, their order,
// and the reading on its own thread handing rows over in batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "session/merge/folder_scan.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

// The macro must expand to a string literal, since it is joined to the next literal at compile
// time.
const std::filesystem::path kScanManyFolder = VEXO_FIXTURES_DIR "/folder_browser/many";

// The path is not part of an expected line; scan_expect_lines checks its parent folder separately.
struct ScanExpectedLine {
  std::string name;
  FileMeta meta;
};

// The lines the fixture script expects, in display order.
std::vector<ScanExpectedLine> scan_expected_lines() {
  // A file that cannot be opened yields an empty list, which the ASSERT_GT on the number of lines
  // in the batch test would catch.
  std::ifstream in(VEXO_FIXTURES_DIR "/folder_browser/expected.tsv", std::ios::binary);
  std::vector<ScanExpectedLine> out;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    // getline gives no cell after a final tab, so "a\tb\t" splits into two cells, not three.
    // Padding to seven keeps cells[1] to cells[6] valid when the last columns are empty.
    cells.resize(7);
    out.push_back({cells[0], FileMeta{cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]}});
  }
  return out;
}

void scan_expect_lines(const std::vector<BrowseEntry>& got,
                       const std::vector<ScanExpectedLine>& want) {
  // The loop indexes both lists by got's size, so a difference in length must end the helper here.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name) << i;
    EXPECT_EQ(got[i].meta, want[i].meta) << want[i].name;
    EXPECT_EQ(got[i].path.parent_path(), kScanManyFolder) << want[i].name;
  }
}

std::vector<std::string> scan_names(const std::vector<BrowseEntry>& entries) {
  std::vector<std::string> out;
  for (const BrowseEntry& e : entries) out.push_back(e.name);
  return out;
}

// Runs the reading of a folder on the calling thread, merging its batches as the frame does.
std::vector<BrowseEntry> scan_here(const std::filesystem::path& folder, BrowseBatching batching,
                                   std::size_t* batches = nullptr) {
  // Rows and their sort keys are kept side by side and merged together, so a later batch can be
  // placed without computing the keys of the shown rows again.
  std::vector<BrowseEntry> shown;
  std::vector<std::string> keys;
  std::size_t count = 0;
  scan_folder_entries(
      folder, {},
      [&](BrowseBatch b) {
        // These checks must come before the merge, which is handed b by std::move.
        EXPECT_EQ(b.entries.size(), b.keys.size());
        EXPECT_TRUE(std::is_sorted(b.keys.begin(), b.keys.end()));
        ++count;
        merge_browse_batch(shown, keys, std::move(b));
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
      },
      batching);
  if (batches) *batches = count;
  return shown;
}

void scan_touch(const std::filesystem::path& path, std::string_view bytes = "") {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before a scan reads it. Empty bytes still create the file.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FolderBrowserScan, ListsEveryRecordingOfTheFolderInDisplayOrderWhateverTheBatches) {
  const auto want = scan_expected_lines();
  ASSERT_GT(want.size(), 300u);
  // A wait of 1e9 ms leaves the entry count as the only reason to hand a batch over; the last case
  // does the reverse, with a huge count and no wait.
  const BrowseBatching batchings[] = {{1, 1e9}, {7, 1e9}, {100000, 1e9}, {100000, 0.0}};
  for (const BrowseBatching& b : batchings) {
    SCOPED_TRACE(b.max_entries);
    std::size_t batches = 0;
    scan_expect_lines(scan_here(kScanManyFolder, b, &batches), want);
    if (b.max_wait_ms > 0) {
      // Rounds up, as the last batch may be partial: 302 rows in batches of 7 give (302 + 6) / 7 =
      // 44, that is 43 full batches and one row. With no wait the number depends on timing, so it
      // is not checked.
      EXPECT_EQ(batches, (want.size() + b.max_entries - 1) / b.max_entries);
    }
  }
}

TEST(FolderBrowserScan, TheJobHandsRowsOverUntilTheWholeFolderIsListed) {
  BrowseState browse;
  browse.scan = start_folder_scan(kScanManyFolder, {16, 1e9});
  std::size_t polls_with_rows = 0, last = 0;
  // Polling is what clears browse.scan once the job is over. The bound of 20000 turns with 200 µs
  // of sleep gives the thread at least 4 s before the test fails instead of hanging.
  for (int i = 0; i < 20000 && browse.scan; ++i) {
    poll_folder_scan(browse);
    if (browse.entries.size() != last) ++polls_with_rows;
    last = browse.entries.size();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_FALSE(browse.scan) << "the scan did not end";
  // One poll with rows is all that can be demanded, because the thread may finish before the first
  // poll and have every batch taken at once.
  EXPECT_GE(polls_with_rows, 1u);
  scan_expect_lines(browse.entries, scan_expected_lines());
}

// Extensions match in any case and only the last one counts, so "b.CSV" is listed and
// "data.v3d.bak" is not. A sub-folder is listed when it directly holds RunLapHeader.xml;
// Session.xml alone does not make "misc" an entry.
TEST(FolderBrowserScan, WhichEntriesAreListed) {
  TempDir dir("vexo_browse_scan");
  scan_touch(dir / "b.CSV", "t,v\n1,2\n");
  scan_touch(dir / "A.ld");
  scan_touch(dir / "notes.txt");
  scan_touch(dir / "data.v3d.bak");
  scan_touch(dir / "RunLapHeader.xml");  // in the folder itself: not a run folder entry
  scan_touch(dir / "run1" / "RunLapHeader.xml");
  scan_touch(dir / "run1" / "inner.csv");  // sub-folders are not descended into
  scan_touch(dir / "misc" / "Session.xml");
  std::filesystem::create_directories(dir / "old.zip");  // listed by its extension alone
  const auto got = scan_here(dir, {});
  EXPECT_EQ(scan_names(got), (std::vector<std::string>{"A.ld", "b.CSV", "old.zip", "run1"}));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].meta.format_label, "LD");  // too short for a MoTeC header
  EXPECT_EQ(got[1].meta.format_label, "CSV");
  // Being a folder, "old.zip" has no content to read, so its row stays with empty details.
  EXPECT_EQ(got[2].meta, FileMeta{});
  EXPECT_EQ(got[3].meta.format_label, "WinTAX");
  EXPECT_EQ(got[3].path, dir / "run1");

  EXPECT_TRUE(scan_here(dir / "missing", {}).empty());  // cannot be listed: no line, no error
}

// Digits are compared as bytes, not as numbers, so "run10" comes before "run2". The three
// spellings of "lap.csv" share one key and keep their listing order. "é" starts with byte 0xC3 in
// UTF-8, above "z" at 0x7A, which puts "Été.csv" last.
TEST(FolderBrowserScan, OrderIsTheLowerCasedNameBytewiseAndStable) {
  const std::vector<std::string> listing = {"run2.csv", "Run10.csv", "abcd.ld", "abc.ld",
                                            "Lap.csv",  "lap.csv",   "LAP.csv", "Été.csv",
                                            "etc.csv",  "",          "Zeta.pds"};
  std::vector<BrowseEntry> entries;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    entries.push_back({std::to_string(i), listing[i], {}});
  }
  const std::vector<std::string> want = {"",         "abc.ld",   "abcd.ld", "etc.csv",
                                         "Lap.csv",  "lap.csv",  "LAP.csv", "Run10.csv",
                                         "run2.csv", "Zeta.pds", "Été.csv"};  // é after z
  auto sorted = entries;
  sort_browse_entries(sorted);
  EXPECT_EQ(scan_names(sorted), want);

  // Batch by batch, rows of equal key keep the order they were listed in.
  for (const std::size_t size : {1u, 2u, 3u}) {
    // With each of these sizes "LAP.csv", at index 6, falls in a later batch than "Lap.csv" at
    // index 4, so the merge has to put new rows after shown ones of equal key.
    std::vector<BrowseEntry> shown;
    std::vector<std::string> keys;
    for (std::size_t at = 0; at < entries.size(); at += size) {
      std::vector<BrowseEntry> part(
          entries.begin() + static_cast<std::ptrdiff_t>(at),
          entries.begin() + static_cast<std::ptrdiff_t>(std::min(at + size, entries.size())));
      sort_browse_entries(part);
      BrowseBatch batch;
      // Keys are taken from the sorted part, so they line up with its rows, and before the next
      // line moves it away.
      for (const BrowseEntry& e : part) batch.keys.push_back(browse_sort_key(e.name));
      batch.entries = std::move(part);
      merge_browse_batch(shown, keys, std::move(batch));
    }
    EXPECT_EQ(scan_names(shown), want) << size;
  }
  // One letter becomes two code points here, "i" and a combining dot, so a key can differ in
  // length from its name.
  EXPECT_EQ(browse_sort_key("İSTANBUL"), "i\xCC\x87stanbul");  // full lower-casing
}

TEST(FolderBrowserScan, AStoppedScanHandsNothingMoreOver) {
  std::stop_source stop;
  stop.request_stop();
  std::size_t delivered = 0;
  // Batches of one would hand over the very first row, so a count of zero shows that the stop is
  // seen before any delivery.
  const FolderScanDone done = scan_folder_entries(kScanManyFolder, stop.get_token(),
                                                  [&](BrowseBatch) { ++delivered; }, {1, 1e9});
  EXPECT_EQ(delivered, 0u);
  EXPECT_EQ(done.listed, 0u);

  // Dropping a running scan stops it and waits for its thread; nothing arrives after.
  BrowseState browse;
  browse.scan = start_folder_scan(kScanManyFolder, {1, 1e9});
  browse.scan.reset();
  // With the scan gone, polling adds nothing, even if the thread had batches ready before the
  // reset.
  poll_folder_scan(browse);
  EXPECT_TRUE(browse.entries.empty());
}

}  // namespace
}  // namespace vexo
