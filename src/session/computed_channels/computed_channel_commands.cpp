/*
 * Turns series computed from the loaded session into requests to store channels, and puts the
 * result or the reason for a refusal in the status line. The commands share one path: check the
 * session, compute, collect the series as ToStore, let store_channels drop the names held by
 * recorded channels, then report. The session is read as const and does not change here; the
 * caller gets the requests. The report has to read the outcome before those requests are moved out
 * of it.
 */
#include "session/computed_channels/computed_channel_commands.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/delta_channels.h"
#include "analysis/distance_series.h"
#include "analysis/gps_accel.h"
#include "analysis/vehicle_loads.h"
#include "i18n/i18n.h"
#include "session/laps/lap_strip_model.h"

namespace vexo {
namespace {

// A channel read from the file under the same name: a computed channel stored beside it would
// be hidden behind it by every lookup, so it is not stored.
bool recorded_channel_named(const Dataset& ds, std::string_view name) {
  // Virtual channels are skipped, so a channel computed earlier under the same name does not block
  // running the command again. Names are compared exactly, including case.
  for (const Channel& ch : ds.channels) {
    if (!ch.is_virtual && ch.name == name) return true;
  }
  return false;
}

std::string clash_text(std::string_view name) {
  // The format text is picked at run time, hence fmt::runtime, which gives up the compile-time
  // check. Both languages must keep placeholders that fit the arguments: one without an argument
  // makes fmt throw when the text is built.
  return fmt::format(fmt::runtime(translate("« {} » existe déjà dans le fichier : canal calculé "
                                            "non ajouté.",
                                            "“{}” already exists in the file: computed channel "
                                            "not added.")),
                     name);
}

// One series on its way to store_channels. Callers fill it by position, and values and times have
// the same type, so swapping the two would still compile and store the time as the signal.
struct ToStore {
  std::string name;
  std::vector<double> values;
  std::vector<double> times;
  std::string unit;
};

// What a store asks for: the channels to store (as requests, and their names) and the texts
// of those refused because a recorded channel holds the name.
struct StoreOutcome {
  ChannelChanges stored;
  std::vector<std::string> stored_names;
  std::string refusals;
};

StoreOutcome store_channels(const Dataset& ds, std::vector<ToStore> channels) {
  StoreOutcome out;
  // A clash drops its own channel alone and the loop goes on, so one command can end with both
  // requests and refusals. With gps_slope recorded in the file, gps_a_long and gps_a_lat can still
  // be stored.
  for (ToStore& c : channels) {
    if (recorded_channel_named(ds, c.name)) {
      if (!out.refusals.empty()) out.refusals += ' ';
      out.refusals += clash_text(c.name);
      continue;
    }
    // The name is copied before the request below moves it out of c; in the other order the list
    // would receive a moved-from string.
    out.stored_names.push_back(c.name);
    out.stored.add(StoreComputedChannel{std::move(c.name), to_samples(c.values),
                                        SharedTime(to_samples(c.times)), std::move(c.unit)});
  }
  return out;
}

void set_note(StatusLine& status, std::string text, bool warning) {
  status.status_note = StatusNote{std::move(text), warning};
}

// The outcome of a store in the status line: nothing stored is an error; some refused is a
// warning after the usual text.
void report(StatusLine& status, const StoreOutcome& outcome, std::string text) {
  if (outcome.stored.empty()) {
    status.error_text = outcome.refusals;
    return;
  }
  if (outcome.refusals.empty()) {
    set_note(status, std::move(text), false);
  } else {
    set_note(status, text + " " + outcome.refusals, true);
  }
}

std::string_view accel_source_label(AccelSource source) {
  // With no default, a compiler that checks enum switches can point at a newly added source. The
  // GPS case breaks out to the final return.
  switch (source) {
    case AccelSource::LoggerFusion:
      return translate("fusion du boîtier (fus_*)", "logger fusion (fus_*)");
    case AccelSource::KalmanFusion:
      return translate("fusion Kalman du client (fused_*)", "client Kalman fusion (fused_*)");
    case AccelSource::GpsTrajectory:
      break;
  }
  return translate("trajectoire GPS seule", "GPS trajectory only");
}

}  // namespace

// Picks the reference lap, then computes the delta of the laps against it, by distance or by GPS
// position. Each early return leaves its reason in error_text, except the one for a missing
// session, which is silent.
ChannelChanges add_delta_channels(const LoadedSession& loaded, StatusLine& status,
                                  const LapConfig& lap_config, DeltaMode mode) {
  if (!loaded.session) return {};
  const Dataset& ds = *loaded.session;
  const std::vector<Lap>& laps = loaded.session_laps;
  if (laps.empty()) {
    status.error_text = translate("Aucun tour : découpez d'abord (Séance → Laps).",
                                  "No laps: split first (Session → Laps).");
    return {};
  }
  // The lap strip's reference: its chosen lap while that is still a lap, else the automatic one.
  const std::optional<std::size_t> chosen =
      strip_reference_lap(laps, loaded.reference_lap_pin, lap_config.min_lap_s);
  // Having laps does not guarantee a reference. With two laps and no pinned one, the automatic
  // choice has nothing left, as it passes over the first and the last.
  if (!chosen) {
    status.error_text = translate(
        "Aucun tour complet pour servir de référence : choisissez-en un (clic droit "
        "sur la bande des tours).",
        "No complete lap to serve as reference: pick one (right click on the lap "
        "strip).");
    return {};
  }
  const Lap& reference_lap = laps[*chosen];
  // A missing distance does not stop the command yet: the GPS mode can go on with an empty view,
  // and the distance mode turns it down further on.
  const std::optional<DistanceSeries> distance = compute_distance_series(ds);
  const std::optional<SeriesView> distance_view =
      distance ? std::optional<SeriesView>(SeriesView{distance->time, distance->distance})
               : std::nullopt;
  const DeltaReference reference = build_delta_reference(ds, reference_lap, distance_view);

  const bool by_gps = mode == DeltaMode::ByGps;
  std::optional<DeltaSeries> delta;
  if (by_gps) {
    delta = delta_t_by_gps(ds, laps, reference);
    if (!delta) {
      status.error_text = translate(
          "Pas de position GPS exploitable sur le tour de référence : écart par GPS "
          "impossible.",
          "No usable GPS position on the reference lap: GPS-matched delta impossible.");
      return {};
    }
  } else {
    if (distance_view) delta = delta_t_by_distance(laps, *distance_view, reference);
    if (!delta) {
      status.error_text =
          translate("Ni vitesse ni GPS, ou tour de référence trop court : delta-temps impossible.",
                    "Neither speed nor GPS, or reference lap too short: delta-time impossible.");
      return {};
    }
  }
  std::vector<ToStore> channels;
  channels.push_back(
      {by_gps ? "delta_gps" : "delta_t", std::move(delta->values), std::move(delta->times), "s"});
  StoreOutcome outcome = store_channels(ds, std::move(channels));
  if (outcome.stored.empty()) {
    report(status, outcome, {});
    return {};
  }
  // A full refusal has returned above with its own error, so this clears just what an earlier
  // attempt left.
  status.error_text.reset();
  report(status, outcome,
         by_gps ? translate("Canal « delta_gps » ajouté (s) : écart au tour de référence apparié "
                            "par position GPS (positif = plus lent).",
                            "Channel delta_gps added (s): delta vs reference lap matched by GPS "
                            "position (positive = slower).")
                : translate("Canal « delta_t » ajouté (s) : temps perdu/gagné vs tour de "
                            "référence (positif = plus lent).",
                            "Channel delta_t added (s): time lost/gained vs reference lap "
                            "(positive = slower)."));
  return std::move(outcome.stored);
}

// Needs no laps, unlike the delta commands: the series comes from the dataset alone and keeps the
// time base it was computed on.
ChannelChanges add_distance_channel(const LoadedSession& loaded, StatusLine& status) {
  if (!loaded.session) return {};
  const Dataset& ds = *loaded.session;
  std::optional<DistanceSeries> distance = compute_distance_series(ds);
  if (!distance) {
    status.error_text = translate("Ni vitesse ni GPS : impossible de calculer la distance.",
                                  "Neither speed nor GPS: cannot compute distance.");
    return {};
  }
  std::vector<ToStore> channels;
  channels.push_back({"distance", std::move(distance->distance), std::move(distance->time), "m"});
  StoreOutcome outcome = store_channels(ds, std::move(channels));
  report(status, outcome,
         translate("Canal « distance » ajouté (m). Axe X d'une fenêtre X/Y pour superposer par "
                   "distance.",
                   "Channel “distance” added (m). Use it as an X/Y window's X axis to overlay by "
                   "distance."));
  return std::move(outcome.stored);
}

ChannelChanges add_vehicle_load_channels(const LoadedSession& loaded, StatusLine& status,
                                         const VehicleConfig& profile) {
  if (!loaded.session) return {};
  const Dataset& ds = *loaded.session;
  std::optional<VehicleLoadResult> result = vehicle_load_channels(ds, profile);
  // The time base is fetched separately from the loads, and just when there is a result to put on
  // it. Either one missing ends the command with the same message.
  const std::optional<std::vector<double>> times = result ? gps_path_times(ds) : std::nullopt;
  if (!result || !times) {
    status.error_text = translate(
        "Trace GPS inexploitable : les canaux véhicule (grip_use, charges par roue, load_front, "
        "dbeta_dt) en dépendent (courbure de la trajectoire).",
        "Unusable GPS track: the vehicle channels (grip_use, wheel loads, load_front, dbeta_dt) "
        "depend on it (trajectory curvature).");
    return {};
  }
  std::vector<ToStore> channels;
  for (DerivedChannel& ch : result->channels) {
    // The time base is copied because each channel needs its own; name, values and unit are moved,
    // which leaves result->source intact for the label below.
    channels.push_back({std::move(ch.name), std::move(ch.values), *times, std::move(ch.unit)});
  }
  StoreOutcome outcome = store_channels(ds, std::move(channels));
  // Count and list come from stored_names, so refused channels are left out: with seven computed
  // and one refused, the text says 6. fmt::join refers to the list without copying it, so the text
  // has to be built while the outcome is still alive, as it is here.
  report(status, outcome,
         fmt::format(fmt::runtime(translate("{} canaux véhicule ajoutés ({}) — accélérations "
                                            "issues de : {}.",
                                            "{} vehicle channels added ({}) — accelerations "
                                            "from: {}.")),
                     outcome.stored_names.size(), fmt::join(outcome.stored_names, ", "),
                     accel_source_label(result->source)));
  return std::move(outcome.stored);
}

ChannelChanges add_gps_accel_channels(const LoadedSession& loaded, StatusLine& status) {
  if (!loaded.session) return {};
  const Dataset& ds = *loaded.session;
  std::optional<GpsAccelResult> result = compute_gps_accelerations(ds);
  if (!result) {
    status.error_text = translate("Trace GPS inexploitable : les accélérations GPS en dépendent.",
                                  "Unusable GPS track: the GPS accelerations depend on it.");
    return {};
  }
  // As store_gps_accel_channels stores them, but a name held by a recorded channel is left out.
  std::vector<ToStore> channels;
  // The three channels share one time base, so it is copied and not moved; a move in the first
  // line would leave the other two without times.
  channels.push_back({"gps_a_long", std::move(result->a_long_g), result->times, "g"});
  channels.push_back({"gps_a_lat", std::move(result->a_lat_g), result->times, "g"});
  channels.push_back({"gps_slope", std::move(result->slope_pct), result->times, "%"});
  StoreOutcome outcome = store_channels(ds, std::move(channels));
  if (outcome.stored.empty()) {
    report(status, outcome, {});
    return {};
  }
  status.error_text.reset();
  // The slope is requested with or without an altitude channel; this text tells the user when it
  // is zero for want of one.
  const std::string slope =
      result->altitude_channel
          ? fmt::format(fmt::runtime(translate("pente tirée de « {} »", "slope from “{}”")),
                        *result->altitude_channel)
          : std::string(translate("sans altitude : pente nulle", "no altitude: zero slope"));
  report(status, outcome,
         fmt::format(fmt::runtime(translate("Canaux « gps_a_long », « gps_a_lat » (g) et "
                                            "« gps_slope » (%) calculés — {}.",
                                            "Channels gps_a_long, gps_a_lat (g) and gps_slope "
                                            "(%) computed — {}.")),
                     slope));
  return std::move(outcome.stored);
}

}  // namespace vexo
