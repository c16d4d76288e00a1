#include "rinex/rinex_observations.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "i18n/i18n.h"
#include "rinex/rinex_fields.h"

namespace vexo::rinex {

namespace {

using Lines = std::vector<std::string_view>;

struct Header {
  double version = 0;
  std::optional<std::array<double, 3>> approx_position;
  std::vector<std::string_view> v3_types;  // GPS only
  std::vector<std::string_view> v2_types;
  std::size_t body_start = 0;  // lines.size() when the header never ends
};

// Column indices of the codes of `priority` found in `types`, in priority order.
template <std::size_t N>
std::vector<std::size_t> pick_columns(const std::vector<std::string_view>& types,
                                      const std::array<std::string_view, N>& priority) {
  std::vector<std::size_t> columns;
  for (const std::string_view code : priority) {
    const auto it = std::find(types.begin(), types.end(), code);
    if (it != types.end()) columns.push_back(static_cast<std::size_t>(it - types.begin()));
  }
  return columns;
}

void append_words(std::vector<std::string_view>& to, std::string_view field) {
  for (const std::string_view w : words(field)) to.push_back(w);
}

Result<Header> read_header(const Lines& lines) {
  Header h;
  h.body_start = lines.size();
  bool gps_types = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string_view label = line.size() > 60 ? trim(slice(line, 60, line.size())) : "";
    if (label == "END OF HEADER") {
      h.body_start = i + 1;
      break;
    }
    if (label == "RINEX VERSION / TYPE") {
      h.version = parse_number(slice(line, 0, 9)).value_or(0);
      const std::string_view type = slice(line, 20, 21);
      if (type != "O") {
        return Err(
            is_english()
                ? fmt::format("RINEX file of type “{}” (observations expected).", type)
                : fmt::format("Fichier RINEX de type « {} » (observations attendues).", type));
      }
    } else if (label == "APPROX POSITION XYZ") {
      const auto w = words(slice(line, 0, 60));
      if (w.size() >= 3) {
        const auto x = parse_number(w[0]), y = parse_number(w[1]), z = parse_number(w[2]);
        if (x && y && z) h.approx_position = std::array<double, 3>{*x, *y, *z};
      }
    } else if (label == "SYS / # / OBS TYPES") {
      gps_types = line.front() == 'G' || (line.front() == ' ' && gps_types);
      if (gps_types) append_words(h.v3_types, slice(line, 7, 60));
    } else if (label == "# / TYPES OF OBSERV") {
      append_words(h.v2_types, slice(line, 6, 60));
    }
  }
  return h;
}

double epoch_time(std::int64_t y, std::int64_t mo, std::int64_t d, std::int64_t h, std::int64_t mi,
                  double s) {
  return static_cast<double>(days_from_civil(y, mo, d)) * 86400.0 +
         static_cast<double>(h) * 3600.0 + static_cast<double>(mi) * 60.0 + s;
}

// The first usable value in column order; nullopt when none is.
template <class Get>
std::optional<double> first_usable(const std::vector<std::size_t>& columns, Get get) {
  for (const std::size_t c : columns) {
    if (const auto v = get(c)) return v;
  }
  return std::nullopt;
}

std::optional<double> usable(std::string_view field) {
  auto v = parse_f14_3(field);
  if (!v) {
    const std::string_view s = trim(field);
    v = parse_fixed_point(s);
    if (!v) v = parse_number(s);
  }
  if (!v || *v == 0) return std::nullopt;
  return v;
}

// Lines left from `at` to the end, capped at `n`: counts come from the file and may lie.
std::size_t skip(const Lines& lines, std::size_t at, std::uint64_t n) {
  const std::size_t left = lines.size() - std::min(at, lines.size());
  return at + static_cast<std::size_t>(std::min<std::uint64_t>(n, left));
}

struct Columns {
  std::vector<std::size_t> l1, l2;
};

Error v3_epoch_error(int which) {
  static constexpr const char* fr[] = {"époque : année", "époque : mois",   "époque : jour",
                                       "époque : heure", "époque : minute", "époque : seconde"};
  static constexpr const char* en[] = {"epoch: year", "epoch: month",  "epoch: day",
                                       "epoch: hour", "epoch: minute", "epoch: second"};
  return Err(translate(fr[which], en[which]));
}

Result<std::vector<ObsEpoch>> read_v3_body(const Lines& lines, std::size_t i, const Columns& cols,
                                           double start, double end) {
  std::vector<ObsEpoch> epochs;
  while (i < lines.size()) {
    const std::string_view line = lines[i++];
    if (line.empty() || line.front() != '>') continue;
    const auto w = words(line.substr(1));
    std::int64_t date[5] = {};
    for (int k = 0; k < 5; ++k) {
      const auto v = k < static_cast<int>(w.size()) ? parse_integer(w[k]) : std::nullopt;
      if (!v) return v3_epoch_error(k);
      date[k] = *v;
    }
    const auto seconds = w.size() > 5 ? parse_number(w[5]) : std::nullopt;
    if (!seconds) return v3_epoch_error(5);
    if (!valid_date(date[0], date[1], date[2])) {
      return Err(translate("époque : date invalide", "epoch: invalid date"));
    }
    const auto flag = w.size() > 6 ? parse_unsigned(w[6]) : std::nullopt;
    const std::uint64_t count = (w.size() > 7 ? parse_unsigned(w[7]) : std::nullopt).value_or(0);
    const std::size_t next = skip(lines, i, count);
    if (flag && *flag >= 2) {  // special event records
      i = next;
      continue;
    }
    const double time = epoch_time(date[0], date[1], date[2], date[3], date[4], *seconds);
    if (time >= start && time <= end) {
      ObsEpoch epoch{.sats = {}, .time = time};
      epoch.sats.reserve(std::min<std::size_t>(next - i, 64));
      for (std::size_t s = i; s < next; ++s) {
        const std::string_view sat = lines[s];
        if (sat.empty() || sat.front() != 'G') continue;
        const auto prn = parse_u8(slice(sat, 1, 3));
        if (!prn || *prn == 0) continue;
        const auto obs = [&](std::size_t c) {
          return usable(slice_upto(sat, 3 + 16 * c, 17 + 16 * c));
        };
        const auto c1 = first_usable(cols.l1, obs);
        if (!c1) continue;
        epoch.sats.push_back({.prn = *prn, .c1 = *c1, .p2 = first_usable(cols.l2, obs)});
      }
      if (!epoch.sats.empty()) epochs.push_back(std::move(epoch));
    }
    i = next;
  }
  return epochs;
}

std::vector<ObsEpoch> read_v2_body(const Lines& lines, std::size_t i, const Columns& cols,
                                   std::size_t type_count, double start, double end) {
  const std::size_t per_sat = (type_count + 4) / 5;
  std::vector<ObsEpoch> epochs;
  std::string sat_list;
  while (i < lines.size()) {
    const std::string_view line = lines[i++];
    const auto count = parse_unsigned(slice(line, 29, 32));
    if (!count) continue;
    const auto flag = parse_integer(line.size() < 29 ? std::string_view("9") : slice(line, 28, 29));
    if (!flag || *flag >= 2) {
      i = skip(lines, i, *count);
      continue;
    }
    std::int64_t date[5] = {};
    bool readable = true;
    for (int k = 0; k < 5 && readable; ++k) {
      const auto v = parse_integer(slice(line, 1 + 3 * k, 3 + 3 * k));
      readable = v.has_value();
      date[k] = v.value_or(0);
    }
    if (!readable) continue;
    date[0] += date[0] < 80 ? 2000 : 1900;
    if (!valid_date(date[0], date[1], date[2])) continue;
    const double seconds = parse_number(slice(line, 15, 26)).value_or(0);

    sat_list.assign(slice_upto(line, 32, 68));
    for (std::uint64_t remaining = *count; remaining > 12 && i < lines.size(); remaining -= 12) {
      sat_list += slice_upto(lines[i++], 32, 68);
    }
    const double time = epoch_time(date[0], date[1], date[2], date[3], date[4], seconds);
    if (time < start || time > end) {
      i = skip(lines, i, *count * per_sat);
      continue;
    }
    ObsEpoch epoch{.sats = {}, .time = time};
    epoch.sats.reserve(std::min<std::uint64_t>(*count, 64));
    for (std::uint64_t s = 0; s < *count && i < lines.size(); ++s) {
      // Only the values the priority lists ask for are parsed, straight from their lines.
      const std::size_t first_line = i;
      i = skip(lines, i, per_sat);
      const std::size_t values_read = std::min(type_count, 5 * (i - first_line));
      const std::string_view id = s < sat_list.size() / 3 ? slice(sat_list, 3 * s, 3 * s + 3) : "";
      if (id.size() != 3 || (id[0] != 'G' && id[0] != ' ')) continue;
      const auto prn = parse_u8(id.substr(1));
      if (!prn) continue;
      const auto value = [&](std::size_t c) -> std::optional<double> {
        if (c >= values_read) return std::nullopt;
        const std::size_t k = c % 5;
        return usable(slice_upto(lines[first_line + c / 5], 16 * k, 16 * k + 14));
      };
      const auto c1 = first_usable(cols.l1, value);
      if (!c1) continue;
      epoch.sats.push_back({.prn = *prn, .c1 = *c1, .p2 = first_usable(cols.l2, value)});
    }
    if (!epoch.sats.empty()) epochs.push_back(std::move(epoch));
  }
  return epochs;
}

constexpr std::array<std::string_view, 4> kV3L1 = {"C1C", "C1W", "C1P", "C1X"};
constexpr std::array<std::string_view, 6> kV3L2 = {"C2W", "C2P", "C2L", "C2X", "C2S", "C2C"};
constexpr std::array<std::string_view, 2> kV2L1 = {"P1", "C1"};
constexpr std::array<std::string_view, 2> kV2L2 = {"P2", "C2"};

}  // namespace

Result<RinexObservations> read_rinex_observations(std::string_view text, double window_start,
                                                  double window_end) {
  const Lines lines = split_lines(text);
  auto header = read_header(lines);
  if (!header) return std::move(header).take_error();
  RinexObservations out{.approx_position = header->approx_position, .epochs = {}};
  if (header->version >= 3.0) {
    const Columns cols{pick_columns(header->v3_types, kV3L1),
                       pick_columns(header->v3_types, kV3L2)};
    if (cols.l1.empty())
      return Err(translate("Aucun code C1 GPS dans l'en-tête RINEX.",
                           "No GPS C1 code in the RINEX header."));
    auto epochs = read_v3_body(lines, header->body_start, cols, window_start, window_end);
    if (!epochs) return std::move(epochs).take_error();
    out.epochs = std::move(epochs).value();
  } else {
    const Columns cols{pick_columns(header->v2_types, kV2L1),
                       pick_columns(header->v2_types, kV2L2)};
    if (cols.l1.empty()) {
      return Err(translate("Aucun code C1/P1 dans l'en-tête RINEX v2.",
                           "No C1/P1 code in the RINEX v2 header."));
    }
    out.epochs = read_v2_body(lines, header->body_start, cols, header->v2_types.size(),
                              window_start, window_end);
  }
  return out;
}

}  // namespace vexo::rinex
