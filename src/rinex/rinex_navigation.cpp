/*
 * Turns the text of a RINEX 3 navigation file into lists of GPS ephemerides, one list per
 * satellite. A single position runs through the text: the header is read up to its end line, then
 * each record's first line is taken together with its orbit lines, so that records of other
 * systems are passed over whole. GPS records are decoded field by field, and one that fails a
 * check is dropped without failing the file. The lists are sorted at the end, and an empty table
 * becomes an error.
 */
#include "rinex/rinex_navigation.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <limits>
#include <optional>

#include "i18n/i18n.h"
#include "rinex/rinex_fields.h"

namespace vexo::rinex {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSecondsPerWeek = 604800;
constexpr double kGpsWeekOrigin = 315964800;  // 1980-01-06 from 1970-01-01

// Broadcast orbit lines that follow a record's first line.
constexpr std::size_t kGpsOrbitLines = 7;
constexpr std::size_t kShortOrbitLines = 3;  // GLONASS and SBAS

using Orbit = std::array<std::string_view, kGpsOrbitLines>;

std::string_view header_label(std::string_view line) {
  return line.size() > 60 ? trim(slice(line, 60, line.size())) : std::string_view{};
}

// toc from the epoch words of bytes 3 to 23: six integers forming a calendar date.
std::optional<double> record_epoch(std::string_view first) {
  // The slice is empty unless the line holds 23 bytes, and then there are too few words. Only the
  // date is range-checked, not the time of day.
  const auto w = words(slice(first, 3, 23));
  if (w.size() < 6) return std::nullopt;
  std::array<std::int64_t, 6> v{};
  for (std::size_t k = 0; k < v.size(); ++k) {
    const auto n = parse_integer(w[k]);
    if (!n) return std::nullopt;
    v[k] = *n;
  }
  if (!valid_date(v[0], v[1], v[2])) return std::nullopt;
  return static_cast<double>(days_from_civil(v[0], v[1], v[2])) * 86400.0 +
         static_cast<double>(v[3]) * 3600.0 + static_cast<double>(v[4]) * 60.0 +
         static_cast<double>(v[5]);
}

std::optional<std::pair<std::uint8_t, GpsEphemeris>> read_gps_record(std::string_view first,
                                                                     const Orbit& orbit) {
  const auto prn = parse_u8(slice(first, 1, 3));
  if (!prn || *prn == 0) return std::nullopt;
  const auto toc = record_epoch(first);
  if (!toc) return std::nullopt;
  const double toe_seconds = nav_field(orbit[2], 0);
  const double week = nav_field(orbit[4], 2);
  // `toe` is the sort key and needs both parts: week 2200 with 345600 seconds gives 345600 + 2200
  // * 604800 + 315964800 = 1646870400, which is 2022-03-10 00:00.
  if (!std::isfinite(toe_seconds) || !std::isfinite(week)) return std::nullopt;
  // On the first line field 0 overlaps the epoch, so the clock terms start at field 1. A field
  // that cannot be read is stored as NaN; in `sqrt_a` or `health` that NaN makes the test below
  // refuse the record.
  const GpsEphemeris eph{
      .toc = *toc,
      .af0 = nav_field(first, 1),
      .af1 = nav_field(first, 2),
      .af2 = nav_field(first, 3),
      .crs = nav_field(orbit[0], 1),
      .delta_n = nav_field(orbit[0], 2),
      .m0 = nav_field(orbit[0], 3),
      .cuc = nav_field(orbit[1], 0),
      .e = nav_field(orbit[1], 1),
      .cus = nav_field(orbit[1], 2),
      .sqrt_a = nav_field(orbit[1], 3),
      .toe = toe_seconds + week * kSecondsPerWeek + kGpsWeekOrigin,
      .cic = nav_field(orbit[2], 1),
      .omega0 = nav_field(orbit[2], 2),
      .cis = nav_field(orbit[2], 3),
      .i0 = nav_field(orbit[3], 0),
      .crc = nav_field(orbit[3], 1),
      .omega = nav_field(orbit[3], 2),
      .omega_dot = nav_field(orbit[3], 3),
      .idot = nav_field(orbit[4], 0),
      .health = nav_field(orbit[5], 1),
  };
  // Below 1000 m^1/2 the orbit would lie inside the Earth: a damaged record, not a satellite.
  if (!(eph.sqrt_a > 1000) || eph.health != 0) return std::nullopt;
  return std::pair{*prn, eph};
}

}  // namespace

double nav_field(std::string_view line, std::size_t j) {
  const std::string_view field = slice_upto(line, 4 + 19 * j, 23 + 19 * j);
  if (field.empty()) return kNaN;
  std::array<char, 19> buf{};
  for (std::size_t k = 0; k < field.size(); ++k) {
    // from_chars knows no "D" exponent, so "1.5D-05" is parsed as "1.5E-05". The slice is at most
    // 19 bytes long, the size of the buffer.
    buf[k] = field[k] == 'D' || field[k] == 'd' ? 'E' : field[k];
  }
  return parse_number(std::string_view(buf.data(), field.size())).value_or(kNaN);
}

Result<EphemerisTable> read_rinex_navigation(std::string_view text) {
  std::size_t pos = 0;
  bool in_header = true;
  while (in_header && pos < text.size()) {
    const std::string_view line = next_line(text, pos);
    const std::string_view label = header_label(line);
    if (label == "END OF HEADER") {
      in_header = false;
    } else if (label == "RINEX VERSION / TYPE") {
      const double version = parse_number(slice(line, 0, 9)).value_or(0);
      // The same French text in both languages.
      if (version < 3) return Err(fmt::format("Navigation RINEX v{} (v3 attendue).", version));
    }
  }

  EphemerisTable table;
  while (pos < text.size()) {
    const std::string_view first = next_line(text, pos);
    // Orbit lines begin with a blank, so after a damaged or longer record this test moves on to
    // the next record's first line.
    if (first.size() < 23 || first.front() == ' ') continue;
    const bool short_record = first.front() == 'R' || first.front() == 'S';
    const std::size_t wanted = short_record ? kShortOrbitLines : kGpsOrbitLines;
    Orbit orbit{};
    std::size_t got = 0;
    for (; got < wanted && pos < text.size(); ++got) orbit[got] = next_line(text, pos);
    // The orbit lines are consumed by now, so leaving here keeps `pos` on the next record. A GPS
    // record cut off by the end of the text is dropped.
    if (first.front() != 'G' || got < kGpsOrbitLines) continue;
    if (auto record = read_gps_record(first, orbit)) {
      table[record->first].push_back(record->second);
    }
  }
  for (auto& [prn, list] : table) {
    std::stable_sort(list.begin(), list.end(), [](const GpsEphemeris& a, const GpsEphemeris& b) {
      return std::strong_order(a.toe, b.toe) < 0;
    });
  }
  // A satellite enters the table only together with a record, so no list in it is empty.
  if (table.empty()) {
    return Err(translate("Aucune éphéméride GPS saine dans le fichier de navigation.",
                         "No sane GPS ephemeris in the navigation file."));
  }
  return table;
}

}  // namespace vexo::rinex
