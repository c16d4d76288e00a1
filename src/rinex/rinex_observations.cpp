/*
 * Extracts GPS code measurements on two frequencies, epoch by epoch, from RINEX observation text
 * of version 2 or 3, keeping the epochs inside a time window. The header gives the list of
 * observation types, from which the wanted columns are picked in order of preference; the body
 * reader for the version then reads only those columns. One LineCursor is shared by all the steps,
 * so each must consume exactly the lines of its own record or the next record is read out of step.
 * Inside the readers a value of 0 means missing. Satellites without a first-frequency value are
 * dropped, and so are epochs left with no satellite.
 */
#include "rinex/rinex_observations.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "i18n/i18n.h"
#include "rinex/rinex_fields.h"

namespace vexo::rinex {

namespace {

// The type lists are views into the file's text, which must outlive them. `version` stays 0 when
// the header does not give one.
struct Header {
  double version = 0;
  std::optional<std::array<double, 3>> approx_position;
  std::vector<std::string_view> v3_types;  // GPS only
  std::vector<std::string_view> v2_types;
};

// The column indices a priority list chose, in its order; the longest list has six codes.
struct ColumnList {
  std::array<std::size_t, 6> at{};
  std::size_t size = 0;
};

struct Columns {
  ColumnList l1, l2;
};

// Column indices of the codes of `priority` found in `types`, in priority order.
template <std::size_t N>
ColumnList pick_columns(const std::vector<std::string_view>& types,
                        const std::array<std::string_view, N>& priority) {
  // The array is filled below without a bounds check, so a longer priority list has to fail the
  // build here.
  static_assert(N <= std::tuple_size_v<decltype(ColumnList::at)>);
  ColumnList columns;
  for (const std::string_view code : priority) {
    // With types C1C L1C C1W and priority C1C, C1W, C1P, C1X the result is columns 0 and 2: a code
    // that is not found takes up no slot. A code listed twice gives its first column.
    const auto it = std::find(types.begin(), types.end(), code);
    if (it != types.end())
      columns.at[columns.size++] = static_cast<std::size_t>(it - types.begin());
  }
  return columns;
}

void append_words(std::vector<std::string_view>& to, std::string_view field) {
  for (const std::string_view w : words(field)) to.push_back(w);
}

// Leaves `lines` on the first body line, or at the end when the header never ends.
Result<Header> read_header(LineCursor& lines) {
  Header h;
  // Whether the last system named in the type lines was GPS, so that a continuation line, which
  // starts with a blank, goes to the right system.
  bool gps_types = false;
  while (!lines.done()) {
    const std::string_view line = lines.next();
    const std::string_view label = line.size() > 60 ? trim(slice(line, 60, line.size())) : "";
    if (label == "END OF HEADER") break;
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
      // A position that is incomplete or unreadable is left unset; it does not fail the file.
      const auto w = words(slice(line, 0, 60));
      if (w.size() >= 3) {
        const auto x = parse_number(w[0]), y = parse_number(w[1]), z = parse_number(w[2]);
        if (x && y && z) h.approx_position = std::array<double, 3>{*x, *y, *z};
      }
    } else if (label == "SYS / # / OBS TYPES") {
      // A matched label implies a line longer than 60 bytes, so front() has a byte to read. The
      // codes must be appended in file order, because their index is later used as the column
      // number.
      gps_types = line.front() == 'G' || (line.front() == ' ' && gps_types);
      if (gps_types) append_words(h.v3_types, slice(line, 7, 60));
    } else if (label == "# / TYPES OF OBSERV") {
      append_words(h.v2_types, slice(line, 6, 60));
    }
  }
  return h;
}

// The first `N` words of `s` (fewer when it has fewer); returns how many there are.
template <std::size_t N>
std::size_t first_words(std::string_view s, std::array<std::string_view, N>& out) {
  std::size_t n = 0;
  std::size_t i = 0;
  while (n < N && i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    // Entries from the returned count on keep what an earlier call left there, so a caller reusing
    // the array must check the count before reading one.
    if (i > start) out[n++] = s.substr(start, i - start);
  }
  return n;
}

// The date fields and PRNs are two bytes, nearly always "07" or " 7".
bool two_byte_integer(std::string_view field, std::int64_t& out) {
  if (const int v = two_digit_field(field); v >= 0) {
    out = v;
    return true;
  }
  const auto v = parse_integer(field);
  out = v.value_or(0);
  return v.has_value();
}

std::optional<std::uint8_t> prn_field(std::string_view field) {
  // Values of 0 to 99 fit the byte. Zero is returned like any other number, and read_v3_sat
  // refuses it itself.
  if (const int v = two_digit_field(field); v >= 0) return static_cast<std::uint8_t>(v);
  return parse_u8(field);
}

// Seconds since 1970-01-01 with no leap seconds added, the scale of the window bounds. The time of
// day is summed as it comes: hour 24 gives the next midnight.
double epoch_time(std::int64_t y, std::int64_t mo, std::int64_t d, std::int64_t h, std::int64_t mi,
                  double s) {
  return static_cast<double>(days_from_civil(y, mo, d)) * 86400.0 +
         static_cast<double>(h) * 3600.0 + static_cast<double>(mi) * 60.0 + s;
}

// A field's value when it is usable, else 0 (a value of 0 is unusable too). Plain doubles
// on this path: an optional per field costs more than the parse.
[[gnu::noinline]] double usable_other_forms(std::string_view field) {
  // The column form is tried first; text with its point elsewhere, such as a value cut short by
  // the end of the line, goes to the general parse. What neither can read counts as missing, not
  // as an error.
  if (const auto v = parse_f14_3_other_forms(field)) return *v;
  const std::string_view s = trim(field);
  return s.empty() ? 0 : parse_number(s).value_or(0);
}

inline double usable(std::string_view field) {
  if (double v = 0; read_common_f14_3(field, v)) return v;
  // The usual other form, a value the receiver did not give: blank or cut off.
  if (all_spaces(field)) return 0;
  return usable_other_forms(field);
}

// The first usable of the values 0 to n - 1, taken in that order; 0 when none is.
template <class Get>
double first_usable(std::size_t n, Get get) {
  // `get` is called only until a value is found, so in version 3 the less preferred columns are
  // not even parsed.
  for (std::size_t m = 0; m < n; ++m) {
    if (const double v = get(m); v != 0) return v;
  }
  return 0;
}

std::optional<double> unless_zero(double v) {
  return v != 0 ? std::optional<double>(v) : std::nullopt;
}

// `which` is the position of the field in the epoch line, 0 for the year to 5 for the second, and
// must stay in that range.
Error v3_epoch_error(int which) {
  static constexpr const char* fr[] = {"époque : année", "époque : mois",   "époque : jour",
                                       "époque : heure", "époque : minute", "époque : seconde"};
  static constexpr const char* en[] = {"epoch: year", "epoch: month",  "epoch: day",
                                       "epoch: hour", "epoch: minute", "epoch: second"};
  return Err(translate(fr[which], en[which]));
}

std::optional<SatObs> read_v3_sat(std::string_view sat, const Columns& cols) {
  if (sat.empty() || sat.front() != 'G') return std::nullopt;
  const auto prn = prn_field(slice(sat, 1, 3));
  if (!prn || *prn == 0) return std::nullopt;
  // Each column is 16 bytes wide after the three of the satellite name: 14 for the value, then two
  // flag bytes that are not read. Column 2 is bytes 35 to 49.
  const auto value = [sat](std::size_t c) {
    return usable(slice_upto(sat, 3 + 16 * c, 17 + 16 * c));
  };
  const double c1 = first_usable(cols.l1.size, [&](std::size_t m) { return value(cols.l1.at[m]); });
  // Tested before the second frequency is read, since without `c1` the satellite is dropped
  // whatever `p2` holds.
  if (c1 == 0) return std::nullopt;
  const double p2 = first_usable(cols.l2.size, [&](std::size_t m) { return value(cols.l2.at[m]); });
  return SatObs{.prn = *prn, .c1 = c1, .p2 = unless_zero(p2)};
}

Result<std::vector<ObsEpoch>> read_v3_body(LineCursor& lines, const Columns& cols, double start,
                                           double end) {
  std::vector<ObsEpoch> epochs;
  std::array<std::string_view, 8> w;
  while (!lines.done()) {
    const std::string_view line = lines.next();
    // Satellite lines beyond the count an epoch line declares end up here and are passed over, as
    // they do not start with '>'.
    if (line.empty() || line.front() != '>') continue;
    const std::size_t n = first_words(line.substr(1), w);
    std::int64_t date[5] = {};
    for (std::size_t k = 0; k < 5; ++k) {
      const auto v = k < n ? parse_integer(w[k]) : std::nullopt;
      // An epoch line that cannot be read fails the whole file, unlike in version 2, where the
      // line is passed over.
      if (!v) return v3_epoch_error(static_cast<int>(k));
      date[k] = *v;
    }
    const auto seconds = n > 5 ? parse_number(w[5]) : std::nullopt;
    if (!seconds) return v3_epoch_error(5);
    if (!valid_date(date[0], date[1], date[2])) {
      return Err(translate("époque : date invalide", "epoch: invalid date"));
    }
    // A missing or unreadable flag counts as an ordinary epoch. A missing count becomes 0, so no
    // satellite is read and the epoch is not kept.
    const auto flag = n > 6 ? parse_unsigned(w[6]) : std::nullopt;
    const std::uint64_t count = (n > 7 ? parse_unsigned(w[7]) : std::nullopt).value_or(0);
    const double time = epoch_time(date[0], date[1], date[2], date[3], date[4], *seconds);
    // Special event records (flag 2 and up) and epochs out of the window: stepped over.
    if ((flag && *flag >= 2) || time < start || time > end) {
      lines.skip(count);
      continue;
    }
    ObsEpoch epoch{.sats = {}, .time = time};
    // The count comes from the file and may be huge, so it only sizes the reservation up to 64;
    // the vector still grows past that if needed.
    epoch.sats.reserve(std::min<std::uint64_t>(count, 64));
    for (std::uint64_t s = 0; s < count && !lines.done(); ++s) {
      if (auto sat = read_v3_sat(lines.next(), cols)) epoch.sats.push_back(*sat);
    }
    if (!epoch.sats.empty()) epochs.push_back(std::move(epoch));
  }
  return epochs;
}

// An epoch line's satellite count, " 10" or "  9" read without from_chars.
std::optional<std::uint64_t> v2_count(std::string_view field) {
  if (field.size() == 3 && field[0] == ' ') {
    if (const int v = two_digit_field(field.substr(1)); v >= 0) return v;
  }
  return parse_unsigned(field);
}

std::optional<std::int64_t> v2_flag(std::string_view field) {
  if (field.size() == 1 && field[0] >= '0' && field[0] <= '9') return field[0] - '0';
  return parse_integer(field);
}

// A version 2 epoch line's date and time, or nullopt when the line is not one.
std::optional<double> v2_epoch_time(std::string_view line) {
  std::int64_t date[5] = {};
  for (std::size_t k = 0; k < 5; ++k) {
    if (!two_byte_integer(slice(line, 1 + 3 * k, 3 + 3 * k), date[k])) return std::nullopt;
  }
  // Two-digit years split at 80: 80 becomes 1980, 79 becomes 2079 and 22 becomes 2022.
  date[0] += date[0] < 80 ? 2000 : 1900;
  if (!valid_date(date[0], date[1], date[2])) return std::nullopt;
  const double seconds = parse_number(slice(line, 15, 26)).value_or(0);
  return epoch_time(date[0], date[1], date[2], date[3], date[4], seconds);
}

// One satellite's values in the chosen columns, read line by line as the lines go by (a
// line's bytes are still in cache); a column whose line the text never gave stays 0,
// unusable.
class V2Values {
 public:
  explicit V2Values(const Columns& cols) : cols_(cols) {
    for (std::size_t m = 0; m < cols.l1.size; ++m)
      last_line_ = std::max(last_line_, cols.l1.at[m] / 5);
    for (std::size_t m = 0; m < cols.l2.size; ++m)
      last_line_ = std::max(last_line_, cols.l2.at[m] / 5);
  }

  void read(LineCursor& lines, std::size_t per_sat) {
    // The object is reused for each satellite, so without this one whose lines are missing would
    // show the values of the one before.
    l1_.fill(0);
    l2_.fill(0);
    std::size_t j = 0;
    for (; j <= last_line_ && j < per_sat && !lines.done(); ++j) {
      const std::string_view line = lines.next();
      take(line, j, cols_.l1, l1_);
      take(line, j, cols_.l2, l2_);
    }
    // Leaves the cursor on the next satellite. With 3 lines per satellite and `last_line_` at 1,
    // two lines are read and one is skipped.
    if (j < per_sat) lines.skip(per_sat - j);
  }

  double c1() const {
    return first_usable(cols_.l1.size, [&](std::size_t m) { return l1_[m]; });
  }
  double p2() const {
    return first_usable(cols_.l2.size, [&](std::size_t m) { return l2_[m]; });
  }

 private:
  using Values = std::array<double, std::tuple_size_v<decltype(ColumnList::at)>>;

  static void take(std::string_view line, std::size_t j, const ColumnList& columns,
                   Values& values) {
    // Values are stored by priority, not by place in the file: if P1 comes after C1 in the text,
    // it is still tried first.
    for (std::size_t m = 0; m < columns.size; ++m) {
      if (columns.at[m] / 5 != j) continue;
      const std::size_t k = columns.at[m] % 5;
      values[m] = usable(slice_upto(line, 16 * k, 16 * k + 14));
    }
  }

  // Held by reference, so the columns must outlive this object.
  const Columns& cols_;
  Values l1_{}, l2_{};
  std::size_t last_line_ = 0;
};

std::vector<ObsEpoch> read_v2_body(LineCursor& lines, const Columns& cols, std::size_t type_count,
                                   double start, double end) {
  // Rounded up to whole lines: 5 types take one line, 6 take two, 12 take three.
  const std::size_t per_sat = (type_count + 4) / 5;
  std::vector<ObsEpoch> epochs;
  std::string sat_list;
  V2Values values(cols);
  while (!lines.done()) {
    const std::string_view line = lines.next();
    const auto count = v2_count(slice(line, 29, 32));
    if (!count) continue;
    const auto flag = v2_flag(line.size() < 29 ? std::string_view("9") : slice(line, 28, 29));
    if (!flag || *flag >= 2) {
      // Here the count is a number of lines, not of satellites, so it is not multiplied by
      // `per_sat`. This comes before the date is read, since an event record may leave its date
      // blank.
      lines.skip(*count);
      continue;
    }
    const auto time = v2_epoch_time(line);
    if (!time) continue;

    sat_list.assign(slice_upto(line, 32, 68));
    // An epoch line names 12 satellites in 36 bytes, and the rest follow on further lines: 25
    // satellites need two more. These are consumed before the window test, because the skip there
    // counts value lines only.
    for (std::uint64_t remaining = *count; remaining > 12 && !lines.done(); remaining -= 12) {
      sat_list += slice_upto(lines.next(), 32, 68);
    }
    if (*time < start || *time > end) {
      lines.skip(*count * per_sat);
      continue;
    }
    ObsEpoch epoch{.sats = {}, .time = *time};
    epoch.sats.reserve(std::min<std::uint64_t>(*count, 64));
    for (std::uint64_t s = 0; s < *count && !lines.done(); ++s) {
      // When the list names fewer satellites than the count, the missing names are empty and their
      // lines are skipped like those of another system.
      const std::string_view id = s < sat_list.size() / 3 ? slice(sat_list, 3 * s, 3 * s + 3) : "";
      // In version 2 a blank system letter stands for GPS.
      const auto prn =
          id.size() == 3 && (id[0] == 'G' || id[0] == ' ') ? prn_field(id.substr(1)) : std::nullopt;
      if (!prn) {  // not GPS: its lines are stepped over unread
        lines.skip(per_sat);
        continue;
      }
      values.read(lines, per_sat);
      const double c1 = values.c1();
      // read() has consumed all the satellite's lines by now, so dropping it leaves the cursor in
      // the right place.
      if (c1 == 0) continue;
      epoch.sats.push_back({.prn = *prn, .c1 = c1, .p2 = unless_zero(values.p2())});
    }
    if (!epoch.sats.empty()) epochs.push_back(std::move(epoch));
  }
  return epochs;
}

// The order is the preference, applied per satellite: one may use C1C while the next, with that
// column blank, falls back to C1W.
constexpr std::array<std::string_view, 4> kV3L1 = {"C1C", "C1W", "C1P", "C1X"};
constexpr std::array<std::string_view, 6> kV3L2 = {"C2W", "C2P", "C2L", "C2X", "C2S", "C2C"};
// With P1 first, `c1` holds the P1 value whenever the satellite has one.
constexpr std::array<std::string_view, 2> kV2L1 = {"P1", "C1"};
constexpr std::array<std::string_view, 2> kV2L2 = {"P2", "C2"};

}  // namespace

// Both window bounds are inclusive. A window that matches no epoch gives an empty list, not an
// error.
Result<RinexObservations> read_rinex_observations(std::string_view text, double window_start,
                                                  double window_end) {
  LineCursor lines(text);
  auto header = read_header(lines);
  if (!header) return std::move(header).take_error();
  RinexObservations out{.approx_position = header->approx_position, .epochs = {}};
  // A version that is missing or unreadable is 0 and so takes the version 2 path.
  if (header->version >= 3.0) {
    const Columns cols{pick_columns(header->v3_types, kV3L1),
                       pick_columns(header->v3_types, kV3L2)};
    // Without a first-frequency column no satellite could be kept, so this is reported before the
    // body is read. A missing second frequency is accepted and leaves `p2` unset.
    if (cols.l1.size == 0)
      return Err(translate("Aucun code C1 GPS dans l'en-tête RINEX.",
                           "No GPS C1 code in the RINEX header."));
    auto epochs = read_v3_body(lines, cols, window_start, window_end);
    if (!epochs) return std::move(epochs).take_error();
    out.epochs = std::move(epochs).value();
  } else {
    const Columns cols{pick_columns(header->v2_types, kV2L1),
                       pick_columns(header->v2_types, kV2L2)};
    if (cols.l1.size == 0) {
      return Err(translate("Aucun code C1/P1 dans l'en-tête RINEX v2.",
                           "No C1/P1 code in the RINEX v2 header."));
    }
    // The number of all types is passed, not just of the chosen ones, because it sets how many
    // lines each satellite takes.
    out.epochs = read_v2_body(lines, cols, header->v2_types.size(), window_start, window_end);
  }
  return out;
}

}  // namespace vexo::rinex
