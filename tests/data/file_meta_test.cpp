// Which tool made a file, and the run details its header or side files give.
#include "data/file_meta.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace vexo {

void PrintTo(const FileMeta& m, std::ostream* os) {
  *os << fmt::format("{{'{}', driver '{}', run '{}', track '{}', car '{}', date '{}'}}",
                     m.format_label, m.driver_name, m.run_label, m.track_name, m.car_name,
                     m.date_text);
}

namespace {

std::filesystem::path meta_fixture(std::string_view name) {
  return std::filesystem::path(fmt::format("{}/file_meta/{}", VEXO_FIXTURES_DIR, name));
}

FileMeta label(const char* format_label) {
  FileMeta m;
  m.format_label = format_label;
  return m;
}

FileMeta with_date(const char* format_label, const char* date) {
  FileMeta m = label(format_label);
  m.date_text = date;
  return m;
}

struct Case {
  const char* name;
  FileMeta want;
};

void check_all(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(detect_file_meta(meta_fixture(c.name)), c.want) << c.name;
}

TEST(FileMetaTest, MotecHeaders) {
  check_all({
      {"RUN.LD",
       {"MoTeC", std::string(64, 'D'), "Q1", "Spa", "Caf\xC3\xA9 Racing", "01/05/2024 10:00:00"}},
      {"cut_before_run.ld",
       {"MoTeC", "Ann", "", "Monza", "", "01/05/2024"}},  // run field beyond the file
      {"only_time.ld", {"MoTeC", "", "", "", "", "09:30:00"}},
      {"short_header.ld", label("LD")},  // 483 bytes
      {"wrong_magic.ld", label("LD")},
      {"missing.ld", label("LD")},
  });
}

TEST(FileMetaTest, RealMotecFile) {
  const FileMeta m =
      detect_file_meta(VEXO_REALDATA_DIR "/motec/jLynx_Short_test_data_converter-written.ld");
  const FileMeta want{"MoTeC", "",
                      "",      "53, Bannings Way, Hobsonville, Auckland, Auckland, NZ",
                      "",      "09/02/2026 19:19:52"};
  EXPECT_EQ(m, want);
}

TEST(FileMetaTest, WinTaxRunsInFoldersAndArchives) {
  const FileMeta full{"WinTAX", "Jane Doe",           "Run 12 — Qualifying", "Spa-Francorchamps",
                      "GT3 #7", "2024-05-01 10:00:00"};
  check_all({
      {"wintax_run", full},
      {"wintax.zip", full},  // folder part, letter case and a backslash name all match
      {"wintax_run_header_only", {"WinTAX", "", "Run 12", "", "", "2024-05-01 10:00:00"}},
      // OtherCar.xml comes first and ends with car.xml; Session.xml is not UTF-8.
      {"wintax_othercar.zip", {"WinTAX", "", "Run 12", "", "Spare car", "2024-05-01 10:00:00"}},
      {"plain_folder", FileMeta{}},
      {"pi_export.zip", label("Pi Toolbox")},
      {"not_a_zip.zip", label("Pi Toolbox")},
      {"missing.zip", label("ZIP")},
  });
}

// Bytes this process has read through the system so far (Linux's count, which includes
// every buffered read an input stream makes).
std::uint64_t meta_bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

TEST(FileMetaTest, LargeFilesAreReadOnlyWhereTheirDetailsAre) {
  // Each file is 64 MiB (sparse on disk); its details are in its head, or in the small
  // entries and side files of a run.
  const std::string big = VEXO_FIXTURES_DIR "/folder_browser/big/";
  const Case cases[] = {
      {"huge.ld", {"MoTeC", "Ann", "R1", "Spa", "Proto", "01/05/2024 10:00:00"}},
      {"huge.csv", with_date("CSV", "2024-05-01 10:00")},
      {"huge.pds", with_date("Cosworth PDS", "2024-05-01 09:07")},
      {"huge.mat", label("Pi Toolbox")},
      {"huge.v3d", label("V3D")},
      {"huge.ztx", label("WinTAX")},
      {"run.zip", {"WinTAX", "Ann", "Run 3 — Race", "Spa", "Proto", "2024-05-01"}},
      // Session.xml is far larger than a side file can be: not read, so no track nor name.
      {"run_folder", {"WinTAX", "Ann", "Run 3", "", "Proto", "2024-05-01"}},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = meta_bytes_read_so_far();
    EXPECT_EQ(detect_file_meta(big + c.name), c.want) << c.name;
    const std::uint64_t read = meta_bytes_read_so_far() - before;
    if (before != 0) {
      EXPECT_LT(read, 256u << 10) << c.name;
    }
  }
}

TEST(FileMetaTest, RunLabelFromRunAndSessionName) {
  const std::string run = "<Name>Run</Name> <Data>3</Data>";
  const std::string session = "<Name>Race 2</Name>";
  EXPECT_EQ(read_run_xml_fields(run, session, "").run_label, "Run 3 — Race 2");
  EXPECT_EQ(read_run_xml_fields(run, "", "").run_label, "Run 3");
  EXPECT_EQ(read_run_xml_fields("", session, "").run_label, "Race 2");
  EXPECT_EQ(read_run_xml_fields("", "", ""), label("WinTAX"));
}

TEST(FileMetaTest, PdsAndCsvDates) {
  check_all({
      {"race.pds", with_date("Cosworth PDS", "2024-05-01 09:07")},
      {"old.pds", label("Cosworth PDS")},        // year 1999
      {"bad_month.pds", label("Cosworth PDS")},  // month 13
      {"short.pds", label("Cosworth PDS")},      // 35 bytes
      {"missing.pds", label("PDS")},
      {"stamped.csv", with_date("CSV", "2024-05-01 10:00")},
      {"crlf.csv", with_date("CSV", "2024-05-01T10:00")},
      {"short_stamp.csv", with_date("CSV", "2024-05-01")},
      {"numbers.csv", label("CSV")},
      {"header_only.csv", label("CSV")},
      {"long_header.csv", label("CSV")},  // the header line fills the 4,096 bytes read
      {"missing.csv", label("CSV")},
  });
}

TEST(FileMetaTest, LabelsFromTheExtension) {
  check_all({
      {"notes.txt", label("TXT")},
      {"README", label("")},
      {".ld", label("")},
      {"session.V3D", label("V3D")},
      {"export.Mat", label("Pi Toolbox")},
      {"missing.mat", label("Pi Toolbox")},
      {"segment.ztx", label("WinTAX")},
      {"photo.\xC3\xA9t\xC3\xA9", label("\xC3\x89T\xC3\x89")},
      {"trace.bad\xE9", label("")},
  });
}

TEST(FileMetaTest, HeaderTextFields) {
  const std::vector<std::uint8_t> bytes = {' ', 'S', 'p', 'a', ' ', 0, 'x', 0xE9, 0xA0};
  EXPECT_EQ(header_text_field(bytes, 0, 64), "Spa");        // cut at the zero, trimmed
  EXPECT_EQ(header_text_field(bytes, 6, 64), "x\xC3\xA9");  // to the end; NBSP is white space
  EXPECT_EQ(header_text_field(bytes, 1, 2), "Sp");          // the field's length
  EXPECT_EQ(header_text_field(bytes, 9, 4), "");            // starts at the end
  EXPECT_EQ(header_text_field(bytes, 1000, 4), "");
}

TEST(FileMetaTest, FileHeads) {
  const auto head = read_file_head(meta_fixture("RUN.LD"), 1600);
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(head->size(), 1600u);
  const auto whole = read_file_head(meta_fixture("notes.txt"), 4096);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->size(), 4u);
  EXPECT_FALSE(read_file_head(meta_fixture("missing.bin"), 64).has_value());
  EXPECT_FALSE(read_file_head(meta_fixture("wintax_run"), 64).has_value());
}

}  // namespace
}  // namespace vexo
