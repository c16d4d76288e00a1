/*
 * Chooses the laps a report covers, pairs each with its session and cuts out the data needed to
 * read it. report_laps and report_lap_sessions walk the compared traces in the same order and both
 * skip those without a dataset, so lap k and session k belong together. report_sources adds the
 * main session's position channel names and one fingerprint per lap for the caches' keys.
 * report_lap_window and the fingerprint look up the same channels: a channel newly copied into the
 * window must be fingerprinted too, or a change in it would not rebuild the rows.
 */
#include "plot_model/reports/report_laps.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <tuple>

#include "data/position_source.h"
#include "i18n/i18n.h"

namespace vexo {
namespace {

// A key that orders doubles as IEEE 754 totalOrder does: -NaN < -inf < … < -0 < +0 < … < NaN.
std::int64_t total_order_key(double v) {
  const auto bits = std::bit_cast<std::int64_t>(v);
  // For a negative value the shifts give a mask of all bits but the sign, so the XOR reverses the
  // order of magnitudes; a positive value passes unchanged. -0.0 becomes -1 and +0.0 stays 0, so
  // -0.0 sorts just below.
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

std::size_t current_lap_index(std::span<const Lap> laps, double cursor) {
  for (std::size_t i = 0; i < laps.size(); ++i) {
    // Both ends are inclusive, so a shared bound goes to the earlier lap: at 120 s, laps 60–120
    // and 120–180 give the first.
    if (laps[i].start <= cursor && cursor <= laps[i].end) return i;
  }
  // The fallback is used as an index, so the caller must have at least one lap.
  return 0;  // also for a cursor that is not a number
}

std::optional<std::size_t> fastest_other_lap(std::span<const Lap> laps, std::size_t current,
                                             std::size_t lap_count, double min_lap_s) {
  std::optional<std::size_t> best;
  std::int64_t best_key = 0;
  for (std::size_t i = 0; i < laps.size(); ++i) {
    if (i == current || !lap_counts(laps[i], lap_count, min_lap_s)) continue;
    const std::int64_t key = total_order_key(laps[i].end - laps[i].start);
    // Integer keys order even a NaN duration: a positive NaN sorts last and gives way to a number,
    // whereas a plain `<` on doubles would never replace it. Equal keys keep the earlier lap.
    if (!best || key < best_key) {
      best = i;
      best_key = key;
    }
  }
  return best;
}

constexpr std::string_view kSpeedChannels[] = {"gps_speed_kmh", "fus_speed_kmh", "speed",
                                               "fused_speed", "Speed"};

// The index range of `times` that covers [start, end] with one sample more on either side,
// and at least two samples when the list has them.
std::pair<std::size_t, std::size_t> covering_range(std::span<const double> times, double start,
                                                   double end) {
  const auto first = std::lower_bound(times.begin(), times.end(), start);
  // Searching from `first` keeps the range from running backwards, even if `end` lies before
  // `start`.
  const auto last = std::upper_bound(first, times.end(), end);
  std::size_t i0 = static_cast<std::size_t>(first - times.begin());
  std::size_t i1 = static_cast<std::size_t>(last - times.begin());
  // For samples at 0, 1, 2, 3, 4 s and a window of 1.5 to 2.5 s, the searches give [2, 3) and the
  // widening [1, 4), the samples at 1, 2 and 3 s.
  if (i0 > 0) --i0;
  if (i1 < times.size()) ++i1;
  // A window past either end of the list may have caught one sample only. The range grows
  // downwards first, and upwards once it starts at 0; the second test stops it when the list is
  // used up.
  while (i1 - i0 < 2 && i1 - i0 < times.size()) {
    if (i0 > 0)
      --i0;
    else
      ++i1;
  }
  return {i0, i1};
}

Samples slice(std::span<const double> values, std::pair<std::size_t, std::size_t> r) {
  // Values may be fewer than their time stamps; the clamp then shortens the slice, down to empty.
  const std::size_t a = std::min(r.first, values.size());
  const std::size_t b = std::min(r.second, values.size());
  return {values.begin() + static_cast<std::ptrdiff_t>(a),
          values.begin() + static_cast<std::ptrdiff_t>(b)};
}

constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

struct Fingerprint {
  std::uint64_t h = kFnvBasis;
  void add(std::uint64_t word) {
    h ^= word;
    h *= kFnvPrime;
  }
  void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
  void add(const void* p) { add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
  void add(std::string_view text) {
    // The length goes first so that adjacent texts cannot run together: "ab", "c" differs from
    // "a", "bc".
    add(static_cast<std::uint64_t>(text.size()));
    for (unsigned char c : text) add(static_cast<std::uint64_t>(c));
  }
  // Where the list lives, its length and a few of its values spread over it.
  void add_series(std::span<const double> values) {
    constexpr std::size_t kProbes = 16;
    // The address makes a reallocated list count as changed, even with equal values.
    add(values.data());
    add(static_cast<std::uint64_t>(values.size()));
    if (values.empty()) return;
    // Both ends are probed: 1601 values are read at 0, 100, … 1600. A short list has some values
    // read more than once.
    for (std::size_t k = 0; k <= kProbes; ++k) add(values[(values.size() - 1) * k / kProbes]);
  }
  void add_channel(const Dataset& ds, std::optional<std::size_t> index) {
    if (!index) {
      add(std::uint64_t{0});
      return;
    }
    const Channel& ch = ds.channels[*index];
    // Index plus one keeps channel 0 apart from the 0 that marks an absent channel.
    add(static_cast<std::uint64_t>(*index + 1));
    add_series(ch.values);
    add_series(effective_time(ds, ch));
    if (ch.cal) {
      add(ch.cal->scale);
      add(ch.cal->offset);
    } else {
      add(std::uint64_t{1});
    }
  }
};

}  // namespace

std::vector<ReportLap> report_laps(std::span<const Lap> laps, std::size_t lap_count,
                                   double min_lap_s, const Dataset& session, double cursor_time,
                                   std::span<const ComparedTrace> compared, bool add_best,
                                   const ReportLapColours& colours) {
  std::vector<ReportLap> out;
  // Compared traces replace the session's own laps altogether; if none of them has a dataset, the
  // result is empty.
  if (!compared.empty()) {
    for (const ComparedTrace& c : compared) {
      if (!c.dataset) continue;
      out.push_back({c.dataset->source, c.label, c.start, c.end, c.colour});
    }
    return out;
  }
  if (!laps.empty()) {
    const std::size_t current = current_lap_index(laps, cursor_time);
    const Lap& lap = laps[current];
    out.push_back({session.source, lap_title(lap, lap_count), lap.start, lap.end, colours.current});
    if (add_best) {
      // The current lap is excluded from the search, so it cannot be listed twice.
      if (const auto best = fastest_other_lap(laps, current, lap_count, min_lap_s)) {
        const Lap& b = laps[*best];
        out.push_back({session.source,
                       lap_title(b, lap_count) + translate(" (meilleur)", " (best)"), b.start,
                       b.end, colours.best});
      }
    }
    return out;
  }
  // Without laps, the whole recording stands in as one, provided its time base spans some time.
  if (session.time.size() >= 2 && session.time.back() > session.time.front()) {
    out.push_back({session.source, translate("Fichier", "File"), session.time.front(),
                   session.time.back(), colours.current});
  }
  return out;
}

std::vector<const Dataset*> report_lap_sessions(std::size_t lap_count, const Dataset& session,
                                                std::span<const ComparedTrace> compared) {
  std::vector<const Dataset*> out;
  out.reserve(lap_count);
  for (const ComparedTrace& c : compared) {
    if (out.size() == lap_count) break;
    // Skips the same traces as report_laps; skipping differently would shift each later lap onto
    // another session.
    if (c.dataset) out.push_back(c.dataset);
  }
  while (out.size() < lap_count) out.push_back(&session);
  return out;
}

std::uint64_t report_session_fingerprint(const Dataset& session, std::string_view lat_name,
                                         std::string_view lng_name) {
  Fingerprint f;
  // Identifies the object as well as its data, so two sessions with equal contents still differ.
  f.add(&session);
  f.add(lat_name);
  f.add(lng_name);
  f.add_series(session.time);
  f.add_channel(session, find_channel_exact(session, lat_name));
  f.add_channel(session, find_channel_exact(session, lng_name));
  f.add_channel(session, find_channel_exact(session, "gps_valid"));
  // Every channel the speed may be read from, so that whichever is taken is covered.
  for (std::string_view name : kSpeedChannels) f.add_channel(session, find_channel(session, name));
  return f.h;
}

Dataset report_lap_window(const Dataset& session, double start, double end,
                          std::string_view lat_name, std::string_view lng_name) {
  Dataset out;
  out.source = session.source;
  out.channels.reserve(session.channels.size());
  // Each channel keeps its name and position but starts without samples, so an index found in the
  // session also holds in the window.
  for (const Channel& ch : session.channels) {
    Channel named;
    named.name = ch.name;
    out.channels.push_back(std::move(named));
  }
  // The binary searches below need comparable bounds; with a NaN the window keeps names only.
  if (std::isnan(start) || std::isnan(end)) return out;
  const auto lat = find_channel_exact(session, lat_name);
  // The track lies on the latitude's time base: the other channels are read at its samples,
  // the first and last kept ones included, so they cover those too.
  if (lat) {
    const std::span<const double> times = effective_time(session, session.channels[*lat]);
    const auto [i0, i1] = covering_range(times, start, end);
    if (i1 > i0) {
      // With latitude at whole seconds and a lap from 10.2 to 20.4 s, the kept samples run from 10
      // to 21 s, and the bounds widen to these.
      start = std::min(start, times[i0]);
      end = std::max(end, times[i1 - 1]);
    }
  }
  const auto base = covering_range(session.time, start, end);
  out.time = slice(session.time, base);
  std::vector<std::optional<std::size_t>> read = {lat, find_channel_exact(session, lng_name),
                                                  find_channel_exact(session, "gps_valid")};
  for (std::string_view name : kSpeedChannels) read.push_back(find_channel(session, name));
  for (const auto& index : read) {
    // Several names may resolve to one channel; a channel already filled is not cut again.
    if (!index || !out.channels[*index].values.empty()) continue;
    const Channel& ch = session.channels[*index];
    Channel& cut = out.channels[*index];
    cut.cal = ch.cal;
    if (ch.time) {
      const auto own = covering_range(*ch.time, start, end);
      cut.time = slice(*ch.time, own);
      cut.values = slice(ch.values, own);
    } else {
      // A channel without its own time base shares the session's, so it takes the same range as
      // out.time to stay aligned with it.
      cut.values = slice(ch.values, base);
    }
  }
  return out;
}

ReportSources report_sources(std::size_t lap_count, const Dataset& session,
                             std::span<const ComparedTrace> compared) {
  ReportSources out;
  out.sessions = report_lap_sessions(lap_count, session, compared);
  // The names come from the main session even for laps of other sessions, where a name may find no
  // channel.
  std::tie(out.lat, out.lng) = best_position_channel_names(session);
  out.fingerprints.reserve(out.sessions.size());
  for (const Dataset* ds : out.sessions)
    out.fingerprints.push_back(report_session_fingerprint(*ds, out.lat, out.lng));
  return out;
}

// A value that rounds away still carries a plus sign: -0.0004 is formatted as +0.000.
std::string signed_millis_text(double seconds) {
  // Below half a millisecond either way the text would be a signed zero.
  const double shown = std::abs(seconds) < 0.0005 ? 0.0 : seconds;
  return localize_numbers(fmt::format("{:+.3f}", shown));
}

}  // namespace vexo
