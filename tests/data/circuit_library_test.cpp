// The circuit library: its file's exact bytes (checked against Python's json as an
// independent writer and reader), the reading rules and refusals, where the file lives and
// how it is replaced, name matching and upserts, and the zone and mean of a track's fixes.

#include "data/circuit_library.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include "base/atomic_file.h"
#include "base/platform.h"
#include "json/error_cases.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes untranslated, which the exact comparisons below rely on. A file that
// cannot be opened gives an empty string, not an error.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// text is on disk before the caller's next step; a failed write is not reported here.
void put_file(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Sets every member, the optional ones included, so tests may dereference finish and georef
// without a check. The box runs lowest latitude, highest latitude, lowest longitude, highest
// longitude.
Circuit full_circuit() {
  Circuit c;
  c.name = "Spa";
  c.bbox = {50.4, 50.5, 5.9, 6.0};
  c.finish = Seg{{50.44, 5.97}, {50.45, 5.98}};
  c.splits = {Seg{{50.1, 5.0}, {50.2, 5.0}}};
  c.georef = GeoTransform{50.0, 6.0, -12.5, 0.1};
  return c;
}

// For tests where the name or the box matters: everything but the name stays at its default.
Circuit library_named(std::string name) {
  Circuit c;
  c.name = std::move(name);
  return c;
}

// The second circuit has no finish, splits or georef: the absent options are written as null and
// the list as [], so each circuit carries the same five keys. Any change in key order, indentation
// or number format breaks the comparison.
TEST(CircuitLibrary, WritesThePrettyFormWithEveryKeyInOrder) {
  Circuit bare;
  bare.name = "Bare";
  bare.bbox = {1.0, 2.0, -3.0, 4.5};
  const Library library{{full_circuit(), bare}};
  const std::string expected = R"({
  "circuits": [
    {
      "name": "Spa",
      "bbox": [
        50.4,
        50.5,
        5.9,
        6.0
      ],
      "finish": {
        "a": [
          50.44,
          5.97
        ],
        "b": [
          50.45,
          5.98
        ]
      },
      "splits": [
        {
          "a": [
            50.1,
            5.0
          ],
          "b": [
            50.2,
            5.0
          ]
        }
      ],
      "georef": {
        "lat0": 50.0,
        "lon0": 6.0,
        "rot_deg": -12.5,
        "scale": 0.1
      }
    },
    {
      "name": "Bare",
      "bbox": [
        1.0,
        2.0,
        -3.0,
        4.5
      ],
      "finish": null,
      "splits": [],
      "georef": null
    }
  ]
})";
  EXPECT_EQ(circuit_library_bytes(library), expected);
  auto back = parse_circuit_library(expected);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, library);
  EXPECT_EQ(circuit_library_bytes(Library{}), "{\n  \"circuits\": []\n}");
}

TEST(CircuitLibrary, ReadsPythonsFileAndWritesTheSameBytesBack) {
  const std::string python = file_text(VEXO_FIXTURES_DIR "/circuit_library/python_written.json");
  // Stops on a fixture that could not be read, which file_text returns as an empty string.
  ASSERT_FALSE(python.empty());
  auto library = parse_circuit_library(python);
  ASSERT_TRUE(library.ok()) << library.error();
  ASSERT_EQ(library->circuits.size(), 4u);
  EXPECT_EQ(library->circuits[1].name, "Magny-Cours « GP »");
  EXPECT_EQ(library->circuits[2].name, "Quote \" and \\ backslash\ttab");
  EXPECT_EQ(circuit_library_bytes(*library), python);
}

// Returns what the script prints, its error output included. Failures come back as text too: a
// failed start or a non-zero exit status adds words that the caller's comparison will not expect.
std::string run_python_check(const fs::path& file) {
  const std::string cmd = "/usr/bin/python3 '" VEXO_SOURCE_DIR
                          "/tests/fixtures/circuit_library.py' --check '" +
                          file.string() + "' 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  // Reads to the end of the output before pclose, which waits for the script to exit; out.append
  // takes the byte count because buf has no terminating zero.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = ::pclose(p);
  if (status != 0) out += "\nexit status " + std::to_string(status);
  return out;
}

TEST(CircuitLibrary, PythonSeesTheKeysInOrderWithoutRepeats) {
  TempDir dir("vexo_circuits");
  const fs::path path = dir / "circuits.json";
  Circuit bare = library_named("Bare");
  ASSERT_TRUE(write_circuit_library_file(path, Library{{full_circuit(), bare}}).ok());
  std::istringstream lines(run_python_check(path));
  std::set<std::string> seen;
  std::string last;
  // The set makes the check independent of how often a line is printed, such as one for each
  // segment, but loses the order. The last line is therefore kept apart, to show that the count
  // closes the output.
  for (std::string line; std::getline(lines, line);) {
    seen.insert(line);
    last = line;
  }
  EXPECT_EQ(seen, (std::set<std::string>{"keys a,b", "keys lat0,lon0,rot_deg,scale",
                                         "keys name,bbox,finish,splits,georef", "keys circuits",
                                         "circuits 2"}));
  EXPECT_EQ(last, "circuits 2");
  // The same reader refuses a repeated key, as ours does.
  const std::string repeated = R"({"circuits":[{"name":"a","name":"b","bbox":[0,1,0,1]}]})";
  put_file(path, repeated);
  EXPECT_NE(run_python_check(path).find("repeated key"), std::string::npos);
  EXPECT_FALSE(parse_circuit_library(repeated).ok());
}

// Each text must give the library beside it. In array form the outer array is the library and its
// first element the circuit list; finish, splits and georef may be left off the end of a circuit's
// array, while objects take their keys in any order.
TEST(CircuitLibrary, ReadingRulesForMissingNullUnknownAndArrayForms) {
  const Seg s{{1, 2}, {3, 4}};
  // In member order: lat0 1, lon0 2, rot_deg 3, scale 4. The keyed case below lists them backwards
  // and must still give this value.
  const GeoTransform g{1, 2, 3, 4};
  const struct {
    const char* what;
    const char* text;
    Library library;
  } cases[] = {
      {"no circuits key", R"({"other":[1,{"x":2}]})", {}},
      {"empty object", "{}", {}},
      {"options missing",
       R"({"circuits":[{"name":"n","bbox":[0,1,2,3]}]})",
       {{Circuit{"n", {0, 1, 2, 3}, {}, {}, {}}}}},
      {"options null",
       R"({"circuits":[{"name":"n","bbox":[0,1,2,3],"finish":null,"splits":[],"georef":null}]})",
       {{Circuit{"n", {0, 1, 2, 3}, {}, {}, {}}}}},
      {"unknown keys at every level",
       R"({"v":1,"circuits":[{"zz":null,"name":"n","bbox":[0,1,2,3],
          "finish":{"a":[1,2],"q":[],"b":[3,4]},"splits":[{"b":[3,4],"a":[1,2],"w":"x"}],
          "georef":{"scale":4,"rot_deg":3,"lon0":2,"lat0":1,"u":{}}}]})",
       {{Circuit{"n", {0, 1, 2, 3}, s, {s}, g}}}},
      {"records as arrays",
       R"([[["n",[0,1,2,3],[[1,2],[3,4]],[[[1,2],[3,4]]],[1,2,3,4]]]])",
       {{Circuit{"n", {0, 1, 2, 3}, s, {s}, g}}}},
      {"circuit array of name and zone only",
       R"({"circuits":[["n",[0,1,2,3]]]})",
       {{Circuit{"n", {0, 1, 2, 3}, {}, {}, {}}}}},
      {"empty library array", "[]", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto library = parse_circuit_library(c.text);
    ASSERT_TRUE(library.ok()) << library.error();
    EXPECT_EQ(*library, c.library);
  }
}

// In the first text a sound circuit precedes the broken one, and still nothing is returned. An
// array that is too short is reported at its closing bracket, one too long at the first extra
// element: in [0,1,0,1,2] column 42 is the 2. A null is refused for splits, although finish and
// georef accept it.
TEST(CircuitLibrary, AnyFaultRejectsTheWholeFile) {
  json::expect_read_errors(
      read_library,
      {
          {R"({"circuits":[{"name":"ok","bbox":[0,1,0,1]},{"name":"n"}]})",
           "missing field `bbox` at line 1 column 56"},
          {R"({"circuits":[{"bbox":[0,1,0,1]}]})", "missing field `name` at line 1 column 31"},
          {R"({"circuits":[{"name":"n","bbox":[0,1,0]}]})",
           "invalid length 3, expected an array of length 4 at line 1 column 39"},
          {R"({"circuits":[{"name":"n","bbox":[0,1,0,1,2]}]})",
           "trailing characters at line 1 column 42"},
          {R"({"circuits":[{"name":"n","bbox":[0,1,0,1],"finish":{"a":[1,2]}}]})",
           "missing field `b` at line 1 column 62"},
          {R"({"circuits":[{"name":"n","bbox":[0,1,0,1],"splits":[{"a":[1],"b":[1,2]}]}]})",
           "invalid length 1, expected an array of length 2 at line 1 column 60"},
          {R"({"circuits":[{"name":"n","bbox":[0,1,0,1],"georef":{"lat0":1,"lon0":2,"rot_deg":3}}]})",
           "missing field `scale` at line 1 column 82"},
          {R"({"circuits":[{"name":"n","bbox":[0,1,0,1],"splits":null}]})",
           "invalid type: null, expected a sequence at line 1 column 55"},
          {R"({"circuits":[{"name":"n","name":"m","bbox":[0,1,0,1]}]})",
           "duplicate field `name` at line 1 column 32"},
          {R"({"circuits":[],"circuits":[]})", "duplicate field `circuits` at line 1 column 26"},
          {R"({"circuits":[["n"]]})",
           "invalid length 1, expected struct Circuit with 5 elements at line 1 column 18"},
          {R"({"circuits":[{"name":"n","bbox":[0,1,0,1],"finish":[[1,2]]}]})",
           "invalid length 1, expected struct Seg with 2 elements at line 1 column 58"},
          {R"({"circuits":[{"name":"n","bbox":[0,1,0,1],"finish":[[1,2],[3,4],[5,6]]}]})",
           "trailing characters at line 1 column 65"},
          {R"({"circuits":[{"name":"n","bbox":[0,1,0,1],"georef":[1,2,3]}]})",
           "invalid length 3, expected struct GeoTransform with 4 elements at line 1 column 58"},
          {R"([[],[]])", "trailing characters at line 1 column 5"},
          {R"({"circuits":[{"name":7,"bbox":[0,1,0,1]}]})",
           "invalid type: integer `7`, expected a string at line 1 column 22"},
          {R"("x")", "invalid type: string \"x\", expected struct Library at line 1 column 3"},
      });
  // Text after the document is an error, and so is empty input, whereas "{}" reads as an empty
  // library.
  EXPECT_FALSE(parse_circuit_library("{} x").ok());
  EXPECT_FALSE(parse_circuit_library("").ok());
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the variable changes, since setenv and unsetenv may
    // invalidate the pointer that getenv returned.
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Puts back the earlier state. Nested objects for the same variable undo each other correctly
  // because they are destroyed in reverse order.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, at the end of its own life.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Not owned: the string must outlive the object, as the literals passed here do.
  const char* name_;
  // Empty when the variable was not set, which differs from set to an empty string; the destructor
  // needs the difference to choose between setenv and unsetenv.
  std::optional<std::string> old_;
};

TEST(CircuitLibraryFile, PathFollowsTheProfileThenHome) {
  {
    // USERPROFILE must be cleared here because it wins over HOME, as the next block shows; a value
    // inherited from the machine would decide the path.
    ScopedEnv profile("USERPROFILE", nullptr);
    ScopedEnv home("HOME", "/h/me");
    EXPECT_EQ(circuit_library_path(), fs::path("/h/me/.vexoviewer/circuits.json"));
  }
  {
    ScopedEnv profile("USERPROFILE", "/p/me");
    ScopedEnv home("HOME", "/h/me");
    EXPECT_EQ(circuit_library_path(), fs::path("/p/me/.vexoviewer/circuits.json"));
  }
  // Without either, the home folder the system gives the user, never the working folder.
  ScopedEnv profile("USERPROFILE", nullptr);
  ScopedEnv home("HOME", nullptr);
  const auto passwd_home = platform::password_home_dir();
  ASSERT_TRUE(passwd_home);
  EXPECT_EQ(circuit_library_path(), *passwd_home / ".vexoviewer" / "circuits.json");
}

// Neither "a" nor "b" exists, so the first write has to create both folders. The second finds a
// valid file and takes the replacing path.
TEST(CircuitLibraryFile, WriteMakesTheFolderAndReplacesAReadableFile) {
  TempDir dir("vexo_circuits");
  const fs::path path = dir / "a" / "b" / "circuits.json";
  const Library one{{full_circuit()}};
  ASSERT_TRUE(write_circuit_library_file(path, one).ok());
  ASSERT_TRUE(write_circuit_library_file(path, Library{}).ok());
  EXPECT_EQ(file_text(path), circuit_library_bytes(Library{}));
  auto back = read_circuit_library_file(path);
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back->circuits.empty());
  // A readable file is simply replaced, and no temporary stays behind.
  std::size_t entries = 0;
  // The scan would also catch a backup: the file being replaced could be read, so no
  // circuits.json.bak is expected either.
  for (const auto& e : fs::directory_iterator(path.parent_path())) {
    ++entries;
    EXPECT_EQ(e.path().filename(), "circuits.json");
  }
  EXPECT_EQ(entries, 1u);
}

// The box has three numbers instead of four, so the text is valid JSON but not a valid library.
// The write must still succeed, with the old bytes kept unchanged beside the new file.
TEST(CircuitLibraryFile, AnUnreadableFileIsKeptAsBackupBeforeItIsReplaced) {
  TempDir dir("vexo_circuits");
  const fs::path path = dir / "circuits.json";
  const std::string hand_edited = R"({"circuits":[{"name":"typo","bbox":[0,1,0]}]})";
  put_file(path, hand_edited);
  EXPECT_FALSE(read_circuit_library_file(path).ok());
  ASSERT_TRUE(write_circuit_library_file(path, Library{{full_circuit()}}).ok());
  EXPECT_EQ(file_text(dir / "circuits.json.bak"), hand_edited);
  auto now = read_circuit_library_file(path);
  ASSERT_TRUE(now.ok());
  EXPECT_EQ(now->circuits.size(), 1u);
}

TEST(CircuitLibraryFile, FailedWritesSayWhyAndLeaveTheOldFile) {
  TempDir dir("vexo_circuits");
  // The folder cannot be made where a file stands.
  put_file(dir / "blocker", "x");
  EXPECT_FALSE(write_circuit_library_file(dir / "blocker" / "circuits.json", Library{}).ok());
  // A number that would be written as null is refused instead of spoiling the file.
  const fs::path path = dir / "circuits.json";
  ASSERT_TRUE(write_circuit_library_file(path, Library{{full_circuit()}}).ok());
  const std::string before = file_text(path);
  Circuit bad = full_circuit();
  // JSON has no NaN. The bad number sits in the second circuit, after a sound one, so the refusal
  // must cover the whole library and come before the old file is touched.
  bad.georef->scale = std::numeric_limits<double>::quiet_NaN();
  auto refused = write_circuit_library_file(path, Library{{full_circuit(), bad}});
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(file_text(path), before);
}

// Entries 0 and 3 are equal once trimmed and lower-cased, and the earlier one is found. Entry 1
// has an empty name, yet a blank query must not match it. Accents count, and "Spa" shows that part
// of a name is not enough.
TEST(CircuitLibrary, FindByNameIgnoresCaseAndSurroundingSpace) {
  const Library library{
      {library_named("  Spa-Francorchamps "), library_named(""), library_named("ÉTÉ Ring"), library_named("spa-francorchamps")}};
  const struct {
    const char* query;
    std::optional<std::size_t> found;
  } cases[] = {
      {"spa-francorchamps", 0},   {"\tSPA-FRANCORCHAMPS\n", 0}, {"été ring", 2},
      {"ete ring", std::nullopt}, {"", std::nullopt},           {"   ", std::nullopt},
      {"Spa", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(find_circuit_by_name(library, c.query), c.found);
  }
}

// "MAGNY" matches " Magny " by the same name rule and takes over its slot, stored name included,
// so the positions of the other circuits do not move. "D" matches nothing and goes to the end.
TEST(CircuitLibrary, UpsertReplacesInPlaceOrAppends) {
  Library library{{library_named("A"), library_named(" Magny "), library_named("C")}};
  Circuit replacement = full_circuit();
  replacement.name = "MAGNY";
  upsert_circuit(library, replacement);
  ASSERT_EQ(library.circuits.size(), 3u);
  EXPECT_EQ(library.circuits[1], replacement);
  upsert_circuit(library, library_named("D"));
  ASSERT_EQ(library.circuits.size(), 4u);
  EXPECT_EQ(library.circuits[3].name, "D");
}

// A sample is dropped when either coordinate is non-finite or both are zero. With latitudes 0, 0,
// 10 and longitudes 0, 4, 2 the first goes, leaving two fixes with means (0 + 10) / 2 = 5 and (4 +
// 2) / 2 = 3. When no sample is left there is no result, rather than a mean over zero fixes.
TEST(CircuitLibrary, FixesLeaveOutInvalidAndNullIslandSamples) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    std::vector<double> lat, lon;
    std::optional<std::array<double, 3>> count_and_mean;
  } cases[] = {
      {"plain", {10, 20}, {1, 3}, std::array<double, 3>{2, 15, 2}},
      {"zero pair left out, one zero kept", {0, 0, 10}, {0, 4, 2}, std::array<double, 3>{2, 5, 3}},
      {"non-finite left out", {nan, 10, 5}, {1, 2, inf}, std::array<double, 3>{1, 10, 2}},
      {"shorter channel bounds the samples", {1, 2, 3}, {5}, std::array<double, 3>{1, 1, 5}},
      {"all at zero", {0, 0}, {0, 0}, std::nullopt},
      {"empty", {}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto fixes = summarise_fixes(c.lat, c.lon);
    ASSERT_EQ(fixes.has_value(), c.count_and_mean.has_value());
    if (!fixes) continue;
    EXPECT_EQ(static_cast<double>(fixes->count), (*c.count_and_mean)[0]);
    EXPECT_DOUBLE_EQ(fixes->mean_lat, (*c.count_and_mean)[1]);
    EXPECT_DOUBLE_EQ(fixes->mean_lon, (*c.count_and_mean)[2]);
  }
}

// The margin follows each axis's own span. Latitude spans 0.009, so each side gains 0.0009 +
// 0.0001 and the zone runs from 44.999 to 45.010; longitude spans 0.02, gains 0.0021 a side and
// runs from 2.9979 to 3.0221.
TEST(CircuitLibrary, ZoneWidensTheTrackByATenthAndAHairOnEachSide) {
  // About 1 km north to south.
  const auto fixes = summarise_fixes(std::vector<double>{45.000, 45.009, 45.004},
                                     std::vector<double>{3.0, 3.0, 3.02});
  ASSERT_TRUE(fixes);
  const auto zone = circuit_zone(*fixes);
  // The zone has the order of a circuit's bbox: latitude low and high, then longitude low and
  // high.
  EXPECT_NEAR(zone[0], 45.000 - 0.0009 - 0.0001, 1e-12);
  EXPECT_NEAR(zone[1], 45.009 + 0.0009 + 0.0001, 1e-12);
  EXPECT_NEAR(zone[2], 3.0 - 0.002 - 0.0001, 1e-12);
  EXPECT_NEAR(zone[3], 3.02 + 0.002 + 0.0001, 1e-12);
}

// The point 45.2, 3.2 lies in both wide and narrow, and list order decides, not size: wide is
// found at 1 here, narrow at 0 once the list is turned round. Bounds belong to the zone, so
// longitude 4.0 is inside wide and 4.0001 is not.
TEST(CircuitLibrary, ContainingZoneIsTheEarliestWithBoundsIncluded) {
  Circuit wide = library_named("wide"), narrow = library_named("narrow"), far = library_named("far");
  wide.bbox = {44, 46, 2, 4};
  narrow.bbox = {45, 45.5, 3, 3.5};
  far.bbox = {10, 11, 10, 11};
  const Library library{{far, wide, narrow}};
  const struct {
    double lat, lon;
    std::optional<std::size_t> found;
  } cases[] = {
      {45.2, 3.2, 1},  // inside both overlapping zones: the earlier one
      {44.0, 4.0, 1},  // on the corner
      {10.0, 11.0, 0}, {43.999, 3.0, std::nullopt}, {45.2, 4.0001, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lat << ", " << c.lon);
    EXPECT_EQ(circuit_containing(library, c.lat, c.lon), c.found);
  }
  const Library reversed{{narrow, wide}};
  EXPECT_EQ(circuit_containing(reversed, 45.2, 3.2), 0u);
}

}  // namespace
}  // namespace vexo
