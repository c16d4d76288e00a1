/*
 * Checks that load_data_file picks a reader from the path's extension and hands back that reader's
 * data or error text. The tests copy fixtures under new names into a temporary directory, or write
 * files there, then load them by path. Messages are compared word for word, so the tests that
 * check them set the language first. The last test repeats its loads with a stop token that has
 * already been triggered.
 */
#include "data/logger_open.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stop_token>

#include "base/read_cancelled.h"
#include "data/csv_import.h"
#include "data/file_bytes.h"
#include "data/mat_reader.h"
#include "data/motec_ld.h"
#include "data/v3d_writer.h"
#include "logger_fixtures.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

using testing::logger_fixture;
using testing::mat_fixture;

namespace fs = std::filesystem;

// gtest builds a new fixture object for each TEST_F, so every test starts with its own dir_.
class LoggerOpen : public ::testing::Test {
 protected:
  // The bytes stay the same and only the name changes, so a different result can only come from
  // the name. Overwriting matters where the file system ignores case: RUN.LD and run.Ld are then
  // one file, and a plain copy_file would throw on the second.
  fs::path copy_as(const std::string& from, const std::string& name) {
    fs::copy_file(from, dir_ / name, fs::copy_options::overwrite_existing);
    return dir_ / name;
  }
  TempDir dir_{"vexo_logger_open"};
};

TEST(LoggerExtension, Rules) {
  EXPECT_EQ(logger_extension("RUN.LD"), "ld");
  EXPECT_EQ(logger_extension("dir.x/run.Ld"), "ld");
  // Only the part after the last dot counts.
  EXPECT_EQ(logger_extension("run.ld.bak"), "bak");
  EXPECT_EQ(logger_extension("tRaCk.V3D"), "v3d");
  EXPECT_FALSE(logger_extension("data"));
  // A leading dot starts a hidden file's name, not an extension, so this case gives none, just
  // like a name without a dot.
  EXPECT_FALSE(logger_extension(".ld"));
  // The byte 0xFF never occurs in valid UTF-8; such an extension is reported as none.
  EXPECT_FALSE(logger_extension("bad.\xff"));
}

TEST_F(LoggerOpen, PicksTheReaderByExtension) {
  ScopedLang en(Lang::En);
  for (const char* name : {"RUN.LD", "run.Ld"}) {
    auto ds = load_data_file(copy_as(logger_fixture("basic.ld"), name));
    ASSERT_TRUE(ds.ok()) << name << ": " << ds.error();
    // A channel name is checked besides ok() to show that the contents were decoded by the right
    // reader.
    EXPECT_EQ(ds->channels[1].name, "Speed (2)");
  }
  // Not .ld: these go to the CSV import, whose own answer comes back unchanged.
  for (const char* name : {"run.ld.bak", "data", ".ld"}) {
    const auto path = copy_as(logger_fixture("basic.ld"), name);
    auto ds = load_data_file(path);
    // The expected answer comes from calling import_csv on the same path, so the test holds
    // whether the import accepts these bytes or refuses them.
    auto csv = import_csv(path);
    ASSERT_EQ(ds.ok(), csv.ok()) << name;
    if (!ds.ok()) {
      EXPECT_EQ(ds.error(), csv.error()) << name;
    }
  }
  auto pds = load_data_file(copy_as(logger_fixture("basic.pds"), "x.PDS"));
  ASSERT_TRUE(pds.ok()) << pds.error();
  EXPECT_EQ(pds->channels[0].name, "Speed (km/h)");
  EXPECT_TRUE(load_data_file(mat_fixture("speed_columns.mat")).ok());
  EXPECT_TRUE(load_data_file(logger_fixture("run.ztx")).ok());
}

TEST_F(LoggerOpen, ZipArchives) {
  ScopedLang en(Lang::En);
  // This archive and the next share the .zip extension, so what they contain has to decide how
  // they are read.
  auto run = load_data_file(logger_fixture("run_python.zip"));
  ASSERT_TRUE(run.ok()) << run.error();
  EXPECT_EQ(run->notes.size(), 1u);  // the missing segment
  auto mat = load_data_file(mat_fixture("export_python.zip"));
  ASSERT_TRUE(mat.ok()) << mat.error();
  EXPECT_EQ(mat->channels[0].name, "Speed");
  EXPECT_EQ(load_data_file(mat_fixture("no_mat.zip")).error(),
            "No readable .mat file in this zip.");
}

TEST_F(LoggerOpen, MissingFiles) {
  ScopedLang en(Lang::En);
  const std::string ld = load_data_file(dir_ / "x.ld").error();
  // rfind with position 0 tries only the start of the string, so a result of 0 means "starts
  // with". The rest of the text depends on the system and is not compared.
  EXPECT_EQ(ld.rfind("Cannot open file: ", 0), 0u);
  EXPECT_GT(ld.size(), std::string("Cannot open file: ").size());  // the system's reason follows
  EXPECT_EQ(load_data_file(dir_ / "x.zip").error().rfind("Cannot open file: ", 0), 0u);
  EXPECT_EQ(load_data_file(dir_ / "x.pds").error().rfind("Cannot open file: ", 0), 0u);
  ScopedLang fr(Lang::Fr);
  EXPECT_EQ(load_data_file(dir_ / "x.ld").error().rfind("Ouverture impossible : ", 0), 0u);
}

// A camera video or a VBOX log given to the logger open is named for what it is, with the
// import that reads it, instead of the CSV reader's complaint about its bytes.
TEST_F(LoggerOpen, CameraAndVboxFilesPointToTheVideoImport) {
  const fs::path real = VEXO_REALDATA_DIR;
  const struct {
    fs::path path;
    const char* fr;
    const char* en;
  } cases[] = {
      {real / "gpmf/gpmf-parser_karma.mp4",
       "« gpmf-parser_karma.mp4 » est une vidéo de caméra : elle s'ouvre par Fichier → "
       "« Importer vidéo (GoPro / VBOX)… ».",
       "“gpmf-parser_karma.mp4” is a camera video: open it with File → “Import video (GoPro / "
       "VBOX)…”."},
      {real / "vbo/Lumbrer_Example_File.VBO",
       "« Lumbrer_Example_File.VBO » est un journal VBOX : il s'ouvre par Fichier → "
       "« Importer vidéo (GoPro / VBOX)… ».",
       "“Lumbrer_Example_File.VBO” is a VBOX log: open it with File → “Import video (GoPro / "
       "VBOX)…”."},
      {dir_ / "GS010001.360",
       "« GS010001.360 » est une vidéo de caméra : elle s'ouvre par Fichier → « Importer "
       "vidéo (GoPro / VBOX)… ».",
       "“GS010001.360” is a camera video: open it with File → “Import video (GoPro / VBOX)…”."},
  };
  // Nothing here creates GS010001.360, yet its camera message is expected and not "Cannot open
  // file": the extension has to be judged before the file is opened.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    {
      // The braces end the French scope before the English one begins, so the two settings never
      // overlap.
      ScopedLang fr(Lang::Fr);
      EXPECT_EQ(load_data_file(c.path).error(), c.fr);
    }
    ScopedLang en(Lang::En);
    EXPECT_EQ(load_data_file(c.path).error(), c.en);
  }
}

TEST_F(LoggerOpen, V3dKeepsOnlyTheDataset) {
  const auto ld = testing::fixture_bytes(logger_fixture("basic.ld"));
  auto ds = read_motec_ld("basic.ld", ld);
  ASSERT_TRUE(ds.ok());
  const fs::path path = dir_ / "track.V3D";
  // An alias is written along with the channels so that the file holds more than a dataset;
  // loading it must still give the same channel count and time hint.
  const std::vector<AliasConfig> aliases{AliasConfig{"speed", {}}};
  ASSERT_TRUE(write_v3d_file(path, *ds, LapConfig{}, aliases).ok());
  auto back = load_data_file(path);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->channels.size(), ds->channels.size());
  EXPECT_EQ(back->epoch_hint_utc, ds->epoch_hint_utc);
}

// A stop asked before or during the read ends it with the cancelled error, in every reader
// that reads big files a piece at a time; without one the same files open.
TEST_F(LoggerOpen, AStoppedReadEndsCancelled) {
  const auto ld = testing::fixture_bytes(logger_fixture("basic.ld"));
  auto ds = read_motec_ld("basic.ld", ld);
  ASSERT_TRUE(ds.ok());
  ASSERT_TRUE(write_v3d_file(dir_ / "run.v3d", *ds, LapConfig{}, {}).ok());
  {
    // Both streams live in this block so that their destructors flush and close the files before
    // anything reads them.
    std::ofstream csv(dir_ / "run.csv");
    csv << "time,a,b\n";
    // Rows in order (quoted cells) and rows in parallel blocks take different loops.
    for (int i = 0; i < 20000; ++i) csv << i * 0.01 << ",\"" << i << "\"," << i * 2 << "\n";
    std::ofstream plain(dir_ / "plain.csv");
    plain << "time,a,b\n";
    for (int i = 0; i < 200000; ++i) plain << i * 0.01 << "," << i << "," << i * 2 << "\n";
  }
  std::stop_source stopped;
  // Asking before the first read makes the outcome independent of timing: no load can finish ahead
  // of the stop.
  stopped.request_stop();
  for (const fs::path& path : {fs::path(logger_fixture("basic.pds")), dir_ / "run.v3d",
                               dir_ / "run.csv", dir_ / "plain.csv"}) {
    SCOPED_TRACE(path.filename().string());
    auto read = load_data_file(path, stopped.get_token());
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(is_read_cancelled(read.error())) << read.error();
    // Loading the same path without a token shows that the failure above came from the stop and
    // not from the file.
    auto whole = load_data_file(path);
    EXPECT_TRUE(whole.ok()) << whole.error();
  }
  // The byte reader is also called directly, to show that it reports the cancelled error without
  // load_data_file around it.
  auto bytes = FileBytes::read(dir_ / "plain.csv", stopped.get_token());
  ASSERT_FALSE(bytes.ok());
  EXPECT_TRUE(is_read_cancelled(bytes.error()));
}

}  // namespace
}  // namespace vexo
