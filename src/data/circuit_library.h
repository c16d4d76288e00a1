#pragma once
// The circuit library: per circuit a geographic zone, the finish line, the split lines and
// the track georeference, kept in the per-user file "circuits.json".
//
// Stored form, members in this order, every key always written (absent options as null):
//   Library       circuits (missing: empty)
//   Circuit       name, bbox [south, north, west, east] (both required), finish (null),
//                 splits ([]), georef (null)
//   Seg           a, b: [latitude, longitude] each, both required
//   GeoTransform  lat0, lon0, rot_deg, scale, all required
// Each record may also be an array of its members in that order. Unknown keys are skipped,
// a repeated key is an error, and any error rejects the whole file.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/dataset.h"
#include "data/lap.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo {

struct Circuit {
  std::string name;
  std::array<double, 4> bbox{0, 0, 0, 0};  // south, north, west, east (degrees)
  std::optional<Seg> finish;
  std::vector<Seg> splits;
  std::optional<GeoTransform> georef;
  bool operator==(const Circuit&) const = default;
};

// The circuit library, in file order.
struct Library {
  std::vector<Circuit> circuits;
  bool operator==(const Library&) const = default;
};
using CircuitLibrary = Library;

// [SECTION] Stored form
void write_seg(json::Writer& w, const Seg& v);
Result<Seg> read_seg(json::Reader& r);
void write_geo_transform(json::Writer& w, const GeoTransform& v);
Result<GeoTransform> read_geo_transform(json::Reader& r);
void write_circuit(json::Writer& w, const Circuit& v);
Result<Circuit> read_circuit(json::Reader& r);
void write_library(json::Writer& w, const Library& v);
Result<Library> read_library(json::Reader& r);

// The whole file in the writer's pretty form, and back.
std::string circuit_library_bytes(const Library& library);
Result<Library> parse_circuit_library(std::string_view bytes);

// [SECTION] The file
// The profile folder (`USERPROFILE`, else `HOME`, else the password database's home), then
// ".vexoviewer/circuits.json"; absent when the user has none.
std::optional<std::filesystem::path> circuit_library_path();

// The file's library; an error when it cannot be read or is not a library.
Result<Library> read_circuit_library_file(const std::filesystem::path& path);

// Creates the folder when missing and replaces the file through a temporary. An existing
// file that is not a readable library is first moved aside to "<name>.bak", so what the
// user had there survives. A library holding a non-finite number is refused (it would be
// written as null and make the whole file unreadable next time); the old file then stays.
Result<void> write_circuit_library_file(const std::filesystem::path& path, const Library& library);

// [SECTION] Lookups and edits
// The first circuit whose name, trimmed and lower-cased, equals `name` trimmed and
// lower-cased; a blank `name` matches nothing.
std::optional<std::size_t> find_circuit_by_name(const Library& library, std::string_view name);

// Replaces the circuit of the same name in place, else appends it.
void upsert_circuit(Library& library, Circuit circuit);

// [SECTION] GPS fixes
// What the valid fixes of a latitude/longitude pair say: over the first min(sizes) samples,
// those with both values finite and not both exactly zero.
struct FixSummary {
  std::size_t count = 0;
  double mean_lat = 0.0, mean_lon = 0.0;
  double min_lat = 0.0, max_lat = 0.0, min_lon = 0.0, max_lon = 0.0;
};
std::optional<FixSummary> summarise_fixes(std::span<const double> lat, std::span<const double> lon);

// The fixes of the session's best latitude/longitude pair; absent without a pair.
std::optional<FixSummary> position_fixes(const Dataset& ds);

// The zone saved for a track: its extent widened by a tenth plus 0.0001° on each side.
std::array<double, 4> circuit_zone(const FixSummary& fixes);

// The first circuit whose zone holds the point, bounds included.
std::optional<std::size_t> circuit_containing(const Library& library, double lat, double lon);

}  // namespace vexo
