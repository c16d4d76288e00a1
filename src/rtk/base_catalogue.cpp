#include "rtk/base_catalogue.h"

// [SECTION] Text pieces and numbers shared by the EPN file and the source table
// [SECTION] EPN station coordinate file
// [SECTION] NOAA CORS site list (one ArcGIS page)
// [SECTION] NTRIP source table
// [SECTION] The three sources, ranking and cut

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstdint>
#include <map>
#include <string>

#include "base/numbers.h"
#include "base/read_cancelled.h"
#include "base/unicode.h"
#include "i18n/i18n.h"
#include "json/json_reader.h"
#include "json/json_record.h"
#include "rinex/rinex_fields.h"
#include "rtk/base_downloads.h"
#include "rtk/geodesy.h"

namespace vexo::rtk {

std::string_view network_display_name(BaseNetwork network) {
  switch (network) {
    case BaseNetwork::Euref:
      return "EUREF/EPN";
    case BaseNetwork::NoaaCors:
      return "NOAA CORS";
    case BaseNetwork::Centipede:
      return "Centipede-RTK";
  }
  return "";
}

namespace {

// [SECTION] Text pieces and numbers shared by the EPN file and the source table

// The whole piece as a decimal number; a blank around it is not part of the syntax.
std::optional<double> whole_piece_number(std::string_view piece) {
  if (piece.empty() || rinex::trim(piece).size() != piece.size()) return std::nullopt;
  return rinex::parse_number(piece);
}

std::vector<std::string_view> white_space_pieces(std::string_view line) {
  std::vector<std::string_view> pieces;
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t start = kNone;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t at = pos;
    if (unicode::is_white_space(unicode::decode_utf8(line, pos))) {
      if (start != kNone) pieces.push_back(line.substr(start, at - start));
      start = kNone;
    } else if (start == kNone) {
      start = at;
    }
  }
  if (start != kNone) pieces.push_back(line.substr(start));
  return pieces;
}

bool is_ascii_letter_or_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string ascii_lowercase_copy(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Identifiers later go into archive paths, listing matches and cache file names: only plain
// ASCII letters and digits of the lengths station names have.
bool is_plain_station_name(std::string_view name, std::size_t min_len, std::size_t max_len) {
  return name.size() >= min_len && name.size() <= max_len &&
         std::all_of(name.begin(), name.end(), is_ascii_letter_or_digit);
}

// [SECTION] EPN station coordinate file

struct PendingStation {
  std::string name;
  double x = 0, y = 0, z = 0;
  double epoch = 2010.0;
};

// "yy:ddd:sssss" as a decimal year; anything unreadable is the file's usual 2010.0.
double epn_epoch(std::string_view piece) {
  const std::size_t first = piece.find(':');
  if (first == std::string_view::npos) return 2010.0;
  const std::string_view rest = piece.substr(first + 1);
  const auto yy = whole_piece_number(piece.substr(0, first));
  const auto ddd = whole_piece_number(rest.substr(0, rest.find(':')));
  if (!yy || !ddd) return 2010.0;
  return (*yy >= 80 ? *yy + 1900 : *yy + 2000) + (*ddd - 1) / 365.25;
}

// The smallest index of three numbers that lie at the distance of the Earth's surface.
std::optional<std::size_t> position_triple(const std::vector<std::string_view>& pieces) {
  const std::size_t n = pieces.size();
  if (n < 8) return std::nullopt;
  for (std::size_t i = 2; i + 3 <= n; ++i) {
    const auto x = whole_piece_number(pieces[i]);
    const auto y = whole_piece_number(pieces[i + 1]);
    const auto z = whole_piece_number(pieces[i + 2]);
    if (!x || !y || !z) continue;
    const double r = std::sqrt(*x * *x + *y * *y + *z * *z);
    if (r >= 6'200'000.0 && r < 6'600'000.0) return i;
  }
  return std::nullopt;
}

// The velocity of a line that follows a position line: three numbers below 1 m/yr.
std::optional<std::array<double, 3>> epn_velocity(const std::vector<std::string_view>& pieces) {
  std::vector<double> values;
  for (std::size_t k = 1; k < pieces.size() && k <= 3; ++k)
    if (const auto v = whole_piece_number(pieces[k])) values.push_back(*v);
  if (values.size() != 3) return std::nullopt;
  for (const double v : values)
    if (!(std::fabs(v) < 1.0)) return std::nullopt;
  return std::array<double, 3>{values[0], values[1], values[2]};
}

BaseStation epn_base_station(const std::string& name, const StationCoordinates& c) {
  const Geodetic g = ecef_to_geodetic({c.x, c.y, c.z});
  BaseStation b;
  b.coords = c;
  b.id = name;
  b.info = "30 s";
  b.lat = g.lat * kRadToDeg;
  b.lon = g.lon * kRadToDeg;
  b.has_archive = true;
  b.network = BaseNetwork::Euref;
  return b;
}

}  // namespace

Result<std::vector<BaseStation>> parse_epn_ssc(std::string_view text) {
  const std::string decoded = unicode::to_utf8_lossy(text);
  std::map<std::string, StationCoordinates> stored;
  std::optional<PendingStation> pending;
  for (const std::string_view line : rinex::split_lines(decoded)) {
    const auto pieces = white_space_pieces(line);
    if (const auto i = position_triple(pieces)) {
      const std::string_view name = pieces[*i - 1];
      if (name.size() < 4) continue;
      pending = PendingStation{std::string(name), *whole_piece_number(pieces[*i]),
                               *whole_piece_number(pieces[*i + 1]),
                               *whole_piece_number(pieces[*i + 2]), epn_epoch(pieces.back())};
      continue;
    }
    if (!pending) continue;
    const auto v = epn_velocity(pieces);
    // Site names end up in archive listings' matches: a name of another shape still takes
    // its velocity line, so that the next station keeps its own, but is not stored.
    if (v && is_plain_station_name(pending->name, 4, 9))
      stored[pending->name] = {pending->x, pending->y, pending->z,    (*v)[0],
                               (*v)[1],    (*v)[2],    pending->epoch};
    pending.reset();
  }
  if (stored.empty()) return Err(translate("SSC EPN illisible.", "Unreadable EPN SSC."));
  std::vector<BaseStation> out;
  out.reserve(stored.size());
  for (const auto& [name, coords] : stored) out.push_back(epn_base_station(name, coords));
  return out;
}

namespace {

// [SECTION] NOAA CORS site list (one ArcGIS page)

// The answer is read as loosely typed as the service writes it: a member of another type
// than expected counts as missing, and of a repeated member the last one holds.
struct SiteAttributes {
  std::optional<std::string> site_id;
  std::optional<double> lat;
  std::optional<double> lon;
  std::optional<std::string> status;
};

Result<std::optional<std::string>> loose_string_member(json::Reader& r) {
  if (r.peek() != json::Token::String) {
    if (auto skipped = r.skip_value(); !skipped) return std::move(skipped).take_error();
    return std::optional<std::string>{};
  }
  auto s = r.read_string();
  if (!s) return std::move(s).take_error();
  return std::optional<std::string>(std::string(*s));
}

Result<std::optional<double>> loose_number_member(json::Reader& r) {
  if (r.peek() != json::Token::Number) {
    if (auto skipped = r.skip_value(); !skipped) return std::move(skipped).take_error();
    return std::optional<double>{};
  }
  auto n = r.read_number("a number");
  if (!n) return std::move(n).take_error();
  return std::optional<double>(n->as_double());
}

// Walks an object's members through `member(key)`, or skips any other value; says whether
// the value was an object.
template <class OnMember>
Result<bool> walk_loose_object(json::Reader& r, OnMember&& member) {
  if (r.peek() != json::Token::Object) {
    if (auto skipped = r.skip_value(); !skipped) return std::move(skipped).take_error();
    return false;
  }
  if (auto entered = r.enter(); !entered) return std::move(entered).take_error();
  bool first = true;
  std::string_view key;
  while (true) {
    auto more = r.next_member(first, key);
    if (!more) return std::move(more).take_error();
    if (!*more) break;
    if (auto read = member(std::string(key)); !read) return std::move(read).take_error();
  }
  if (auto left = r.leave_object(); !left) return std::move(left).take_error();
  return true;
}

template <class T>
Result<void> assign_member(Result<T> read, T& to) {
  if (!read) return std::move(read).take_error();
  to = std::move(*read);
  return Ok();
}

// None when the value is not an object.
Result<std::optional<SiteAttributes>> read_site_attributes(json::Reader& r) {
  SiteAttributes a;
  auto walked = walk_loose_object(r, [&](const std::string& key) -> Result<void> {
    if (key == "SITEID") return assign_member(loose_string_member(r), a.site_id);
    if (key == "LAT") return assign_member(loose_number_member(r), a.lat);
    if (key == "LON") return assign_member(loose_number_member(r), a.lon);
    if (key == "STATUS") return assign_member(loose_string_member(r), a.status);
    return r.skip_value();
  });
  if (!walked) return std::move(walked).take_error();
  if (!*walked) return std::optional<SiteAttributes>{};
  return std::optional<SiteAttributes>(std::move(a));
}

// An element's "attributes", when it is an object holding one.
Result<std::optional<SiteAttributes>> read_feature(json::Reader& r) {
  std::optional<SiteAttributes> attributes;
  auto walked = walk_loose_object(r, [&](const std::string& key) -> Result<void> {
    if (key != "attributes") return r.skip_value();
    return assign_member(read_site_attributes(r), attributes);
  });
  if (!walked) return std::move(walked).take_error();
  return attributes;
}

std::optional<BaseStation> noaa_base_station(const SiteAttributes& a) {
  if (!a.site_id || !a.lat || !a.lon) return std::nullopt;
  const std::string status = a.status.value_or("");
  if (ascii_lowercase_copy(status).find("decommission") != std::string::npos) return std::nullopt;
  // The id goes into archive paths and a cache file name: four letters or digits, as the
  // network names its sites.
  std::string id = ascii_lowercase_copy(*a.site_id);
  if (!is_plain_station_name(id, 4, 4)) return std::nullopt;
  BaseStation b;
  b.id = std::move(id);
  b.info = status;
  b.lat = *a.lat;
  b.lon = *a.lon;
  b.has_archive = true;
  b.network = BaseNetwork::NoaaCors;
  return b;
}

Result<NoaaPage> read_features(json::Reader& r) {
  NoaaPage page;
  if (r.peek() != json::Token::Array) {
    if (auto skipped = r.skip_value(); !skipped) return std::move(skipped).take_error();
    return page;
  }
  auto walked = json::read_sequence(r, "a sequence", [&](std::size_t) -> Result<void> {
    auto feature = read_feature(r);
    if (!feature) return std::move(feature).take_error();
    ++page.feature_count;
    if (*feature)
      if (auto station = noaa_base_station(**feature)) page.stations.push_back(*station);
    return Ok();
  });
  if (!walked) return std::move(walked).take_error();
  return page;
}

Result<NoaaPage> read_noaa_page(json::Reader& r) {
  NoaaPage page;
  bool exceeded = false;
  auto walked = walk_loose_object(r, [&](const std::string& key) -> Result<void> {
    if (key == "features") {
      auto features = read_features(r);
      if (!features) return std::move(features).take_error();
      page.stations = std::move(features->stations);
      page.feature_count = features->feature_count;
      return Ok();
    }
    if (key == "exceededTransferLimit") {
      exceeded = r.peek() == json::Token::True;
      return r.skip_value();
    }
    return r.skip_value();
  });
  if (!walked) return std::move(walked).take_error();
  page.exceeded_transfer_limit = exceeded;
  return page;
}

}  // namespace

Result<NoaaPage> parse_noaa_cors_page(std::string_view json_text) {
  auto page = json::read_document(json_text, read_noaa_page);
  if (!page) return Err(fmt::format("JSON ArcGIS : {}", page.error()));
  return page;
}

// [SECTION] NTRIP source table

Result<std::vector<BaseStation>> parse_ntrip_sourcetable(std::string_view text) {
  const std::string decoded = unicode::to_utf8_lossy(text);
  std::vector<BaseStation> out;
  for (const std::string_view line : rinex::split_lines(decoded)) {
    if (!line.starts_with("STR;")) continue;
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
      const std::size_t end = line.find(';', start);
      fields.push_back(line.substr(start, end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    if (fields.size() < 11) continue;
    const auto lat = whole_piece_number(fields[9]);
    const auto lon = whole_piece_number(fields[10]);
    if (!lat || !lon || (*lat == 0 && *lon == 0)) continue;
    BaseStation b;
    b.id = std::string(fields[1]);
    b.info = translate("temps réel (NTRIP) seulement", "real-time (NTRIP) only");
    b.lat = *lat;
    b.lon = *lon;
    b.has_archive = false;
    b.network = BaseNetwork::Centipede;
    out.push_back(std::move(b));
  }
  if (out.empty()) return Err("sourcetable vide.");
  return out;
}

// [SECTION] The three sources, ranking and cut

namespace {

using SourceStations = Result<std::vector<BaseStation>>;

constexpr std::size_t kMaxArchiveBases = 12;
constexpr std::size_t kMaxRealTimeBases = 5;
constexpr std::size_t kMaxNoaaOffset = 20'000;

std::string_view catalogue_body_view(const Bytes& body) {
  return {reinterpret_cast<const char*>(body.data()), body.size()};
}

// The network's whole coordinate file: a few hundred stations, each solution on two lines.
SourceStations fetch_epn_stations(const RtkServices& services) {
  const std::string url =
      services.addresses.epn_station_file + "/pub/station/coord/EPN/EPN_A_IGS14.SSC";
  auto body = http_get_with_retry(services, url, kListingBodyCap);
  if (!body) return std::move(body).take_error();
  if (!*body) return Err(is_english() ? "SSC file not found" : "fichier SSC introuvable");
  return parse_epn_ssc(catalogue_body_view(**body));
}

// All pages or nothing: a failure on any page drops the sites of the earlier ones.
SourceStations fetch_noaa_cors_sites(const RtkServices& services) {
  std::vector<BaseStation> sites;
  std::size_t offset = 0;
  while (true) {
    if (services.stop.stop_requested()) return read_cancelled();
    const std::string url = fmt::format(
        "{}/C8EMgrsFcRFL6LrL/arcgis/rest/services/NOAA_CORS_Network_Test/FeatureServer/0/"
        "query?where=1%3D1&outFields=SITEID,LAT,LON,STATUS&returnGeometry=false&"
        "resultOffset={}&f=json",
        services.addresses.noaa_cors_sites, offset);
    auto body = http_get_with_retry(services, url, kSmallBodyCap);
    if (!body) return std::move(body).take_error();
    if (!*body) return Err("service ArcGIS introuvable");
    auto page = parse_noaa_cors_page(catalogue_body_view(**body));
    if (!page) return std::move(page).take_error();
    sites.insert(sites.end(), page->stations.begin(), page->stations.end());
    offset += page->feature_count;
    if (!page->exceeded_transfer_limit || page->feature_count == 0 || offset > kMaxNoaaOffset)
      break;
  }
  if (sites.empty()) return Err("catalogue vide.");
  return sites;
}

// The caster speaks NTRIP, which has no TLS: plain http for this one request.
SourceStations fetch_caster_stations(const RtkServices& services) {
  auto body =
      http_get_with_retry(services, services.addresses.ntrip_caster + "/", kSmallBodyCap, true);
  if (!body) return std::move(body).take_error();
  if (!*body) return Err("caster injoignable");
  return parse_ntrip_sourcetable(catalogue_body_view(**body));
}

double great_circle_km(double lat0_deg, double lon0_deg, double lat_deg, double lon_deg) {
  const double phi0 = lat0_deg * kDegToRad;
  const double phi = lat_deg * kDegToRad;
  const double dphi = (lat_deg - lat0_deg) * kDegToRad;
  const double dlambda = (lon_deg - lon0_deg) * kDegToRad;
  const double s = std::sin(dphi / 2);
  const double t = std::sin(dlambda / 2);
  // Rounding can lift the antipode's term just above 1, where asin has no value.
  const double h = std::min(1.0, s * s + std::cos(phi0) * std::cos(phi) * t * t);
  return 12742.0 * std::asin(std::sqrt(h));
}

}  // namespace

std::vector<BaseStation> rank_base_stations(std::vector<BaseStation> stations, double lat_deg,
                                            double lon_deg) {
  for (BaseStation& b : stations) b.distance_km = great_circle_km(lat_deg, lon_deg, b.lat, b.lon);
  std::stable_sort(stations.begin(), stations.end(),
                   [](const BaseStation& a, const BaseStation& b) {
                     return std::strong_order(a.distance_km, b.distance_km) < 0;
                   });
  std::vector<BaseStation> kept;
  std::size_t archives = 0;
  std::size_t real_time = 0;
  for (BaseStation& b : stations) {
    std::size_t& count = b.has_archive ? archives : real_time;
    if (count >= (b.has_archive ? kMaxArchiveBases : kMaxRealTimeBases)) continue;
    ++count;
    kept.push_back(std::move(b));
  }
  return kept;
}

Result<BaseCatalogue> fetch_base_catalogue(const RtkServices& services, double lat_deg,
                                           double lon_deg) {
  struct Source {
    std::string_view prefix;
    SourceStations (*fetch)(const RtkServices&);
  };
  static constexpr Source kSources[] = {{"EUREF : {}", fetch_epn_stations},
                                        {"NOAA CORS : {}", fetch_noaa_cors_sites},
                                        {"Centipede : {}", fetch_caster_stations}};
  std::vector<BaseStation> gathered;
  std::vector<std::string> warnings;
  for (const Source& source : kSources) {
    if (services.stop.stop_requested()) return read_cancelled();
    auto stations = source.fetch(services);
    if (!stations) {
      warnings.push_back(fmt::format(fmt::runtime(source.prefix), stations.error()));
      continue;
    }
    gathered.insert(gathered.end(), std::make_move_iterator(stations->begin()),
                    std::make_move_iterator(stations->end()));
  }
  if (services.stop.stop_requested()) return read_cancelled();
  if (gathered.empty())
    return Err(fmt::format(
        "{} {}", translate("Aucun catalogue de bases accessible.", "No base catalogue reachable."),
        fmt::join(warnings, " — ")));
  return BaseCatalogue{rank_base_stations(std::move(gathered), lat_deg, lon_deg),
                       std::move(warnings)};
}

}  // namespace vexo::rtk
