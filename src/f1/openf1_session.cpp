// One driver's OpenF1 answers made into a session. A car-data answer of a race holds about a
// million rows: a list of records would cost several times the channels made from it, so the
// rows are streamed straight into columns sized once, and a channel that keeps every row takes
// its column as it is, all such channels of one answer sharing the row times.

#include "f1/openf1_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/numbers.h"
#include "f1/openf1_date.h"
#include "i18n/i18n.h"

namespace vexo {
namespace {

constexpr double kMinEnd = 1e-6;  // a session of one instant still spans something

template <class Row>
struct FieldChannel {
  const char* name;
  const char* unit;  // nullptr: no calibration record
  std::optional<double> Row::*field;
};

constexpr std::array<FieldChannel<CarData>, 6> kCarChannels{{
    {"speed", "km/h", &CarData::speed},
    {"throttle", "%", &CarData::throttle},
    {"brake", "%", &CarData::brake},
    {"n_gear", nullptr, &CarData::n_gear},
    {"rpm", "tr/min", &CarData::rpm},
    {"drs", nullptr, &CarData::drs},
}};

constexpr std::array<FieldChannel<LocRow>, 3> kLocChannels{{
    {"pos_x", nullptr, &LocRow::x},
    {"pos_y", nullptr, &LocRow::y},
    {"pos_z", nullptr, &LocRow::z},
}};

// An answer's rows as columns: each row's time (NaN when its date does not parse) and one
// column per field (NaN when absent or null: JSON cannot write a NaN, so it marks nothing
// else).
template <std::size_t N>
struct RowColumns {
  Samples time;
  std::array<Samples, N> fields;
};

// Every element of the answer opens with '{' (or '[' if written as an array), so this is never
// below the row count; braces inside strings only make it larger. memchr, because a byte loop
// over a 200 MB answer costs a sixth of the whole conversion.
std::size_t count_byte(std::string_view body, char c) {
  std::size_t n = 0;
  const char* at = body.data();
  const char* const end = at + body.size();
  while (at < end) {
    const void* hit = std::memchr(at, c, static_cast<std::size_t>(end - at));
    if (hit == nullptr) break;
    ++n;
    at = static_cast<const char*>(hit) + 1;
  }
  return n;
}

std::size_t row_count_bound(std::string_view body) {
  return count_byte(body, '{') + count_byte(body, '[');
}

template <class Row, std::size_t N>
Result<RowColumns<N>> read_columns(std::string_view body,
                                   const std::array<FieldChannel<Row>, N>& table) {
  // Sized once from the bound so that no column ever reallocates: a copy would briefly hold a
  // column twice.
  const std::size_t bound = row_count_bound(body);
  RowColumns<N> cols;
  cols.time = fresh_sample_room(bound);
  for (auto& f : cols.fields) f = fresh_sample_room(bound);
  Result<void> walk = for_each_openf1_row<Row>(body, [&](const Row& row) {
    cols.time.push_back(parse_rfc3339_seconds(row.date).value_or(kNaN));
    for (std::size_t c = 0; c < N; ++c)
      cols.fields[c].push_back((row.*table[c].field).value_or(kNaN));
  });
  if (!walk) return std::move(walk).take_error();
  return cols;
}

// The time origin: the smallest of `start` and the row times of both answers (NaN, an
// unparsed date, is never smaller).
double earliest_openf1_sample_time(std::span<const double> car, std::span<const double> loc,
                                   double start) {
  for (const std::span<const double> times : {car, loc}) {
    for (const double t : times) {
      if (t < start) start = t;
    }
  }
  return start;
}

Channel make_channel(const char* name, const char* unit, Samples values, SharedTime time) {
  Channel ch;
  ch.name = name;
  ch.values = std::move(values);
  ch.time = std::move(time);
  if (unit != nullptr) ch.cal = ChannelCal{1.0, 0.0, unit};
  return ch;
}

// Appends the channels of one answer in the order of `table`. The row times must already be
// relative to the origin. A row feeds a channel when its time is finite, its field present and
// its time strictly later than the channel's last kept sample.
template <class Row, std::size_t N>
void add_channels(RowColumns<N>& cols, const std::array<FieldChannel<Row>, N>& table,
                  std::vector<Channel>& out) {
  const std::size_t n = cols.time.size();
  const SharedTime whole(std::move(cols.time));
  const Samples& t = *whole;
  std::vector<SharedTime> compacted;  // shared between channels that kept the same times
  const auto feeds = [&t](const Samples& v, std::size_t i, double last) {
    return std::isfinite(t[i]) && !std::isnan(v[i]) && t[i] > last;
  };
  for (std::size_t c = 0; c < N; ++c) {
    Samples values = std::move(cols.fields[c]);
    std::size_t kept = 0;
    double last = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
      if (feeds(values, i, last)) {
        last = t[i];
        ++kept;
      }
    }
    if (kept == 0) continue;
    if (kept == n) {
      out.push_back(make_channel(table[c].name, table[c].unit, std::move(values), whole));
      continue;
    }
    Samples times = fresh_sample_room(kept);
    std::size_t j = 0;
    last = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
      if (!feeds(values, i, last)) continue;
      last = t[i];
      values[j++] = values[i];  // j ≤ i: the column compacts onto itself
      times.push_back(t[i]);
    }
    values.resize(kept);
    if (values.capacity() - kept > kept / 4) {  // many rows dropped: give the room back
      Samples tight = fresh_sample_room(kept);
      tight.assign(values.begin(), values.end());
      values = std::move(tight);
    }
    const auto same = std::find_if(compacted.begin(), compacted.end(),
                                   [&times](const SharedTime& s) { return *s == times; });
    SharedTime time = same != compacted.end() ? *same : compacted.emplace_back(std::move(times));
    out.push_back(make_channel(table[c].name, table[c].unit, std::move(values), std::move(time)));
  }
}

template <std::size_t N>
void subtract_origin(RowColumns<N>& cols, double origin) {
  for (double& t : cols.time) t -= origin;
}

}  // namespace

Result<DriverLoad> openf1_driver_load_from_bodies(const Session& session, const Driver& driver,
                                                  std::string_view car_data,
                                                  std::optional<std::string_view> location,
                                                  std::optional<std::string_view> laps) {
  Result<RowColumns<6>> car = read_columns(car_data, kCarChannels);
  if (!car) return std::move(car).take_error();
  RowColumns<3> loc;
  if (location) {
    Result<RowColumns<3>> read = read_columns(*location, kLocChannels);
    if (!read) return std::move(read).take_error();
    loc = std::move(*read);
  }

  const double origin =
      earliest_openf1_sample_time(car->time, loc.time, std::numeric_limits<double>::infinity());
  if (!std::isfinite(origin)) {
    return Err(translate("Aucune donnée horodatée pour ce pilote.",
                         "No time-stamped data for this driver."));
  }
  // Relative times are made once per answer, in place, rather than per channel: the same
  // subtraction, so the strictly-later rule sees exactly the times the channels keep.
  subtract_origin(*car, origin);
  subtract_origin(loc, origin);

  DriverLoad load;
  Dataset& ds = load.dataset;
  add_channels(*car, kCarChannels, ds.channels);
  add_channels(loc, kLocChannels, ds.channels);
  if (ds.channels.empty()) {
    return Err(
        translate("Aucun canal exploitable pour ce pilote.", "No usable channel for this driver."));
  }
  double end = 0.0;
  for (const Channel& ch : ds.channels) {
    if (ch.time->back() > end) end = ch.time->back();
  }
  if (end <= kMinEnd) end = kMinEnd;
  ds.time = {0.0, end};
  ds.epoch_utc = origin;
  ds.source = fmt::format("OpenF1:{}:{}", session.session_key, driver.driver_number);

  if (laps) {
    Result<std::vector<LapRow>> rows = decode_openf1_list<LapRow>(*laps);
    if (!rows) return std::move(rows).take_error();
    load.laps = build_openf1_laps(*rows, origin, end);
  }

  const std::string who =
      driver.name_acronym.empty() ? fmt::format("#{}", driver.driver_number) : driver.name_acronym;
  load.label = fmt::format("{} — {} {} {}", who, session.circuit_short_name, session.year,
                           session.session_name);
  load.details = FileMeta{.format_label = "OpenF1",
                          .driver_name = driver.full_name,
                          .run_label = session.session_name,
                          .track_name = session.circuit_short_name,
                          .car_name = driver.team_name,
                          .date_text = session.date_start};
  return load;
}

std::vector<Lap> build_openf1_laps(std::span<const LapRow> rows, double origin, double end) {
  struct Placed {
    double start;
    std::uint64_t number;  // 0: none given
    std::optional<double> duration;
  };
  std::vector<Placed> placed;
  placed.reserve(rows.size());
  for (const LapRow& row : rows) {
    if (!row.date_start) continue;
    const std::optional<double> t = parse_rfc3339_seconds(*row.date_start);
    if (!t || !std::isfinite(*t - origin)) continue;
    const std::uint64_t number =
        row.lap_number && *row.lap_number > 0 ? static_cast<std::uint64_t>(*row.lap_number) : 0;
    placed.push_back({*t - origin, number, row.lap_duration});
  }
  // Every start is finite here, so `<` is a total order.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.start < b.start; });

  std::vector<Lap> laps;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Placed& p = placed[i];
    // fmin and fmax ignore a NaN and give the other value.
    double lap_end = end;
    if (i + 1 < placed.size()) {
      lap_end = std::fmin(placed[i + 1].start, end);
    } else if (p.duration) {
      lap_end = std::fmin(p.start + *p.duration, end);
    }
    const double lap_start = std::fmax(p.start, 0.0);
    if (!(lap_end > lap_start)) continue;
    laps.push_back(Lap{p.number == 0 ? 1 : p.number, lap_start, lap_end, false});
  }
  return laps;
}

}  // namespace vexo
