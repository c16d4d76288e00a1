// The ZIP reader over archives written by zipfile, Info-ZIP and by hand (damaged layouts),
// in both its forms: bytes in memory and a file on disk.
#include "data/zip_archive.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

// Names are relative to the zip folder under VEXO_FIXTURES_DIR, a path that has to be defined as a
// string by the build.
std::string zip_fixture(std::string_view name) {
  return fmt::format("{}/zip/{}", VEXO_FIXTURES_DIR, name);
}

// A read failure is recorded with EXPECT, since ASSERT needs a void function, and an empty vector
// is returned. The test then goes on with no bytes, so look at this failure first when several
// appear together.
std::vector<std::uint8_t> bytes_of(std::string_view name) {
  auto r = read_file_bytes(zip_fixture(name));
  EXPECT_TRUE(r.ok()) << name;
  return r.ok() ? std::move(*r) : std::vector<std::uint8_t>{};
}

// The src folder holds the uncompressed files under the same relative names as the archive
// entries, which gives extraction something to compare with that never passed through the reader.
std::vector<std::uint8_t> original(std::string_view entry) {
  return bytes_of(fmt::format("src/{}", entry));
}

// Keeps the listing order, so comparing two results also compares the order of the entries.
std::vector<std::string> names(const std::vector<ZipEntry>& entries) {
  std::vector<std::string> out;
  for (const ZipEntry& e : entries) out.push_back(e.name);
  return out;
}

// The pointer refers into the given vector, which must outlive it and must not be resized
// meanwhile. Gives null when no name matches, and the first match if a name occurs twice.
const ZipEntry* find(const std::vector<ZipEntry>& entries, std::string_view name) {
  for (const ZipEntry& e : entries) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

// GoogleTest builds a new fixture object for each test, so every TEST_F here starts in French
// whatever the previous one selected. Tests that also check English switch with lang_.set, which
// has to come before the call whose message is compared.
class ZipArchiveTest : public ::testing::Test {
 protected:
  ScopedLang lang_{Lang::Fr};
};

// [SECTION] Listing

struct ListCase {
  // A null fr marks a case where listing must succeed; names is then compared, and an empty list
  // is a valid expectation, as for empty.zip. When fr is set, en must be set too, because both are
  // compared.
  const char* file;
  std::vector<std::string> names;  // when the listing succeeds
  const char* fr = nullptr;        // the error otherwise
  const char* en = nullptr;
};

// Each archive is listed four times, from memory and from disk in both languages, and the two
// forms must agree on names and on error text. A new case therefore covers both readers without
// further code.
TEST_F(ZipArchiveTest, ListsEntriesOrGivesTheErrorText) {
  const std::vector<ListCase> cases = {
      {"stored.zip", {"hello.txt", "bin/all_bytes.dat", "Run01/RunLapHeader.xml"}},
      {"deflated.zip", {"data/log.csv", "noise.bin", "empty.txt"}},
      {"descriptor_zipfile.zip", {"data/log.csv", "hello.txt"}},
      {"descriptor_infozip.zip", {"data/log.csv", "hello.txt"}},
      {"comment_max.zip", {"hello.txt"}},
      {"empty.zip", {}},
      {"window_edge_found.zip", {"hello.txt"}},
      {"two_ends.zip", {"hello.txt"}},  // the end record nearer the end wins
      {"short_count.zip", {"a.txt", "b.txt"}},
      {"cd_past_end.zip", {}},
      {"latin1_name.zip", {"caf\xEF\xBF\xBD.txt"}},
      {"short21.zip", {}, "Fichier trop court pour un zip.", "File too short to be a zip."},
      {"truncated_half.zip",
       {},
       "Zip invalide (fin de répertoire central introuvable).",
       "Invalid zip (end of central directory not found)."},
      {"window_edge_missed.zip",
       {},
       "Zip invalide (fin de répertoire central introuvable).",
       "Invalid zip (end of central directory not found)."},
      {"name_past_end.zip",
       {},
       "Zip tronqué (répertoire central).",
       "Truncated zip (central directory)."},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.file);
    const auto bytes = bytes_of(c.file);
    for (const Lang lang : {Lang::Fr, Lang::En}) {
      // Set before both listings, so that their messages are made in the language that want is
      // chosen for below.
      lang_.set(lang);
      const auto in_memory = zip_list_entries(bytes);
      auto on_disk = ZipFile::open(zip_fixture(c.file));
      if (c.fr == nullptr) {
        // ASSERT leaves the whole test, not just this case: the archives after a failing one are
        // not tried in that run.
        ASSERT_TRUE(in_memory.ok()) << in_memory.error();
        EXPECT_EQ(names(*in_memory), c.names);
        ASSERT_TRUE(on_disk.ok()) << on_disk.error();
        EXPECT_EQ(names(on_disk->entries()), c.names);
      } else {
        const char* want = lang == Lang::En ? c.en : c.fr;
        ASSERT_FALSE(in_memory.ok());
        EXPECT_EQ(in_memory.error(), want);
        ASSERT_FALSE(on_disk.ok());
        EXPECT_EQ(on_disk.error(), want);
      }
    }
  }
}

TEST_F(ZipArchiveTest, DirectoryFieldsComeFromTheCentralDirectory) {
  // With data descriptors the local header holds zero sizes and CRC; the directory is right.
  const auto bytes = bytes_of("descriptor_zipfile.zip");
  const auto entries = zip_list_entries(bytes);
  ASSERT_TRUE(entries.ok());
  // Entries are addressed by position here: 0 is the deflated data/log.csv and 1 the stored
  // hello.txt, the order that the listing test above checks.
  const ZipEntry& stored = (*entries)[1];
  EXPECT_EQ(stored.method, 0);
  EXPECT_EQ(stored.uncompressed_size, original("hello.txt").size());
  // Method 0 stores the bytes as they are, so both sizes must match; method 8 is deflate, and the
  // log is expected to shrink.
  EXPECT_EQ(stored.compressed_size, stored.uncompressed_size);
  EXPECT_EQ((*entries)[0].method, 8);
  EXPECT_EQ((*entries)[0].uncompressed_size, original("data/log.csv").size());
  EXPECT_LT((*entries)[0].compressed_size, (*entries)[0].uncompressed_size);
  EXPECT_EQ((*entries)[0].local_header_offset, 0u);
  // The first entry starts at offset 0 and its header and data come before the second, so the
  // second offset must exceed the first compressed size alone.
  EXPECT_GT(stored.local_header_offset, (*entries)[0].compressed_size);
}

// [SECTION] Extraction

TEST_F(ZipArchiveTest, ExtractsStoredDeflatedAndDescribedEntriesUnchanged) {
  // Pairs rather than whole archives, so that each stored, deflated, described or oddly laid out
  // entry is traced by name on failure.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"stored.zip", "hello.txt"},
      {"stored.zip", "bin/all_bytes.dat"},
      {"stored.zip", "Run01/RunLapHeader.xml"},
      {"deflated.zip", "data/log.csv"},
      {"deflated.zip", "noise.bin"},
      {"deflated.zip", "empty.txt"},
      {"descriptor_zipfile.zip", "data/log.csv"},
      {"descriptor_zipfile.zip", "hello.txt"},  // stored, sizes only in the descriptor
      {"descriptor_infozip.zip", "data/log.csv"},
      {"descriptor_infozip.zip", "hello.txt"},
      {"comment_max.zip", "hello.txt"},
      {"local_extra.zip", "hello.txt"},  // local extra field longer than the directory's
      {"two_ends.zip", "hello.txt"},
      {"window_edge_found.zip", "hello.txt"},
  };
  for (const auto& [file, entry] : cases) {
    SCOPED_TRACE(fmt::format("{} {}", file, entry));
    const auto bytes = bytes_of(file);
    const auto entries = zip_list_entries(bytes);
    ASSERT_TRUE(entries.ok()) << entries.error();
    // The entry found in the memory listing is also handed to the file form below, so a ZipEntry
    // must mean the same thing to both readers and carry nothing tied to one of them.
    const ZipEntry* e = find(*entries, entry);
    ASSERT_NE(e, nullptr);
    const auto data = zip_read_entry(bytes, *e);
    ASSERT_TRUE(data.ok()) << data.error();
    EXPECT_EQ(*data, original(entry));

    auto file_form = ZipFile::open(zip_fixture(file));
    ASSERT_TRUE(file_form.ok());
    const auto from_disk = file_form->read(*e);
    ASSERT_TRUE(from_disk.ok()) << from_disk.error();
    EXPECT_EQ(*from_disk, original(entry));
  }
}

// Both forms must give the same 3,000 names in the same order, which would break if a record
// crossing a window edge were lost or read twice.
TEST_F(ZipArchiveTest, DirectoryLargerThanOneReadWindow) {
  // 3,000 entries: the directory spans several read windows of the file form.
  const auto bytes = bytes_of("many.zip");
  auto file = ZipFile::open(zip_fixture("many.zip"));
  ASSERT_TRUE(file.ok()) << file.error();
  const auto entries = zip_list_entries(bytes);
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(file->entries().size(), 3000u);
  EXPECT_EQ(names(file->entries()), names(*entries));
  // First, second, middle and last entries. For 1234 the name is entries/1234.txt and the content
  // "entry 1234" with a newline; 0 is padded to 0000 in the name but not in the content.
  for (const int i : {0, 1, 1234, 2999}) {
    const std::string name = fmt::format("entries/{:04}.txt", i);
    const std::string want = fmt::format("entry {}\n", i);
    const auto got = file->read_by_name(name);
    // Two levels: ok() says the archive could be read, has_value() that the name was found. Both
    // must hold before the double dereference below.
    ASSERT_TRUE(got.ok() && got->has_value()) << name;
    EXPECT_EQ(std::string((*got)->begin(), (*got)->end()), want);
    const auto mem = zip_read_entry_by_name(bytes, name);
    ASSERT_TRUE(mem.ok() && mem->has_value());
    EXPECT_EQ(**mem, **got);
  }
}

struct ExtractErrorCase {
  const char* file;
  const char* entry;
  std::string fr;
  std::string en;
  // Only the start of the message is then fixed, since the rest comes from the decompression code.
  bool prefix_only = false;  // the decompressor's own description follows
};

// All these archives list without error, as the assertions before the inner loop require; the
// damage shows up only when the entry is extracted. Listing successfully is thus no promise that
// an entry can be read.
TEST_F(ZipArchiveTest, RefusesDamagedOrUnsupportedEntriesWithTheirText) {
  const std::vector<ExtractErrorCase> cases = {
      {"bzip2.zip", "hello.txt", "Méthode de compression zip non gérée (12).",
       "Unsupported zip compression method (12)."},
      {"entry_past_end.zip", "big.bin", "Zip tronqué (« big.bin »).", "Truncated zip (“big.bin”)."},
      {"local_cut.zip", "cut.txt", "Zip tronqué (« cut.txt »).", "Truncated zip (“cut.txt”)."},
      {"bad_local.zip", "hello.txt", "Zip corrompu (en-tête local de « hello.txt »).",
       "Corrupt zip (local header of “hello.txt”)."},
      {"bad_local.zip", "end.txt", "Zip corrompu (en-tête local de « end.txt »).",
       "Corrupt zip (local header of “end.txt”)."},
      {"bad_crc.zip", "hello.txt", "Zip corrompu (CRC-32 de « hello.txt » incorrect).",
       "Corrupt zip (wrong CRC-32 for “hello.txt”)."},
      {"bad_deflate.zip", "bomb.bin",
       "Décompression de « bomb.bin » échouée : ", "Failed to inflate “bomb.bin”: ", true},
      {"bad_deflate.zip", "garbage.bin",
       "Décompression de « garbage.bin » échouée : ", "Failed to inflate “garbage.bin”: ", true},
  };
  for (const ExtractErrorCase& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.file, c.entry));
    const auto bytes = bytes_of(c.file);
    const auto entries = zip_list_entries(bytes);
    ASSERT_TRUE(entries.ok()) << entries.error();
    const ZipEntry* e = find(*entries, c.entry);
    ASSERT_NE(e, nullptr);
    auto file = ZipFile::open(zip_fixture(c.file));
    ASSERT_TRUE(file.ok());
    for (const Lang lang : {Lang::Fr, Lang::En}) {
      lang_.set(lang);
      const std::string& want = lang == Lang::En ? c.en : c.fr;
      // Both readers run again for each language, after the switch, and have to give the same
      // text. The list holds copies of the two results, which stay alive for the whole loop.
      for (const auto& got : {zip_read_entry(bytes, *e), file->read(*e)}) {
        ASSERT_FALSE(got.ok());
        if (c.prefix_only) {
          EXPECT_EQ(got.error().substr(0, want.size()), want);
          // Something must follow the prefix, and it must not end in a full stop, so an empty
          // description or a sentence with closing punctuation fails here.
          EXPECT_GT(got.error().size(), want.size());
          EXPECT_NE(got.error().back(), '.');
        } else {
          EXPECT_EQ(got.error(), want);
        }
      }
    }
  }
}

// No archive is needed: the inflate message uses the entry's name and the given detail. The same
// arguments give another text after the switch, while the detail is passed through untranslated.
TEST_F(ZipArchiveTest, ErrorBuildersFollowTheLanguage) {
  ZipEntry e;
  e.name = "Run01/a.ztx";
  EXPECT_EQ(zip_entry_error_inflate(e, "bad data"),
            "Décompression de « Run01/a.ztx » échouée : bad data");
  EXPECT_EQ(truncated_central_directory_error(), "Zip tronqué (répertoire central).");
  lang_.set(Lang::En);
  EXPECT_EQ(zip_entry_error_inflate(e, "bad data"), "Failed to inflate “Run01/a.ztx”: bad data");
  EXPECT_EQ(truncated_central_directory_error(), "Truncated zip (central directory).");
}

// [SECTION] Lookup by name and WinTAX detection

TEST_F(ZipArchiveTest, LookupByNameIsExact) {
  const auto bytes = bytes_of("stored.zip");
  const auto hit = zip_read_entry_by_name(bytes, "Run01/RunLapHeader.xml");
  ASSERT_TRUE(hit.ok());
  ASSERT_TRUE(hit->has_value());
  EXPECT_EQ(**hit, original("Run01/RunLapHeader.xml"));
  // Wrong case, a missing folder, a backslash separator and an empty name are all misses. A miss
  // is a successful result without a value, so callers must test it apart from an error.
  for (const char* miss :
       {"run01/runlapheader.xml", "RunLapHeader.xml", "Run01\\RunLapHeader.xml", ""}) {
    const auto r = zip_read_entry_by_name(bytes, miss);
    ASSERT_TRUE(r.ok()) << miss;
    EXPECT_FALSE(r->has_value()) << miss;
  }
  // Listing and extraction errors come through.
  const auto unlisted = zip_read_entry_by_name(bytes_of("short21.zip"), "hello.txt");
  ASSERT_FALSE(unlisted.ok());
  EXPECT_EQ(unlisted.error(), "Fichier trop court pour un zip.");
  const auto unsupported = zip_read_entry_by_name(bytes_of("bzip2.zip"), "hello.txt");
  ASSERT_FALSE(unsupported.ok());
  EXPECT_EQ(unsupported.error(), "Méthode de compression zip non gérée (12).");
}

// The explicit spans select between two overloads, one taking archive bytes and one taking listed
// entries. An archive that cannot be listed, such as short21.zip, answers false instead of giving
// an error.
TEST_F(ZipArchiveTest, RunLapHeaderDetection) {
  EXPECT_TRUE(zip_has_run_lap_header(std::span<const std::uint8_t>(bytes_of("stored.zip"))));
  EXPECT_FALSE(zip_has_run_lap_header(std::span<const std::uint8_t>(bytes_of("deflated.zip"))));
  EXPECT_FALSE(zip_has_run_lap_header(std::span<const std::uint8_t>(bytes_of("short21.zip"))));

  // Unlike the exact lookup by name, detection ignores case and accepts the file in a folder, with
  // either slash as separator. A name cut short at either end, or with a further extension, does
  // not count.
  const std::vector<std::pair<const char*, bool>> names = {
      {"Run01/RunLapHeader.xml", true}, {"RUNLAPHEADER.XML", true},
      {"a\\runlapheader.Xml", true},    {"RunLapHeader.xm", false},
      {"RunLapHeader.xml.bak", false},  {"unLapHeader.xml", false},
  };
  for (const auto& [name, want] : names) {
    // A listing of one entry, so the answer depends on this name alone.
    std::vector<ZipEntry> entries(1);
    entries[0].name = name;
    EXPECT_EQ(zip_has_run_lap_header(std::span<const ZipEntry>(entries)), want) << name;
  }
}

// [SECTION] Files that cannot be opened

TEST_F(ZipArchiveTest, FileThatCannotBeOpened) {
  const auto missing = ZipFile::open(zip_fixture("no_such_archive.zip"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().starts_with("Ouverture impossible : ")) << missing.error();
  lang_.set(Lang::En);
  // Some systems let a folder be opened for reading and fail only on the first read; the caller
  // must get the same open error in either case.
  const auto folder = ZipFile::open(zip_fixture("src"));
  ASSERT_FALSE(folder.ok());
  EXPECT_TRUE(folder.error().starts_with("Cannot open file: ")) << folder.error();
}

// Listing and reading happen at different times, so the size known at open may no longer hold. The
// read must then report a truncated entry instead of returning partial data.
TEST_F(ZipArchiveTest, FileThatShrinksAfterListing) {
  const TempDir dir("vexo_zip_test");
  const auto path = dir / "stored.zip";
  // Works on a copy because the file is cut below and the shared fixture must stay whole.
  std::filesystem::copy_file(zip_fixture("stored.zip"), path,
                             std::filesystem::copy_options::overwrite_existing);
  auto file = ZipFile::open(path);
  ASSERT_TRUE(file.ok());
  // Has to come after open: the end record sits at the tail of a zip, so an archive cut earlier
  // could not be listed at all. The entries gathered at open remain usable afterwards, which is
  // why find still succeeds.
  std::filesystem::resize_file(path, 100);
  const ZipEntry* e = find(file->entries(), "bin/all_bytes.dat");
  ASSERT_NE(e, nullptr);
  const auto got = file->read(*e);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "Zip tronqué (« bin/all_bytes.dat »).");
}

}  // namespace
}  // namespace vexo
