/*
 * Finds latitude/longitude pairs in a data set by channel name and ranks them by the source that
 * neighbouring channel names point to. position_candidates does the scan and the sort, and the
 * best-pair functions and position_source_of run it afresh on each call, so nothing is cached and
 * every call walks the channel table again. Candidates carry full names; indices are looked up
 * from them only at the end. resolve_channel_name stands apart, as it goes through find_channel
 * instead of the exact lookup.
 */
#include "data/position_source.h"

#include <algorithm>
#include <array>

#include "i18n/i18n.h"

namespace vexo {

namespace {

struct BasePair {
  std::string_view lat;
  std::string_view lng;
  bool rtk;
};

constexpr std::array<BasePair, 2> kBasePairs{{
    {"gps_rtk_lat", "gps_rtk_lng", true},
    {"gps_lat", "gps_lng", false},
}};

// Channels that only a source of that kind writes beside its position.
constexpr std::array<std::string_view, 6> kGoProFamily{"gps_dop", "cori_w", "grav_x",
                                                       "accl_x",  "gyro_x", "iori_w"};
constexpr std::array<std::string_view, 6> kLoggerBoxFamily{"gps_hdop", "gps_age_ms", "gps_sats",
                                                           "t_us",     "qmi_ax",     "bno_ax"};
constexpr std::array<std::string_view, 3> kVboxFamily{"gps_utc", "gps_valid", "gps_speed_kmh"};

// The prefix already ends in its colon, or is empty, so the two parts are joined with nothing
// between them.
bool has_exact(const Dataset& ds, std::string_view prefix, std::string_view base) {
  std::string name;
  name.reserve(prefix.size() + base.size());
  name.append(prefix).append(base);
  return find_channel_exact(ds, name).has_value();
}

// Looks only at channels under the pair's own prefix, so merged sources do not affect each other.
// The tests run in order and the first match wins: one GoPro name is enough even when logger box
// names are there too. The VBOX family needs all three names; one or two of them leave the pair as
// OtherLogger.
PositionSource plain_pair_source(const Dataset& ds, std::string_view prefix) {
  auto any_of = [&](auto& family) {
    return std::any_of(family.begin(), family.end(),
                       [&](std::string_view b) { return has_exact(ds, prefix, b); });
  };
  if (any_of(kGoProFamily)) return PositionSource::GoPro;
  if (any_of(kLoggerBoxFamily)) return PositionSource::LoggerBox;
  if (std::all_of(kVboxFamily.begin(), kVboxFamily.end(),
                  [&](std::string_view b) { return has_exact(ds, prefix, b); })) {
    return PositionSource::Vbox;
  }
  return PositionSource::OtherLogger;
}

// The prefix of a channel named `<prefix>:<base>` or `<base>` (empty prefix); none otherwise.
std::optional<std::string_view> prefix_of(std::string_view name, std::string_view base) {
  if (name == base) return std::string_view{};
  // The strict size test guarantees a character before the base, so the index of the colon cannot
  // wrap below zero.
  if (name.size() > base.size() && name.ends_with(base) &&
      name[name.size() - base.size() - 1] == ':') {
    // Keeps the colon: "cam:gps_lat" with base "gps_lat" gives 11 - 7 = 4 characters, "cam:",
    // ready for another base name to be appended. The view points into `name` and must not outlive
    // it.
    return name.substr(0, name.size() - base.size());
  }
  return std::nullopt;
}

}  // namespace

std::vector<PositionCandidate> position_candidates(const Dataset& ds) {
  std::vector<PositionCandidate> out;
  for (const BasePair& base : kBasePairs) {
    for (const Channel& ch : ds.channels) {
      const auto prefix = prefix_of(ch.name, base.lat);
      if (!prefix) continue;
      std::string lng(*prefix);
      lng.append(base.lng);
      // A latitude without its longitude under the same prefix is no candidate.
      if (!find_channel_exact(ds, lng)) continue;
      const PositionSource kind =
          base.rtk ? PositionSource::LoggerBoxRtk : plain_pair_source(ds, *prefix);
      out.push_back(PositionCandidate{ch.name, std::move(lng), kind});
    }
  }
  // Ranks by the numeric order of the enumerators, so reordering PositionSource changes which pair
  // wins. The sort must be stable to keep table order among equal sources.
  std::stable_sort(out.begin(), out.end(),
                   [](const PositionCandidate& a, const PositionCandidate& b) {
                     return a.source_kind < b.source_kind;
                   });
  return out;
}

std::optional<PositionCandidate> best_position_candidate(const Dataset& ds) {
  auto all = position_candidates(ds);
  if (all.empty()) return std::nullopt;
  return std::move(all.front());
}

std::pair<std::string, std::string> best_position_channel_names(const Dataset& ds) {
  if (auto best = best_position_candidate(ds))
    return {std::move(best->lat_channel), std::move(best->lng_channel)};
  // These names need not exist in the data set, so a caller still has to look them up.
  return {"gps_lat", "gps_lng"};
}

std::pair<std::string, std::string> position_pair_or_best(const Dataset& ds, std::string_view lat,
                                                          std::string_view lng) {
  // Both names must be present; if one is missing, both are replaced, which keeps a latitude from
  // being paired with another source's longitude.
  if (find_channel_exact(ds, lat) && find_channel_exact(ds, lng))
    return {std::string(lat), std::string(lng)};
  return best_position_channel_names(ds);
}

std::optional<std::pair<std::size_t, std::size_t>> best_position_channel_indices(
    const Dataset& ds) {
  const auto best = best_position_candidate(ds);
  if (!best) return std::nullopt;
  const auto lat = find_channel_exact(ds, best->lat_channel);
  const auto lng = find_channel_exact(ds, best->lng_channel);
  if (!lat || !lng) return std::nullopt;  // cannot happen: the candidate was found by these names
  return std::pair{*lat, *lng};
}

std::optional<PositionSource> position_source_of(const Dataset& ds, std::string_view lat_channel) {
  for (const auto& c : position_candidates(ds)) {
    if (c.lat_channel == lat_channel) return c.source_kind;
  }
  return std::nullopt;
}

const char* position_source_label(PositionSource source) {
  switch (source) {
    case PositionSource::LoggerBoxRtk:
      return translate("Vexo3D recalé RTK", "Vexo3D, RTK-corrected");
    case PositionSource::LoggerBox:
      return translate("Vexo3D", "Vexo3D");
    case PositionSource::OtherLogger:
      return translate("Enregistreur", "Logger");
    case PositionSource::Vbox:
      return translate("VBOX", "VBOX");
    case PositionSource::GoPro:
      return translate("GoPro", "GoPro");
  }
  // Reached only by a value outside the enumerators.
  return "";
}

std::optional<std::string> resolve_channel_name(const Dataset& ds, std::string_view wanted) {
  const auto index = find_channel(ds, wanted);
  if (!index) return std::nullopt;
  return ds.channels[*index].name;
}

}  // namespace vexo
