/*
 * Carries one base correction from request to error series, as a chain of steps that stops at the
 * first fatal error. run_rtk_session turns the session's times into a GPS-time window, tries the
 * candidate bases in turn until one gives enough epochs, then merges the ephemerides of the same
 * days, settles the reference position, solves the base's epochs and passes the solutions to
 * base_error_series. Remarks that do not end the run gather in notes and travel with the result.
 * The stop token is polled between downloads and before the solve. rtk_session_thread wraps the
 * run and sends its final message.
 */
#include "rtk/rtk_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/read_cancelled.h"
#include "i18n/i18n.h"
#include "rinex/rinex_observations.h"
#include "rtk/base_downloads.h"
#include "rtk/base_error_series.h"
#include "rtk/base_spp.h"
#include "rtk/utc_days.h"

namespace vexo::rtk {

namespace {

constexpr double kRunWindowMarginS = 600.0;
// Compared with the window, margins included, so the longest accepted session is 259200 - 2 * 600
// = 258000 s, or 71 h 40 min.
constexpr double kMaxRunWindowS = 259200.0;  // three days
constexpr std::size_t kMaxCandidates = 12;
constexpr std::size_t kMinBaseEpochs = 10;
constexpr std::size_t kMinSolutions = 10;
constexpr double kRecentSessionS = 7200.0;
constexpr std::int64_t kMaxDayIndex = 100'000'000'000;  // far past any archive, inside int32 years

// Whole days since 1970 of a GPS-time instant, kept within the years a DayRef can hold.
std::int64_t day_index_of(double t) {
  // The clamp comes before the cast because converting a double outside the int64 range is
  // undefined. It does not catch NaN, which run_rtk_session turns away earlier. floor rather than
  // truncation puts one second before 1970 in day -1, not day 0.
  return static_cast<std::int64_t>(std::clamp(std::floor(t / 86400.0),
                                              static_cast<double>(-kMaxDayIndex),
                                              static_cast<double>(kMaxDayIndex)));
}

DayRef day_ref_of(std::int64_t day_index) {
  const UtcDate date = utc_date_of_day(day_index);
  DayRef d;
  d.year = static_cast<std::int32_t>(date.year);
  d.day_of_year = date.day_of_year;
  const std::int64_t yy = date.year % 100;
  // The remainder keeps the sign of the year: 2024 gives 24 directly, while year -1 gives -1 and
  // is lifted to 99.
  d.yy = static_cast<unsigned>(yy < 0 ? yy + 100 : yy);
  return d;
}

struct GatheredDay {
  DayRef ref;
  double start_utc = 0;  // 00:00 of that day
};

// Both end days are included. A window of at most three days can touch four calendar days, for
// example from noon of day 0 to noon of day 3, so the cap at d0 + 3 loses nothing once
// run_rtk_session has checked the length.
std::vector<GatheredDay> run_days(double t0, double t1) {
  const std::int64_t d0 = day_index_of(t0);
  const std::int64_t d1 = std::min(d0 + 3, day_index_of(t1));
  std::vector<GatheredDay> out;
  for (std::int64_t d = d0; d <= d1; ++d) {
    out.push_back({day_ref_of(d), static_cast<double>(d) * 86400.0});
  }
  return out;
}

// The chosen base comes first and counts toward kMaxCandidates, which leaves room for 11 others.
// These keep the order of `nearby`, so that order decides which base is tried next.
std::vector<BaseStation> base_candidates(const BaseStation& chosen,
                                         const std::vector<BaseStation>& nearby) {
  std::vector<BaseStation> out;
  out.push_back(chosen);
  out.front().has_archive = true;
  for (const BaseStation& b : nearby) {
    if (out.size() >= kMaxCandidates) break;
    if (b.has_archive && b.id != chosen.id) out.push_back(b);
  }
  return out;
}

// What one base has yielded so far. Epochs stand in the order they were read until run_rtk_session
// sorts them, and the position is the first one found in the texts.
struct Observations {
  std::vector<rinex::ObsEpoch> epochs;
  std::optional<Ecef> approx_position;
};

// Appends to `into`, so gather_candidate can call it day after day for the same base. An empty
// list succeeds and adds nothing. On an error, epochs from earlier texts stay in `into`, and the
// caller must drop the whole record.
Result<void> parse_base_observations(const std::vector<std::string>& texts, double t0, double t1,
                                     Observations& into) {
  for (const std::string& text : texts) {
    auto read = rinex::read_rinex_observations(text, t0, t1);
    if (!read) return std::move(read).take_error();
    into.epochs.insert(into.epochs.end(), std::make_move_iterator(read->epochs.begin()),
                       std::make_move_iterator(read->epochs.end()));
    if (!into.approx_position && read->approx_position) {
      into.approx_position = *read->approx_position;
    }
  }
  return Ok();
}

struct RunWindow {
  double t0 = 0;  // GPS time
  double t1 = 0;
};

// One candidate's observations over every day of the run. An error ends the whole run.
Result<Observations> gather_candidate(const RtkServices& services, const BaseStation& base,
                                      const std::vector<GatheredDay>& days, RunWindow window,
                                      ListingCache& listing_cache, Sender<RtkMessage>& progress) {
  Observations obs;
  for (const GatheredDay& day : days) {
    if (services.stop.stop_requested()) return read_cancelled();
    send_progress(progress, fmt::format("{} {} — {}/{:03}…",
                                        translate("Téléchargement des observations de",
                                                  "Downloading observations of"),
                                        base.id, day.ref.year, day.ref.day_of_year));
    // Starts as "no file", so a network with neither branch below counts as a day without data
    // rather than as a failure.
    Result<std::optional<std::string>> text = std::optional<std::string>{};
    if (base.network == BaseNetwork::NoaaCors) {
      text = fetch_noaa_day(services, base.id, day.ref);
    } else if (base.network == BaseNetwork::Euref) {
      text = fetch_euref_day(services, base.id, day.ref);
    }
    if (!text) return std::move(text).take_error();
    if (*text) {
      send_progress(progress, translate("Analyse des observations…", "Parsing observations…"));
      auto parsed = parse_base_observations({std::move(**text)}, window.t0, window.t1, obs);
      if (!parsed) return std::move(parsed).take_error();
      continue;
    }
    // Hourly files stand in only for a missing EUREF day file; for another network the day simply
    // adds no epochs.
    if (base.network != BaseNetwork::Euref) continue;
    const std::vector<unsigned> hours = nrt_hours_of_day(day.start_utc, window.t0, window.t1);
    auto hourly = fetch_euref_nrt_hours(services, base.id, day.ref, hours, listing_cache);
    if (!hourly) return std::move(hourly).take_error();
    if (!hourly->empty()) {
      send_progress(
          progress,
          fmt::format("{} {}/{} — {}", translate("Heures NRT récupérées :", "NRT hours retrieved:"),
                      hourly->size(), hours.size(), translate("analyse…", "parsing…")));
    }
    // Also reached when no hour was retrieved, in which case there is nothing to parse and the
    // next day follows.
    auto parsed = parse_base_observations(*hourly, window.t0, window.t1, obs);
    if (!parsed) return std::move(parsed).take_error();
  }
  return obs;
}

std::string too_few_epochs_text(const RtkServices& services, double session_end) {
  std::string text = translate(
      "Trop peu d'époques de base dans la fenêtre de la session — vérifiez la "
      "date/heure de session.",
      "Too few base epochs inside the session window — check the session date/time.");
  // Without a clock, now is 0 and any session end after 1970 passes the test below, so the note
  // about publishing delays is shown. With a clock it appears for a session that ended less than
  // two hours ago, or that is dated in the future.
  const double now = services.now ? services.now() : 0.0;
  if (session_end > now - kRecentSessionS) {
    text += ' ';
    text += translate(
        "NB : les archives des bases sont publiées en différé (EUREF : quelques minutes après "
        "chaque heure UTC révolue ; NOAA CORS : le lendemain). Pour une session qui vient "
        "d'être enregistrée, réessayez un peu plus tard.",
        "Note: base archives are published with a delay (EUREF: a few minutes after each full "
        "UTC hour; NOAA CORS: the next day). For a just-recorded session, try again a bit "
        "later.");
  }
  return text;
}

// Every day's broadcast records merged per satellite, each list in time-of-ephemeris order.
Result<rinex::EphemerisTable> gather_ephemerides(const RtkServices& services,
                                                 const std::vector<GatheredDay>& days,
                                                 Sender<RtkMessage>& progress) {
  rinex::EphemerisTable merged;
  for (const GatheredDay& day : days) {
    if (services.stop.stop_requested()) return read_cancelled();
    send_progress(progress, fmt::format("{} {}/{:03}…",
                                        translate("Téléchargement des éphémérides",
                                                  "Downloading ephemerides"),
                                        day.ref.year, day.ref.day_of_year));
    auto table = fetch_broadcast_day(services, day.ref);
    if (!table) return std::move(table).take_error();
    // A day without a broadcast file is tolerated: records from the other days may still cover the
    // session. Only an empty merge over all the days is an error.
    if (!*table) continue;
    for (auto& [prn, records] : **table) {
      auto& list = merged[prn];
      list.insert(list.end(), records.begin(), records.end());
    }
  }
  if (merged.empty()) {
    return Err(
        translate("Éphémérides broadcast indisponibles.", "Broadcast ephemerides unavailable."));
  }
  for (auto& [prn, list] : merged) {
    // nearest_ephemeris stops at the first record too far ahead of its time, so an unsorted list
    // could hide a usable one from it. strong_order stays a valid ordering even with a NaN, where
    // a plain < would break the sort's precondition.
    std::stable_sort(list.begin(), list.end(),
                     [](const rinex::GpsEphemeris& a, const rinex::GpsEphemeris& b) {
                       return std::strong_order(a.toe, b.toe) < 0;
                     });
  }
  return merged;
}

// The official position of the base at the middle of the session, when there is one.
std::optional<Ecef> reference_position(const RtkServices& services, const BaseStation& base,
                                       double decimal_year_mid, std::vector<std::string>& notes,
                                       Sender<RtkMessage>& progress) {
  // Coordinates that come with the station win and need no download.
  if (base.coords) return station_position_at(*base.coords, decimal_year_mid);
  if (base.network != BaseNetwork::NoaaCors) return std::nullopt;
  send_progress(progress,
                translate("Coordonnées officielles (NGS)…", "Official coordinates (NGS)…"));
  const auto coords = fetch_noaa_coordinates(services, base.id);
  if (coords) return station_position_at(*coords, decimal_year_mid);
  // A failed lookup costs only the official position: the reason goes into the notes and the run
  // carries on without a reference.
  notes.push_back(fmt::format(
      "{} {}",
      translate("Coordonnées officielles indisponibles :", "Official coordinates unavailable:"),
      coords.error()));
  return std::nullopt;
}

}  // namespace

void send_progress(Sender<RtkMessage>& sender, std::string text) {
  sender.send(RtkProgress{std::move(text)});
}

Result<RtkResult> run_rtk_session(const BaseStation& chosen, const std::vector<BaseStation>& nearby,
                                  const RtkRequest& request, Sender<RtkMessage>& progress,
                                  const RtkServices& services) {
  if (!chosen.has_archive) {
    return Err(translate("Cette base n'a pas d'archive téléchargeable (temps réel seulement).",
                         "This base has no downloadable archive (real-time only)."));
  }
  const double session_start = request.session_epoch + request.t_first;
  const double session_end = request.session_epoch + request.t_last;
  // The window is in GPS time for the observation files, with the margin at both ends.
  // session_start and session_end stay in UTC without margin, as base_error_series receives them
  // below; the two scales must not be mixed.
  const RunWindow window{session_start - kRunWindowMarginS + kGpsMinusUtc,
                         session_end + kRunWindowMarginS + kGpsMinusUtc};
  // Written as "not before" so that a NaN bound, which has no window either, stops here.
  if (!(window.t0 < window.t1))
    return Err(is_english() ? "Empty time window." : "Fenêtre temporelle vide.");
  if (window.t1 - window.t0 > kMaxRunWindowS) {
    return Err(translate("Session de plus de 3 jours : recalage non prévu.",
                         "Session longer than 3 days: not supported."));
  }
  const std::vector<GatheredDay> days = run_days(window.t0, window.t1);

  const std::vector<BaseStation> candidates = base_candidates(chosen, nearby);
  // Declared outside the loop so that what it holds carries over from one candidate to the next.
  ListingCache listing_cache;
  std::vector<std::string> notes;
  std::optional<BaseStation> used;
  Observations obs;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (services.stop.stop_requested()) return read_cancelled();
    auto gathered =
        gather_candidate(services, candidates[i], days, window, listing_cache, progress);
    if (!gathered) return std::move(gathered).take_error();
    // Each candidate fills its own Observations, and one with fewer than 10 epochs is dropped
    // whole, so epochs of two bases never mix. Too little data moves on to the next base, whereas
    // an error has already ended the run above.
    if (gathered->epochs.size() >= kMinBaseEpochs) {
      obs = std::move(*gathered);
      used = candidates[i];
      if (i > 0) {
        notes.push_back(localize_numbers(fmt::format(
            "{} {} → {} ({:.0f} km).",
            translate("Pas de données pour la période sur", "No data for the period on"), chosen.id,
            used->id, used->distance_km)));
      }
      break;
    }
    if (i == 0 && candidates.size() > 1) {
      send_progress(progress,
                    translate("Pas assez de données sur cette base — essai des bases voisines…",
                              "Not enough data on this base — trying nearby bases…"));
    }
  }
  if (!used) return Err(too_few_epochs_text(services, session_end));
  // Epochs were appended file by file, which does not guarantee time order. The stable sort keeps
  // equal times in the order they were read.
  std::stable_sort(obs.epochs.begin(), obs.epochs.end(),
                   [](const rinex::ObsEpoch& a, const rinex::ObsEpoch& b) {
                     return std::strong_order(a.time, b.time) < 0;
                   });

  auto table = gather_ephemerides(services, days, progress);
  if (!table) return std::move(table).take_error();

  // Station coordinates drift by centimetres a year with the tectonic plates, so they are taken at
  // the middle of the session: samples from 100 s to 500 s use the epoch plus 300 s.
  const double year_mid =
      decimal_year(request.session_epoch + (request.t_first + request.t_last) / 2);
  const std::optional<Ecef> reference =
      reference_position(services, *used, year_mid, notes, progress);
  // reference_position turns a failed fetch into a note whatever the cause, so a stop made
  // meanwhile has to be noticed here, before the solve.
  if (services.stop.stop_requested()) return read_cancelled();

  send_progress(progress,
                fmt::format("{} ({} {})…", translate("Calcul SPP de la base", "Base SPP solve"),
                            obs.epochs.size(), translate("époques", "epochs")));
  // The solver needs a position to start from, either the reference or the approximate one read
  // with the observations. This test also makes the dereference below valid.
  if (!reference && !obs.approx_position) {
    return Err(translate("Position approchée de la base introuvable.",
                         "No approximate base position available."));
  }
  const std::vector<SppSolution> solutions =
      solve_base_spp(obs.epochs, *table, reference ? *reference : *obs.approx_position);
  if (solutions.size() < kMinSolutions) {
    return Err(
        fmt::format("{} ({}/{}).",
                    translate("Trop peu de solutions SPP valides", "Too few valid SPP solutions"),
                    solutions.size(), obs.epochs.size()));
  }

  // Receives the optional reference itself, so a run that started from the approximate position
  // still shows here that it has no official one.
  auto series = base_error_series(solutions, reference, request.absolute, request.smoothing_s,
                                  session_start, session_end, notes);
  if (!series) return std::move(series).take_error();

  RtkResult out;
  // Assigns only the inherited part of the result, moving the series in; the fields RtkResult adds
  // are filled in below.
  static_cast<BaseErrorSeries&>(out) = std::move(*series);
  // Identity, network and distance come from the base that supplied the data, which may not be the
  // chosen one.
  out.base_id = used->id;
  out.notes = std::move(notes);
  out.network_label = std::string(network_display_name(used->network));
  out.distance_km = used->distance_km;
  return out;
}

// Sends one final message, after the progress lines of the run. The arguments are references and
// must stay valid until it returns.
void rtk_session_thread(Sender<RtkMessage>& sender, const BaseStation& chosen,
                        const std::vector<BaseStation>& nearby, const RtkRequest& request,
                        const RtkServices& services) {
  auto result = run_rtk_session(chosen, nearby, request, sender, services);
  if (result) {
    sender.send(RtkDone{std::move(*result)});
  } else {
    sender.send(RtkFailed{result.error()});
  }
}

}  // namespace vexo::rtk
