/*
 * Converts the circuit library between memory, JSON text and a file, and relates circuits to
 * recorded positions. Each stored record has one field table shared by its writer and reader, and
 * the tables nest through codecs from the library down to its segments. Loading runs from file
 * bytes through the parser to a Library; saving checks the numbers before it touches the disk.
 * Position fixes are reduced to a summary, from which a zone is made, and points are looked up in
 * the stored zones.
 */
#include "data/circuit_library.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "base/atomic_file.h"
#include "base/platform.h"
#include "base/unicode.h"
#include "data/lap_config_json.h"
#include "data/position_source.h"
#include "json/json_record.h"

namespace vexo {
namespace {

bool finite_seg(const Seg& s) {
  return std::isfinite(s.a[0]) && std::isfinite(s.a[1]) && std::isfinite(s.b[0]) &&
         std::isfinite(s.b[1]);
}

// Covers each number that circuit_table stores, nested records included; a numeric field added
// there needs a check here too.
bool finite_circuit(const Circuit& c) {
  if (!std::all_of(c.bbox.begin(), c.bbox.end(), [](double v) { return std::isfinite(v); })) {
    return false;
  }
  if (c.finish && !finite_seg(*c.finish)) return false;
  if (!std::all_of(c.splits.begin(), c.splits.end(), finite_seg)) return false;
  if (c.georef) {
    const GeoTransform& g = *c.georef;
    if (!std::isfinite(g.lat0) || !std::isfinite(g.lon0) || !std::isfinite(g.rot_deg) ||
        !std::isfinite(g.scale)) {
      return false;
    }
  }
  return true;
}

// Both sides of a name comparison go through this, so "  Nord " and "NORD" count as the same
// circuit.
std::string folded_name(std::string_view name) {
  return unicode::to_lower(unicode::trim(name));
}

template <class Self>
auto geo_transform_table(Self& v) {
  using json::required;
  return json::table(required<json::F64>("lat0", v.lat0), required<json::F64>("lon0", v.lon0),
                     required<json::F64>("rot_deg", v.rot_deg),
                     required<json::F64>("scale", v.scale));
}

template <class Self>
auto circuit_table(Self& v) {
  using json::with_default;
  using SegCodec = json::Codec<read_seg, write_seg>;
  using GeoCodec = json::Codec<read_geo_transform, write_geo_transform>;
  return json::table(json::required<json::Text>("name", v.name),
                     json::required<json::Array<json::F64, 4>>("bbox", v.bbox),
                     with_default<json::Optional<SegCodec>>("finish", v.finish),
                     with_default<json::List<SegCodec>>("splits", v.splits),
                     with_default<json::Optional<GeoCodec>>("georef", v.georef));
}

template <class Self>
auto library_table(Self& v) {
  using CircuitCodec = json::Codec<read_circuit, write_circuit>;
  return json::table(json::with_default<json::List<CircuitCodec>>("circuits", v.circuits));
}

}  // namespace

// A segment has the lap gate's form; its errors name the segment.
void write_seg(json::Writer& w, const Seg& v) {
  json::write_record(w, point_pair_table(v));
}

Result<Seg> read_seg(json::Reader& r) {
  return json::read_with<Seg>(r, "struct Seg", point_pair_table<Seg>);
}

void write_geo_transform(json::Writer& w, const GeoTransform& v) {
  json::write_record(w, geo_transform_table(v));
}

Result<GeoTransform> read_geo_transform(json::Reader& r) {
  return json::read_with<GeoTransform>(r, "struct GeoTransform", geo_transform_table<GeoTransform>);
}

void write_circuit(json::Writer& w, const Circuit& v) {
  json::write_record(w, circuit_table(v));
}

Result<Circuit> read_circuit(json::Reader& r) {
  return json::read_with<Circuit>(r, "struct Circuit", circuit_table<Circuit>);
}

void write_library(json::Writer& w, const Library& v) {
  json::write_record(w, library_table(v));
}

Result<Library> read_library(json::Reader& r) {
  return json::read_with<Library>(r, "struct Library", library_table<Library>);
}

std::string circuit_library_bytes(const Library& library) {
  return json::write_document(library, json::Form::Pretty, write_library);
}

Result<Library> parse_circuit_library(std::string_view bytes) {
  return json::read_document(bytes, read_library);
}

std::optional<std::filesystem::path> circuit_library_path() {
  auto home = platform::user_profile_dir();
  if (!home) return std::nullopt;
  return *home / ".vexoviewer" / "circuits.json";
}

Result<Library> read_circuit_library_file(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::move(bytes).take_error();
  // This is a view of the bytes, not a copy, so the buffer has to stay alive until parsing is
  // done.
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return parse_circuit_library(text);
}

Result<void> write_circuit_library_file(const std::filesystem::path& path, const Library& library) {
  // Checked before any change on disk, so a refused library leaves the folder and the old file as
  // they were.
  if (!std::all_of(library.circuits.begin(), library.circuits.end(), finite_circuit)) {
    return Err("a coordinate is not a finite number");
  }
  std::error_code ec;
  // A bare file name has no parent folder, so there is nothing to create.
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return Err(ec.message());
  }
  // Any failure to read or parse the existing file counts, not just bad JSON. A file that loads is
  // replaced without a backup.
  if (std::filesystem::exists(path, ec) && !read_circuit_library_file(path)) {
    std::filesystem::path backup = path;
    // Appends to the whole name instead of replacing the extension: "circuits.json" becomes
    // "circuits.json.bak".
    backup += ".bak";
    std::filesystem::rename(path, backup, ec);
    // Returning here keeps the write below from replacing a file that could not be moved aside.
    if (ec) return Err(ec.message());
  }
  return write_file_atomic(path, circuit_library_bytes(library));
}

std::optional<std::size_t> find_circuit_by_name(const Library& library, std::string_view name) {
  const std::string wanted = folded_name(name);
  if (wanted.empty()) return std::nullopt;
  for (std::size_t i = 0; i < library.circuits.size(); ++i) {
    if (folded_name(library.circuits[i].name) == wanted) return i;
  }
  return std::nullopt;
}

void upsert_circuit(Library& library, Circuit circuit) {
  // The match ignores case and outer white space, and the new circuit replaces the old one whole,
  // its spelling of the name included; finish, splits and georef are not merged. A blank name
  // finds nothing, so it is appended each time.
  if (auto index = find_circuit_by_name(library, circuit.name)) {
    library.circuits[*index] = std::move(circuit);
  } else {
    library.circuits.push_back(std::move(circuit));
  }
}

std::optional<FixSummary> summarise_fixes(std::span<const double> lat,
                                          std::span<const double> lon) {
  const std::size_t n = std::min(lat.size(), lon.size());
  FixSummary s;
  double sum_lat = 0.0, sum_lon = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = lat[i], b = lon[i];
    if (!std::isfinite(a) || !std::isfinite(b)) continue;
    // Only the exact pair 0, 0 is dropped; a fix on the equator with a non-zero longitude still
    // counts.
    if (a == 0.0 && b == 0.0) continue;
    // The first valid fix seeds the extremes, since the zero defaults would otherwise stretch
    // them. Latitudes {0, 48, NaN, 50} with longitudes {0, 2, 2, 4} give a count of 2, means of 49
    // and 3, and a latitude range of 48 to 50.
    if (s.count == 0) {
      s.min_lat = s.max_lat = a;
      s.min_lon = s.max_lon = b;
    } else {
      s.min_lat = std::min(s.min_lat, a);
      s.max_lat = std::max(s.max_lat, a);
      s.min_lon = std::min(s.min_lon, b);
      s.max_lon = std::max(s.max_lon, b);
    }
    sum_lat += a;
    sum_lon += b;
    ++s.count;
  }
  // Also keeps the divisions below from dividing by zero.
  if (s.count == 0) return std::nullopt;
  s.mean_lat = sum_lat / static_cast<double>(s.count);
  s.mean_lon = sum_lon / static_cast<double>(s.count);
  return s;
}

std::optional<FixSummary> position_fixes(const Dataset& ds) {
  const auto pair = best_position_channel_indices(ds);
  if (!pair) return std::nullopt;
  return summarise_fixes(ds.channels[pair->first].values, ds.channels[pair->second].values);
}

std::array<double, 4> circuit_zone(const FixSummary& fixes) {
  // Latitudes from 48.0 to 48.01 get a margin of 0.001 + 0.0001 = 0.0011, so the zone runs from
  // 47.9989 to 48.0111. The fixed part gives a single point a zone with some area.
  const double margin_lat = (fixes.max_lat - fixes.min_lat) * 0.1 + 0.0001;
  const double margin_lon = (fixes.max_lon - fixes.min_lon) * 0.1 + 0.0001;
  return {fixes.min_lat - margin_lat, fixes.max_lat + margin_lat, fixes.min_lon - margin_lon,
          fixes.max_lon + margin_lon};
}

std::optional<std::size_t> circuit_containing(const Library& library, double lat, double lon) {
  for (std::size_t i = 0; i < library.circuits.size(); ++i) {
    const auto& box = library.circuits[i].bbox;
    // The box order is south, north, west, east, as circuit_zone returns it. Where zones overlap,
    // the circuit earlier in the library wins, and a NaN coordinate fails the comparisons and
    // matches none.
    if (box[0] <= lat && lat <= box[1] && box[2] <= lon && lon <= box[3]) return i;
  }
  return std::nullopt;
}

}  // namespace vexo
