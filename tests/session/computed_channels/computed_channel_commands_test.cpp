// The computed-channel commands on a session in memory: the channels they store with their
// names, units and time bases, their status texts in both languages, the choice of the delta
// reference lap, running again, a recorded channel holding the name, and the formula channels
// and curves brought up to date afterwards.
#include "session/computed_channels/computed_channel_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/vehicle_loads.h"
#include "plot_model/common/plot_window.h"
#include "session/channel_panel/channel_changes.h"
#include "session/shell/channel_change_targets.h"
#include "testing/samples_compare.h"

namespace vexo {
namespace {

// A command as the frame runs it: its channels are stored by the frame's channel step.
void ccc_run(AppState& state, ChannelChanges asked) {
  // The command is an argument of this call, so it has finished reading the session before
  // anything is stored here. What it returns is a request: without this step the session's
  // channels would not change and the checks on them would see the old ones.
  apply_channel_changes(channel_change_targets(state), std::move(asked));
}

// Laps of the given durations around a circle of 100 m radius at 10 Hz, each at its own
// constant speed, counter-clockwise; channels "gps_lat", "gps_lng" and, with `speed`,
// "speed" (km/h).
AppState ccc_circuit_state(const std::vector<double>& durations, bool speed = true) {
  // One lap measures 2π·100 = 628.3 m whatever its duration, so a 20 s lap runs at 31.4 m/s and
  // stores 113.1 km/h. Durations alone therefore set the speeds, and the tests can work out
  // distances and deltas by hand.
  constexpr double kRadius = 100.0;
  const double circumference = 2.0 * std::numbers::pi * kRadius;
  Dataset ds;
  std::vector<Lap> laps;
  Channel lat{.name = "gps_lat"}, lng{.name = "gps_lng"}, kmh{.name = "speed"};
  double lap_start = 0.0;
  for (std::size_t k = 0; k < durations.size(); ++k) {
    const double d = durations[k];
    laps.push_back(Lap{k + 1, lap_start, lap_start + d, false});
    // Rounded rather than truncated, so that a product landing just under a whole number does not
    // lose a sample.
    const auto samples = static_cast<std::size_t>(std::llround(d * 10.0));
    // Only the last lap gets a closing sample. Elsewhere the end of a lap is the first sample of
    // the next one, and writing both would put the same time in twice. Durations {20, 20} give 200
    // + 201 = 401 samples, from 0 to 40 s.
    const bool last = k + 1 == durations.size();
    for (std::size_t i = 0; i < samples + (last ? 1 : 0); ++i) {
      // Position depends on the fraction of the lap alone, so every lap passes the same points at
      // the same fractions. At fraction f, a lap of d seconds is f·(d − r) seconds behind one of r
      // seconds, which is the value the delta tests expect.
      const double f = static_cast<double>(i) / static_cast<double>(samples);
      const double theta = 2.0 * std::numbers::pi * f;
      ds.time.push_back(lap_start + f * d);
      lat.values.push_back(45.0 + kRadius * std::sin(theta) / 111320.0);
      // A degree of longitude shrinks with the cosine of the latitude; without the division by it
      // the track would be an ellipse on the ground and the lap shorter than 628.3 m.
      lng.values.push_back(5.0 + kRadius * std::cos(theta) /
                                     (111320.0 * std::cos(45.0 * std::numbers::pi / 180.0)));
      kmh.values.push_back(circumference / d * 3.6);
    }
    lap_start += d;
  }
  // The order matters: tests reach the speed as channels[2], and the first channel a command adds
  // comes after these.
  ds.channels = {lat, lng};
  if (speed) ds.channels.push_back(kmh);
  AppState state;
  state.loaded.session = std::move(ds);
  state.loaded.session_laps = std::move(laps);
  return state;
}

// Sets the language for the life of the object.
struct CccLanguage {
  // Initialised before the constructor's body runs, so it holds the language in force before the
  // switch.
  Lang before = current_language();
  explicit CccLanguage(Lang lang) { set_language(lang); }
  // Restoring in the destructor also covers a fatal assertion, which returns from the test in the
  // middle of the scope; otherwise the language would leak into the tests that follow.
  ~CccLanguage() { set_language(before); }
};

// Returns every match rather than the first, so a test can tell a replaced channel from a
// duplicated one. The pointers lead into `ds.channels` and do not survive an insertion that
// reallocates it.
std::vector<const Channel*> ccc_named(const Dataset& ds, const std::string& name) {
  std::vector<const Channel*> out;
  for (const Channel& ch : ds.channels) {
    if (ch.name == name) out.push_back(&ch);
  }
  return out;
}

// Demands exactly one channel of that name. The reference points into `ds.channels`, so take it
// again after a command or a push_back that may have moved the channels.
const Channel& ccc_one(const Dataset& ds, const std::string& name) {
  const auto found = ccc_named(ds, name);
  if (found.size() != 1) {
    // A fatal assertion needs a function returning void, so the failure is recorded here without
    // stopping. The empty channel below gives the caller something valid to refer to, and being
    // static it outlives the call.
    ADD_FAILURE() << found.size() << " channels named " << name;
    static const Channel kNone;
    return kNone;
  }
  return *found.front();
}

// The placeholder keeps a missing note distinct from a note with an empty text.
std::string ccc_note(const AppState& s) {
  return s.status.status_note ? s.status.status_note->text : std::string("<none>");
}

// Values of `ch` at the time nearest `t` on its own time base.
double ccc_value_near(const Channel& ch, double t) {
  // Reads the channel's own time base, so the channel must have one. Channels built by hand in
  // these tests leave it unset and cannot be passed here.
  const Samples& times = *ch.time;
  std::size_t best = 0;
  for (std::size_t i = 1; i < times.size(); ++i) {
    // The strict comparison keeps the earlier sample when two are equally near.
    if (std::abs(times[i] - t) < std::abs(times[best] - t)) best = i;
  }
  return ch.values.at(best);
}

// Each command has to cope with an absent session by itself. The earlier error and the earlier
// note, its warning flag included, must come through all five runs untouched.
TEST(ComputedChannelCommands, WithoutSessionNothingHappens) {
  AppState state;
  state.status.error_text = "earlier";
  state.status.status_note = StatusNote{"note", true};
  ccc_run(state, add_delta_channels(state.loaded, state.status, state.analysis.lap_config,
                                    DeltaMode::ByDistance));
  ccc_run(state, add_delta_channels(state.loaded, state.status, state.analysis.lap_config,
                                    DeltaMode::ByGps));
  ccc_run(state, add_distance_channel(state.loaded, state.status));
  ccc_run(state, add_vehicle_load_channels(state.loaded, state.status, state.analysis.vehicle));
  ccc_run(state, add_gps_accel_channels(state.loaded, state.status));
  EXPECT_FALSE(state.loaded.session);
  EXPECT_EQ(state.status.error_text, "earlier");
  EXPECT_EQ(ccc_note(state), "note");
  EXPECT_TRUE(state.status.status_note->warning);
}

TEST(ComputedChannelCommands, DistanceChannelTextsAndRunningAgain) {
  // Two laps give a distance of 2 · 628.3 = 1256.6 m at the last sample: the channel accumulates
  // over the whole session and does not restart at the lap boundary.
  AppState state = ccc_circuit_state({20, 20});
  state.status.error_text = "earlier";
  {
    CccLanguage fr(Lang::Fr);
    ccc_run(state, add_distance_channel(state.loaded, state.status));
  }
  const Dataset& ds = *state.loaded.session;
  const Channel& d = ccc_one(ds, "distance");
  EXPECT_TRUE(d.is_virtual);
  ASSERT_TRUE(d.cal);
  EXPECT_EQ(d.cal->unit, "m");
  ASSERT_TRUE(d.time);
  // Compares the contents of the time bases: the distance has one value for each sample of the
  // session.
  EXPECT_EQ(*d.time, ds.time);
  EXPECT_NEAR(d.values.back(), 4 * std::numbers::pi * 100.0, 1.0);
  EXPECT_EQ(ccc_note(state),
            "Canal « distance » ajouté (m). Axe X d'une fenêtre X/Y pour superposer par "
            "distance.");
  EXPECT_FALSE(state.status.status_note->warning);
  EXPECT_EQ(state.status.error_text, "earlier");  // this command leaves an earlier error

  // The user's calibration stays; the values are those of the new run.
  state.loaded.session->channels.back().cal = ChannelCal{0.001, 0.0, "km"};
  // 36 km/h is 10 m/s, so the second run must end at 400 m instead of 1256.6 m. That shows the
  // values were computed afresh while the calibration was carried over.
  state.loaded.session->channels[2].values.assign(ds.channels[2].values.size(), 36.0);
  {
    CccLanguage en(Lang::En);
    ccc_run(state, add_distance_channel(state.loaded, state.status));
  }
  const Channel& again = ccc_one(*state.loaded.session, "distance");
  // The stored values stay in metres although the calibration says km with a factor of 0.001: the
  // check below still expects 400, not 0.4.
  EXPECT_EQ(again.cal, (ChannelCal{0.001, 0.0, "km"}));
  EXPECT_NEAR(again.values.back(), 10.0 * 40.0, 1e-6);  // 10 m/s for 40 s
  EXPECT_EQ(ccc_note(state),
            "Channel “distance” added (m). Use it as an X/Y window's X axis to overlay by "
            "distance.");

  AppState bare;
  // Times but no channels: a session is loaded, so the command goes past the no-session case and
  // fails for want of a source to integrate.
  bare.loaded.session = Dataset{.time = {0, 1, 2}};
  for (Lang lang : {Lang::Fr, Lang::En}) {
    CccLanguage l(lang);
    ccc_run(bare, add_distance_channel(bare.loaded, bare.status));
    EXPECT_EQ(bare.status.error_text,
              lang == Lang::Fr ? "Ni vitesse ni GPS : impossible de calculer la distance."
                               : "Neither speed nor GPS: cannot compute distance.");
  }
  // A failed run must not leave an empty or partial channel behind, nor a note announcing one.
  EXPECT_TRUE(bare.loaded.session->channels.empty());
  EXPECT_FALSE(bare.status.status_note);
}

TEST(ComputedChannelCommands, DeltaReferenceLapChoice) {
  // The delta is 0 throughout the reference lap, which is driven against itself.
  struct Case {
    const char* what;
    std::vector<double> durations;
    // A zero-based index into the laps, as `reference` is; the printed lap numbers are one higher.
    std::optional<std::size_t> pin;
    std::size_t reference;  // index of the lap expected as the reference
  };
  // The first and last laps count as out and in laps. In the first case they are the shortest, at
  // 18 and 19 s, yet the 21 s lap at index 2 must win over 24 and 22 s. Pin 7 exceeds the five
  // laps and falls back to that same choice. With two laps there is no full lap left, so only the
  // pin gives a reference.
  const Case cases[] = {
      {"shortest of laps 2 to 4", {18, 24, 21, 22, 19}, std::nullopt, 2},
      {"the lap strip's choice", {18, 24, 21, 22, 19}, 3, 3},
      {"a choice beyond the laps", {18, 24, 21, 22, 19}, 7, 2},
      {"two laps: only a pinned one", {24, 21}, 1, 1},
  };
  for (DeltaMode mode : {DeltaMode::ByDistance, DeltaMode::ByGps}) {
    const std::string name = mode == DeltaMode::ByGps ? "delta_gps" : "delta_t";
    for (const Case& c : cases) {
      AppState state = ccc_circuit_state(c.durations);
      state.loaded.reference_lap_pin = c.pin;
      ccc_run(state,
              add_delta_channels(state.loaded, state.status, state.analysis.lap_config, mode));
      // The dereference of the error is evaluated only when the assertion fails, which is when
      // there is an error to print.
      ASSERT_FALSE(state.status.error_text) << c.what << ": " << *state.status.error_text;
      const Channel& delta = ccc_one(*state.loaded.session, name);
      ASSERT_TRUE(delta.cal);
      EXPECT_EQ(delta.cal->unit, "s");
      for (std::size_t k = 0; k < c.durations.size(); ++k) {
        const Lap& lap = state.loaded.session_laps[k];
        // Three quarters into the lap the slower lap has lost 3/4 of its time difference.
        const double want = 0.75 * (c.durations[k] - c.durations[c.reference]);
        // In the first case the 24 s lap starts at 18 s; at 36 s it must read 0.75 · (24 − 21) =
        // 2.25 s, while the 18 s lap reads −2.25 s at 13.5 s. The out and in laps are checked too,
        // since they get a delta even though they cannot be the automatic reference. The tolerance
        // also covers points that fall between two samples, as 15.75 s into a 21 s lap does.
        EXPECT_NEAR(ccc_value_near(delta, lap.start + 0.75 * (lap.end - lap.start)), want, 0.3)
            << name << ", " << c.what << ", lap " << k + 1;
      }
    }
  }
}

TEST(ComputedChannelCommands, DeltaTextsAndFailures) {
  struct Case {
    Lang lang;
    DeltaMode mode;
    const char* note;
  };
  const Case cases[] = {
      {Lang::Fr, DeltaMode::ByDistance,
       "Canal « delta_t » ajouté (s) : temps perdu/gagné vs tour de référence (positif = plus "
       "lent)."},
      {Lang::En, DeltaMode::ByDistance,
       "Channel delta_t added (s): time lost/gained vs reference lap (positive = slower)."},
      {Lang::Fr, DeltaMode::ByGps,
       "Canal « delta_gps » ajouté (s) : écart au tour de référence apparié par position GPS "
       "(positif = plus lent)."},
      {Lang::En, DeltaMode::ByGps,
       "Channel delta_gps added (s): delta vs reference lap matched by GPS position (positive = "
       "slower)."},
  };
  for (const Case& c : cases) {
    CccLanguage l(c.lang);
    // Three laps are the fewest that leave a full one between the out and in laps, so a reference
    // exists without a pin.
    AppState state = ccc_circuit_state({20, 21, 22});
    state.status.error_text = "earlier";
    ccc_run(state,
            add_delta_channels(state.loaded, state.status, state.analysis.lap_config, c.mode));
    EXPECT_EQ(ccc_note(state), c.note);
    EXPECT_FALSE(state.status.error_text);  // a delta clears an earlier error
  }

  struct Failure {
    Lang lang;
    DeltaMode mode;
    // A false flag takes that input away from the session; the cases without laps keep their GPS,
    // so the missing laps alone cause the error.
    bool laps, gps;
    const char* error;
  };
  const Failure failures[] = {
      {Lang::Fr, DeltaMode::ByGps, false, true, "Aucun tour : découpez d'abord (Séance → Laps)."},
      {Lang::En, DeltaMode::ByDistance, false, true, "No laps: split first (Session → Laps)."},
      {Lang::Fr, DeltaMode::ByDistance, true, false,
       "Ni vitesse ni GPS, ou tour de référence trop court : delta-temps impossible."},
      {Lang::En, DeltaMode::ByDistance, true, false,
       "Neither speed nor GPS, or reference lap too short: delta-time impossible."},
      {Lang::Fr, DeltaMode::ByGps, true, false,
       "Pas de position GPS exploitable sur le tour de référence : écart par GPS impossible."},
      {Lang::En, DeltaMode::ByGps, true, false,
       "No usable GPS position on the reference lap: GPS-matched delta impossible."},
  };
  for (const Failure& f : failures) {
    CccLanguage l(f.lang);
    // Built without speed, since the distance mode could otherwise work from it. Clearing the
    // channels below then takes the position away as well, while the time base stays.
    AppState state = ccc_circuit_state({20, 21, 22}, /*speed=*/false);
    if (!f.laps) state.loaded.session_laps.clear();
    if (!f.gps) state.loaded.session->channels.clear();
    // A copy, not a reference: it is compared with the session after the run to show that a
    // failing command stores nothing at all.
    const Dataset before = *state.loaded.session;
    state.status.status_note = StatusNote{"earlier", false};
    ccc_run(state,
            add_delta_channels(state.loaded, state.status, state.analysis.lap_config, f.mode));
    EXPECT_EQ(state.status.error_text, f.error);
    EXPECT_EQ(*state.loaded.session, before);
    EXPECT_EQ(ccc_note(state), "earlier");
  }

  // An out lap and an in lap only, none pinned: nothing to measure against, nothing changed.
  for (const Lang lang : {Lang::Fr, Lang::En}) {
    CccLanguage l(lang);
    // The same two laps succeed in the reference test with lap index 1 pinned; here the missing
    // pin is the only difference.
    AppState state = ccc_circuit_state({24, 21});
    const Dataset before = *state.loaded.session;
    ccc_run(state, add_delta_channels(state.loaded, state.status, state.analysis.lap_config,
                                      DeltaMode::ByDistance));
    EXPECT_EQ(state.status.error_text,
              lang == Lang::Fr ? "Aucun tour complet pour servir de référence : choisissez-en un "
                                 "(clic droit sur la bande des tours)."
                               : "No complete lap to serve as reference: pick one (right click "
                                 "on the lap strip).");
    EXPECT_EQ(*state.loaded.session, before);
  }

  // Matching by GPS position needs no speed channel.
  AppState gps_only = ccc_circuit_state({20, 21, 22}, /*speed=*/false);
  ccc_run(gps_only, add_delta_channels(gps_only.loaded, gps_only.status,
                                       gps_only.analysis.lap_config, DeltaMode::ByGps));
  EXPECT_FALSE(gps_only.status.error_text);
  EXPECT_EQ(ccc_named(*gps_only.loaded.session, "delta_gps").size(), 1u);
}

TEST(ComputedChannelCommands, VehicleLoadChannelsAndTheirText) {
  AppState state = ccc_circuit_state({20, 21});
  state.status.error_text = "earlier";
  {
    CccLanguage fr(Lang::Fr);
    ccc_run(state, add_vehicle_load_channels(state.loaded, state.status, state.analysis.vehicle));
  }
  EXPECT_EQ(ccc_note(state),
            "6 canaux véhicule ajoutés (grip_use, load_fl, load_fr, load_rl, load_rr, "
            "load_front) — accélérations issues de : trajectoire GPS seule.");
  EXPECT_EQ(state.status.error_text, "earlier");
  // The load channels follow the times of the GPS path instead of assuming the session's own time
  // base, so their length is checked against these times.
  const auto times = gps_path_times(*state.loaded.session);
  ASSERT_TRUE(times);
  for (const char* name : {"grip_use", "load_fl", "load_fr", "load_rl", "load_rr", "load_front"}) {
    const Channel& ch = ccc_one(*state.loaded.session, name);
    EXPECT_EQ(ch.time, times) << name;
    EXPECT_EQ(ch.values.size(), times->size()) << name;
    ASSERT_TRUE(ch.cal) << name;
    // Made a std::string so that the comparison below compares text; two `const char*` would
    // compare addresses.
    const std::string name_text = name;
    EXPECT_EQ(ch.cal->unit, name_text == "grip_use" || name_text == "load_front" ? "%" : "kg")
        << name;
  }
  // Counter-clockwise at constant speed the right-hand wheels carry more.
  const Channel& fl = ccc_one(*state.loaded.session, "load_fl");
  const Channel& fr = ccc_one(*state.loaded.session, "load_fr");
  EXPECT_GT(fr.values[100], fl.values[100]);

  // Taken after the first run and before the fusion channels are added: 3 source channels and 6
  // loads make 9. The later total of 13 is these 9, the 3 pushed here and one new result, which
  // proves that the six loads were replaced and not added twice.
  const std::size_t count = state.loaded.session->channels.size();
  const Dataset& ds = *state.loaded.session;
  // With these three channels present the command takes its accelerations from them instead of the
  // GPS path, and can give a seventh channel. They have no time base of their own, hence one value
  // for each session time.
  state.loaded.session->channels.push_back(
      Channel{.name = "fus_yawrate", .values = Samples(ds.time.size(), 30.0)});
  state.loaded.session->channels.push_back(
      Channel{.name = "fus_glon", .values = Samples(ds.time.size(), 0.1)});
  state.loaded.session->channels.push_back(
      Channel{.name = "fus_glat", .values = Samples(ds.time.size(), 0.2)});
  {
    CccLanguage en(Lang::En);
    ccc_run(state, add_vehicle_load_channels(state.loaded, state.status, state.analysis.vehicle));
  }
  EXPECT_EQ(ccc_note(state),
            "7 vehicle channels added (grip_use, load_fl, load_fr, load_rl, load_rr, load_front, "
            "dbeta_dt) — accelerations from: logger fusion (fus_*).");
  EXPECT_EQ(state.loaded.session->channels.size(), count + 3 + 1);  // only dbeta_dt is new
  EXPECT_EQ(ccc_one(*state.loaded.session, "dbeta_dt").cal->unit, "°/s");

  AppState no_gps = ccc_circuit_state({20});
  no_gps.loaded.session->channels.clear();
  for (Lang lang : {Lang::Fr, Lang::En}) {
    CccLanguage l(lang);
    ccc_run(no_gps,
            add_vehicle_load_channels(no_gps.loaded, no_gps.status, no_gps.analysis.vehicle));
    // An absent error becomes an empty text, which fails the checks below with a message instead
    // of dereferencing an empty optional. Only the start and the end of the text are compared; the
    // middle is left open.
    const std::string error = no_gps.status.error_text.value_or("");
    EXPECT_TRUE(
        error.starts_with(lang == Lang::Fr ? "Trace GPS inexploitable : " : "Unusable GPS track: "))
        << error;
    EXPECT_TRUE(error.ends_with(lang == Lang::Fr ? "(courbure de la trajectoire)."
                                                 : "(trajectory curvature)."))
        << error;
  }
  EXPECT_TRUE(no_gps.loaded.session->channels.empty());
}

TEST(ComputedChannelCommands, GpsAccelerationTexts) {
  struct Case {
    Lang lang;
    // Only the presence of the altitude channel is varied; its constant 300 serves to switch the
    // end of the note.
    bool altitude;
    const char* note;
  };
  const Case cases[] = {
      {Lang::Fr, false,
       "Canaux « gps_a_long », « gps_a_lat » (g) et « gps_slope » (%) calculés — sans altitude "
       ": pente nulle."},
      {Lang::En, false,
       "Channels gps_a_long, gps_a_lat (g) and gps_slope (%) computed — no altitude: zero "
       "slope."},
      {Lang::Fr, true,
       "Canaux « gps_a_long », « gps_a_lat » (g) et « gps_slope » (%) calculés — pente tirée de "
       "« gps_alt »."},
      {Lang::En, true,
       "Channels gps_a_long, gps_a_lat (g) and gps_slope (%) computed — slope from “gps_alt”."},
  };
  for (const Case& c : cases) {
    CccLanguage l(c.lang);
    AppState state = ccc_circuit_state({20, 21});
    Dataset& ds = *state.loaded.session;
    if (c.altitude) {
      ds.channels.push_back(Channel{.name = "gps_alt", .values = Samples(ds.time.size(), 300.0)});
    }
    state.status.error_text = "earlier";
    ccc_run(state, add_gps_accel_channels(state.loaded, state.status));
    EXPECT_EQ(ccc_note(state), c.note);
    // This command clears an earlier error on success, as the delta commands do, whereas the
    // distance and vehicle load commands leave it standing.
    EXPECT_FALSE(state.status.error_text);
    const std::pair<const char*, const char*> stored[] = {
        {"gps_a_long", "g"}, {"gps_a_lat", "g"}, {"gps_slope", "%"}};
    for (const auto& [name, unit] : stored) {
      const Channel& ch = ccc_one(ds, name);
      ASSERT_TRUE(ch.cal) << name;
      EXPECT_EQ(ch.cal->unit, unit) << name;
    }
  }
  for (Lang lang : {Lang::Fr, Lang::En}) {
    CccLanguage l(lang);
    AppState none = ccc_circuit_state({20});
    none.loaded.session->channels.clear();
    ccc_run(none, add_gps_accel_channels(none.loaded, none.status));
    EXPECT_EQ(none.status.error_text,
              lang == Lang::Fr ? "Trace GPS inexploitable : les accélérations GPS en dépendent."
                               : "Unusable GPS track: the GPS accelerations depend on it.");
    EXPECT_TRUE(none.loaded.session->channels.empty());
  }
}

TEST(ComputedChannelCommands, RecordedChannelOfTheSameNameIsKept) {
  AppState state = ccc_circuit_state({20, 21});
  Dataset& ds = *state.loaded.session;
  // Built without `is_virtual`, these two stand for channels read from the file. That flag is what
  // sets them apart from a computed channel of the same name, which a new run would replace.
  ds.channels.push_back(Channel{.name = "distance", .values = Samples(ds.time.size(), 1.0)});
  ds.channels.push_back(Channel{.name = "gps_slope", .values = Samples(ds.time.size(), 2.0)});
  state.status.status_note = StatusNote{"earlier", false};
  {
    CccLanguage fr(Lang::Fr);
    ccc_run(state, add_distance_channel(state.loaded, state.status));
  }
  ASSERT_EQ(ccc_named(ds, "distance").size(), 1u);
  EXPECT_FALSE(ccc_named(ds, "distance").front()->is_virtual);
  // The refused channel was the command's only result, so the refusal is an error and the earlier
  // note stays.
  EXPECT_EQ(state.status.error_text,
            "« distance » existe déjà dans le fichier : canal calculé non ajouté.");
  EXPECT_EQ(ccc_note(state), "earlier");

  {
    CccLanguage en(Lang::En);
    ccc_run(state, add_gps_accel_channels(state.loaded, state.status));
  }
  // Here one result in three is refused. The other two are still stored, and the refusal is
  // appended to the note, which becomes a warning, instead of being reported as an error.
  EXPECT_EQ(ccc_named(ds, "gps_a_long").size(), 1u);
  EXPECT_EQ(ccc_named(ds, "gps_a_lat").size(), 1u);
  ASSERT_EQ(ccc_named(ds, "gps_slope").size(), 1u);
  // 2.0 is the recorded value; the slope computed without altitude would be zero, so an overwrite
  // would show.
  EXPECT_EQ(ccc_named(ds, "gps_slope").front()->values.front(), 2.0);
  EXPECT_EQ(ccc_note(state),
            "Channels gps_a_long, gps_a_lat (g) and gps_slope (%) computed — no altitude: zero "
            "slope. “gps_slope” already exists in the file: computed channel not added.");
  EXPECT_TRUE(state.status.status_note->warning);
}

// Every formula channel back to a mark the recomputation cannot give.
void ccc_mark_formulas(Dataset& ds) {
  // The length is kept and only the values change, so a formula that is not recomputed afterwards
  // still shows its −1.
  for (Channel& ch : ds.channels) {
    if (ch.formula) ch.values.assign(ch.values.size(), -1.0);
  }
}

double ccc_finite_max(std::span<const double> values) {
  // Also the result when no value is finite, which the last check of the formula test relies on.
  // NaN and infinities are skipped because channels may hold them where nothing could be computed.
  double out = -1e300;
  for (double v : values) {
    if (std::isfinite(v)) out = std::max(out, v);
  }
  return out;
}

TEST(ComputedChannelCommands, FormulaChannelsAndCurvesFollowEveryCommand) {
  // The five commands run once first, so that the source channel of each formula exists before the
  // formula is added.
  AppState state = ccc_circuit_state({20, 21, 22});
  ccc_run(state, add_distance_channel(state.loaded, state.status));
  ccc_run(state, add_delta_channels(state.loaded, state.status, state.analysis.lap_config,
                                    DeltaMode::ByDistance));
  ccc_run(state, add_delta_channels(state.loaded, state.status, state.analysis.lap_config,
                                    DeltaMode::ByGps));
  ccc_run(state, add_vehicle_load_channels(state.loaded, state.status, state.analysis.vehicle));
  ccc_run(state, add_gps_accel_channels(state.loaded, state.status));
  // The dataset stays in place while channels are pushed into it, so this reference remains usable
  // throughout; references to single channels do not.
  Dataset& ds = *state.loaded.session;
  const std::pair<const char*, const char*> formulas[] = {
      {"f_distance", "distance * 2"},   {"f_delta_t", "delta_t + 1"},
      {"f_delta_gps", "delta_gps + 1"}, {"f_grip", "grip_use + 1"},
      {"f_a_lat", "gps_a_lat + 1"},
  };
  for (const auto& [name, formula] : formulas) {
    // Pushed by hand with −1 throughout and never evaluated here: any other value seen later comes
    // from the recomputation that follows a command.
    ds.channels.push_back(Channel{.name = name,
                                  .values = Samples(ds.time.size(), -1.0),
                                  .formula = formula,
                                  .is_virtual = true});
  }
  // The subtraction gives an index because the reference points into the channel vector itself.
  // Curves name their channel by index, so it is taken after the last push.
  const auto distance_index =
      static_cast<std::size_t>(&ccc_one(ds, "distance") - ds.channels.data());
  state.view.windows.push_back(
      new_plot_window(1, "w", {new_plot_curve(distance_index, {}, ds)}, YLayoutSharedAuto{}));
  // Copied now, since the curve's stored maximum is expected to change with the next run.
  const double full_max = state.view.windows[0].curves[0].full_max;

  // Twice the speed: the distance doubles, and its formula and its curve follow.
  for (double& v : ds.channels[2].values) v *= 2.0;
  // The GPS positions and the laps are unchanged, so a doubled result also shows that the speed
  // channel is preferred over the GPS path when both exist.
  ccc_run(state, add_distance_channel(state.loaded, state.status));
  const double distance_max = ccc_finite_max(ccc_one(ds, "distance").values);
  // Three laps of 2π·100 m, twice over.
  EXPECT_NEAR(distance_max, 2.0 * 3.0 * 2.0 * std::numbers::pi * 100.0, 2.0);
  EXPECT_NEAR(state.view.windows[0].curves[0].full_max, 2.0 * full_max, 1e-6 * full_max);
  // The formula doubles the distance, so from about 3770 m its maximum must be about 7540 m; a
  // value from before the run would be half of that.
  EXPECT_NEAR(ccc_finite_max(ccc_one(ds, "f_distance").values), 2.0 * distance_max, 1e-6);

  struct Step {
    const char* formula_channel;
    void (*command)(AppState&);
  };
  // Each formula is paired with the command that writes its source channel. The lambdas capture
  // nothing, which is what lets them convert to plain function pointers.
  const Step steps[] = {
      {"f_distance", [](AppState& s) { ccc_run(s, add_distance_channel(s.loaded, s.status)); }},
      {"f_delta_t",
       [](AppState& s) {
         ccc_run(s, add_delta_channels(s.loaded, s.status, s.analysis.lap_config,
                                       DeltaMode::ByDistance));
       }},
      {"f_delta_gps",
       [](AppState& s) {
         ccc_run(s,
                 add_delta_channels(s.loaded, s.status, s.analysis.lap_config, DeltaMode::ByGps));
       }},
      {"f_grip",
       [](AppState& s) {
         ccc_run(s, add_vehicle_load_channels(s.loaded, s.status, s.analysis.vehicle));
       }},
      {"f_a_lat", [](AppState& s) { ccc_run(s, add_gps_accel_channels(s.loaded, s.status)); }},
  };
  for (const Step& step : steps) {
    // All formulas are marked again before each command, so a value left by the previous step
    // cannot pass for this one's work.
    ccc_mark_formulas(ds);
    step.command(state);
    // Looked up after the command, which may have moved the channels.
    const Samples& values = ccc_one(ds, step.formula_channel).values;
    // No mark may survive, not even in a few samples. A channel of nothing but NaN would pass this
    // count too, so the next check asks for at least one finite value.
    EXPECT_EQ(std::count(values.begin(), values.end(), -1.0), 0) << step.formula_channel;
    EXPECT_GT(ccc_finite_max(values), -1e300) << step.formula_channel;
  }
}

}  // namespace
}  // namespace vexo
