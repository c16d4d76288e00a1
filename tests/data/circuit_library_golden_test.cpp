// The committed golden file of the circuit library guards its stored bytes: it reads with the
// library's file reader to the library built here and is written back byte for byte, and
// that library sets every stored member off its default.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/circuit_library.h"
#include "testing/golden_file.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

constexpr const char* kGoldenFile = "circuits.json";

Library golden_library() {
  Circuit spa;
  spa.name = "Spa-Francorchamps « GP »";
  spa.bbox = {50.43, 50.45, 5.96, 5.99};
  spa.finish = Seg{{50.4372, 5.9714}, {50.4375, 5.9719}};
  spa.splits = {Seg{{50.4401, 5.9650}, {50.4403, 5.9655}},
                Seg{{50.4301, 5.9801}, {50.4304, 5.9806}}};
  spa.georef = GeoTransform{50.437, 5.971, -12.5, 0.9995};
  Circuit karting;
  karting.name = "Karting \"Mariembourg\"";
  karting.bbox = {50.094, 50.097, 4.515, 4.521};
  karting.finish = Seg{{50.0951, 4.5172}, {50.0953, 4.5175}};
  karting.splits = {Seg{{50.0962, 4.5191}, {50.0964, 4.5193}}};
  karting.georef = GeoTransform{50.095, 4.518, 90.0, 1.25};
  return Library{{spa, karting}};
}

template <class T, class F>
std::string compact(const T& v, F&& write) {
  return json::write_document(v, json::Form::Compact, std::forward<F>(write));
}

TEST(CircuitLibraryGolden, ReadsToTheLibraryAndWritesBackByteForByte) {
  const auto golden = testing::golden_path(kGoldenFile);
  const std::string bytes = testing::file_bytes(golden);
  ASSERT_FALSE(bytes.empty());
  const auto read = read_circuit_library_file(golden);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_TRUE(*read == golden_library());
  TempDir dir("vexo_circuits_golden");
  ASSERT_TRUE(write_circuit_library_file(dir / kGoldenFile, *read).ok());
  EXPECT_EQ(testing::file_bytes(dir / kGoldenFile), bytes);
}

TEST(CircuitLibraryGolden, TheLibrarySetsEveryStoredMember) {
  const Library library = golden_library();
  std::vector<std::pair<std::string, std::string>> set_and_fresh = {
      {compact(library, write_library), compact(Library{}, write_library)}};
  for (const Circuit& c : library.circuits) {
    set_and_fresh.emplace_back(compact(c, write_circuit), compact(Circuit{}, write_circuit));
    set_and_fresh.emplace_back(compact(*c.finish, write_seg), compact(Seg{}, write_seg));
    for (const Seg& s : c.splits) {
      set_and_fresh.emplace_back(compact(s, write_seg), compact(Seg{}, write_seg));
    }
    set_and_fresh.emplace_back(compact(*c.georef, write_geo_transform),
                               compact(GeoTransform{}, write_geo_transform));
  }
  for (const auto& [set, fresh] : set_and_fresh) {
    EXPECT_EQ(testing::members_at_default(set, fresh), std::vector<std::string>{}) << set;
  }
}

// Run once by hand to make the file (see testing/golden_file.h); never in the suite.
TEST(CircuitLibraryGolden, DISABLED_WriteGoldenFiles) {
  testing::put_file_bytes(testing::golden_path(kGoldenFile),
                          circuit_library_bytes(golden_library()));
}

}  // namespace
}  // namespace vexo
