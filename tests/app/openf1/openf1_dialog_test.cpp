// The OpenF1 dialog in headless frames: the chain of choices against the local OpenF1
// service down to the delivery of two cars (the first installs the session, the second joins
// the comparison), the fetch a changed Grand Prix abandons, errors in the dialog's status, a
// failed list asked again when chosen again, a wait for a retry said while it lasts, the
// failed cars named at a download's end, when the download button acts, a car that arrives
// after the session changed, the driver and option rows, and the team colours.
#include "app/openf1/openf1_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "VexoFramework/testing/headless.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "app/openf1/openf1_window.h"
#include "app/shell_test_support.h"
#include "base/thread_retirement.h"
#include "f1/openf1_test_server.h"
#include "session/install/openf1_delivery.h"
#include "session/install/session_install.h"
#include "testing/headless_typing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;
using namespace std::chrono_literals;

// The poll as the frame runs it, delivering the cars into `s`.
void poll_openf1(AppState& s) {
  poll_openf1_jobs(s.dialogs.openf1, s.status, s.loaded.serial,
                   [&](DriverLoad car) -> std::optional<std::uint64_t> {
                     if (!deliver_openf1_car(s, std::move(car))) return std::nullopt;
                     return s.loaded.serial;
                   });
}

// Frames of the dialog as the application runs them: its step while open, then the poll.
class OpenF1DialogFrames {
 public:
  explicit OpenF1DialogFrames(std::string api_base) {
    s.prefs.user.openf1_api_base = std::move(api_base);
  }

  std::function<void()> body() {
    return [this] {
      if (s.dialogs.openf1.open) openf1_dialog_step(s.dialogs.openf1, s.prefs, s.loaded.serial);
      poll_openf1(s);
      testing::apply_channel_step(s);
    };
  }
  void show() { ui.frames(2, body()); }
  void click(ImVec2 at) {
    ui.click(at, body());
    ui.frame(body());
  }
  void click_text(std::string_view text) { click(testing::text_centre(ui, text)); }
  bool drawn(std::string_view text) { return !testing::text_rects(ui, text).empty(); }

  // Frames until `done` holds, at most 30 s (the service pauses before each request).
  bool frames_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      ui.frame(body());
      std::this_thread::sleep_for(5ms);
    }
    ui.frame(body());
    return true;
  }

  // Opens the drop-down of the grid row `row_label` and picks `entry` in it.
  void choose(std::string_view row_label, std::string_view entry) {
    const ImRect label = testing::text_rects(ui, row_label).at(0);
    const ImRect widest = testing::text_rects(ui, "Grand Prix").at(0);
    click({widest.Max.x + 60.0f, label.GetCenter().y});
    ui.frame(body());
    // The open list lies below the drop-down, whose preview may show the same entry.
    click(testing::text_rects(ui, entry).back().GetCenter());
  }

  OpenF1Dialog& dialog() { return s.dialogs.openf1; }

  ScopedLang lang{Lang::Fr};
  testing::TempHome home;  // the response cache lands in a folder of the test's own
  HeadlessUi ui;
  AppState s;
};

class OpenF1DialogService : public testing::OpenF1ServerSuite {};

TEST_F(OpenF1DialogService, ChoicesLeadToTwoCarsTheFirstAsSessionTheSecondCompared) {
  OpenF1DialogFrames f(server_->api_base());
  Circuit shanghai;
  shanghai.name = "SHANGHAI";  // matched whatever the case
  shanghai.finish = Seg{{31.0, 121.0}, {31.001, 121.001}};
  shanghai.splits = {Seg{{1, 2}, {3, 4}}};
  shanghai.georef = GeoTransform{31.34, 121.22, 12.0, 0.1};
  f.s.analysis.circuits.circuits = {shanghai};

  // The default year has no Grand Prix here: an empty list, and no status left.
  open_openf1_dialog(f.s.dialogs.openf1, f.s.prefs);
  open_openf1_dialog(f.s.dialogs.openf1, f.s.prefs);  // the fetch in flight is not asked twice
  f.show();
  ASSERT_TRUE(f.frames_until([&] { return !f.dialog().meetings_rx; }));
  EXPECT_TRUE(f.dialog().meetings.empty());
  EXPECT_EQ(f.dialog().status, "");
  EXPECT_EQ(server_->count("/v1/meetings?year=2024"), 1);

  // Dragging the year to 2025 asks again.
  const ImRect year_label = testing::text_rects(f.ui, "Année").at(0);
  const ImRect widest = testing::text_rects(f.ui, "Grand Prix").at(0);
  testing::drag_field(f.ui, f.body(), {widest.Max.x + 40.0f, year_label.GetCenter().y}, 10.0f);
  EXPECT_EQ(f.dialog().year, 2025);
  ASSERT_TRUE(f.frames_until([&] { return !f.dialog().meetings_rx; }));
  ASSERT_EQ(f.dialog().meetings.size(), 2u);
  EXPECT_EQ(f.dialog().meetings[0].meeting_name, "Australian Grand Prix");
  EXPECT_EQ(f.dialog().meetings[1].meeting_name, "Chinese Grand Prix");
  EXPECT_FALSE(f.dialog().selected_meeting);
  open_openf1_dialog(f.s.dialogs.openf1, f.s.prefs);  // a filled list is not asked again
  EXPECT_FALSE(f.dialog().meetings_rx);

  f.choose("Grand Prix", "Chinese Grand Prix");
  EXPECT_EQ(f.dialog().selected_meeting, 1u);
  EXPECT_EQ(f.dialog().status, "Chargement des sessions…");
  ASSERT_TRUE(f.frames_until([&] { return !f.dialog().sessions_rx; }));
  ASSERT_EQ(f.dialog().sessions.size(), 5u);
  EXPECT_EQ(f.dialog().sessions[4].session_name, "Race");

  f.choose("Session", "Race");
  EXPECT_EQ(f.dialog().selected_session, 4u);
  ASSERT_TRUE(f.frames_until([&] { return !f.dialog().drivers_rx; }));
  ASSERT_EQ(f.dialog().drivers.size(), 3u);
  EXPECT_TRUE(f.dialog().ticked_drivers.empty());

  f.click_text("VER — Red Bull Racing");
  f.click_text("LEC — Ferrari");
  EXPECT_EQ(f.dialog().ticked_drivers, (std::set<std::int64_t>{1, 16}));
  f.click(testing::icon_centre(f.ui, "download"));
  EXPECT_EQ(f.dialog().status, "Téléchargement de 2 voiture(s)…");
  EXPECT_TRUE(f.dialog().load_rx);

  ASSERT_TRUE(f.frames_until([&] { return !f.dialog().load_rx; }));
  EXPECT_EQ(f.dialog().status, "Terminé : 2 voiture(s).");
  EXPECT_TRUE(f.drawn("Terminé : 2 voiture(s)."));
  ASSERT_TRUE(f.s.loaded.session);
  EXPECT_EQ(f.s.loaded.session->source, "OpenF1:9998:1");
  EXPECT_TRUE(f.s.loaded.session_laps_given);
  // The official laps stand even though the circuit brought a finish gate.
  EXPECT_EQ(f.s.loaded.session_laps.size(), 3u);
  EXPECT_EQ(f.s.analysis.lap_config.gate, (GateConfig{{31.0, 121.0}, {31.001, 121.001}}));
  EXPECT_EQ(f.s.loaded.sector_lines, shanghai.splits);
  // The circuit's georeference placed the track-frame positions on the map.
  EXPECT_EQ(f.s.analysis.track_georef, *shanghai.georef);
  const auto lat = find_channel_exact(*f.s.loaded.session, "gps_lat");
  ASSERT_TRUE(lat);
  const Channel& lat_channel = f.s.loaded.session->channels[*lat];
  EXPECT_TRUE(lat_channel.is_virtual);
  ASSERT_FALSE(lat_channel.values.empty());
  EXPECT_NEAR(lat_channel.values[0], 31.34, 0.05);
  ASSERT_TRUE(f.s.view.map_state);
  EXPECT_EQ(f.s.view.map_state->settings.map_lat, "gps_lat");
  EXPECT_EQ(f.s.loaded.file_meta.format_label, "OpenF1");
  EXPECT_EQ(f.s.loaded.file_meta.driver_name, "Max VERSTAPPEN");
  EXPECT_EQ(f.s.loaded.file_meta.track_name, "Shanghai");
  EXPECT_TRUE(f.s.compare.compare_mode);
  ASSERT_EQ(f.s.compare.compared_files.size(), 1u);
  const ComparedFile& second = f.s.compare.compared_files[0];
  EXPECT_EQ(second.dataset.source, "OpenF1:9998:16");
  EXPECT_EQ(second.display_name, "LEC — Shanghai 2025 Race");
  EXPECT_EQ(second.meta.driver_name, "Charles LECLERC");
  EXPECT_TRUE(second.keep_laps);
  EXPECT_EQ(second.laps.size(), 3u);
  EXPECT_EQ(server_->count("/v1/meetings?year=2025"), 1);
}

TEST_F(OpenF1DialogService, ChoosingAnotherGrandPrixDropsTheDriversOnTheirWay) {
  OpenF1DialogFrames f(server_->api_base());
  OpenF1Dialog& d = f.dialog();
  d.open = true;
  d.meetings = {Meeting{.meeting_key = 1254, .meeting_name = "Australian Grand Prix"},
                Meeting{.meeting_key = 1255, .meeting_name = "Chinese Grand Prix"}};
  d.selected_meeting = 0;
  d.sessions = {Session{.session_key = 9693, .session_name = "Race"}};
  d.selected_session = 0;
  d.drivers = {Driver{.driver_number = 81, .name_acronym = "PIA", .team_name = "McLaren"}};
  d.ticked_drivers = {81};
  // A drivers fetch that answers only when stopped: its list must never show.
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  d.drivers_rx = start_job<std::vector<Driver>>([stopped](std::stop_token stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
    stopped->store(true);
    return Result<std::vector<Driver>>(std::vector<Driver>{Driver{.driver_number = 99}});
  });
  f.show();
  EXPECT_TRUE(f.drawn("PIA — McLaren"));

  f.choose("Grand Prix", "Chinese Grand Prix");
  join_retired_threads();
  EXPECT_TRUE(stopped->load());
  EXPECT_FALSE(d.drivers_rx);
  EXPECT_TRUE(d.drivers.empty());
  EXPECT_TRUE(d.ticked_drivers.empty());
  EXPECT_TRUE(d.sessions.empty());
  EXPECT_FALSE(d.selected_session);
  EXPECT_EQ(d.status, "Chargement des sessions…");
  ASSERT_TRUE(f.frames_until([&] { return !d.sessions_rx; }));
  EXPECT_EQ(d.sessions.size(), 5u);
  EXPECT_EQ(d.sessions[0].circuit_short_name, "Shanghai");
  EXPECT_TRUE(d.drivers.empty());
  EXPECT_TRUE(f.drawn("(choisir Grand Prix et session)"));
}

TEST_F(OpenF1DialogService, AFailedFetchShowsItsErrorAndOpeningAgainRetries) {
  const struct {
    const char* fault;
    const char* starts;
  } cases[] = {
      {"notjson", "Réponse OpenF1 illisible : "},
      {"status/404", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    OpenF1DialogFrames f(server_->fault_base(c.fault));
    open_openf1_dialog(f.s.dialogs.openf1, f.s.prefs);
    f.show();
    ASSERT_TRUE(f.frames_until([&] { return !f.dialog().meetings_rx; }));
    const std::string status = f.dialog().status;
    EXPECT_TRUE(status.starts_with(c.starts)) << status;
    EXPECT_NE(status, "");
    EXPECT_NE(status, "Chargement des Grands Prix…");
    EXPECT_TRUE(f.dialog().meetings.empty());
    EXPECT_TRUE(f.drawn(status));

    f.click(testing::close_button_centre(f.ui, "###vexo_openf1"));
    EXPECT_FALSE(f.dialog().open);
    open_openf1_dialog(f.s.dialogs.openf1, f.s.prefs);
    EXPECT_TRUE(f.dialog().meetings_rx);
    EXPECT_EQ(f.dialog().status, "Chargement des Grands Prix…");
    f.dialog().meetings_rx.reset();
  }
}

// A dialog already down to the drivers of one session, as the service would have filled it.
void of1_filled_dialog(OpenF1Dialog& d) {
  d.open = true;
  d.year = 2025;
  d.meetings = {Meeting{.meeting_key = 1254, .meeting_name = "Australian Grand Prix"},
                Meeting{.meeting_key = 1255, .meeting_name = "Chinese Grand Prix"}};
  d.selected_meeting = 1;
  d.sessions = {Session{.session_key = 9998, .session_name = "Race"}};
  d.selected_session = 0;
  d.drivers = {Driver{.driver_number = 1, .name_acronym = "VER", .team_name = "Red Bull Racing"},
               Driver{.driver_number = 16, .name_acronym = "LEC", .team_name = "Ferrari"}};
}

// A garbage answer is not the Grand Prix's last word: choosing it again, the service healthy
// by then, asks again; so does the session whose drivers failed.
TEST_F(OpenF1DialogService, ChoosingAgainAfterAFailedListAsksAgain) {
  OpenF1DialogFrames f(server_->fault_base("notjson"));
  OpenF1Dialog& d = f.dialog();
  of1_filled_dialog(d);
  d.selected_meeting.reset();
  d.sessions.clear();
  d.selected_session.reset();
  d.drivers.clear();
  f.show();
  f.choose("Grand Prix", "Chinese Grand Prix");
  ASSERT_TRUE(f.frames_until([&] { return !d.sessions_rx; }));
  EXPECT_TRUE(d.status.starts_with("Réponse OpenF1 illisible : ")) << d.status;
  EXPECT_TRUE(d.sessions.empty());

  f.s.prefs.user.openf1_api_base = server_->api_base();
  f.choose("Grand Prix", "Chinese Grand Prix");
  EXPECT_EQ(d.status, "Chargement des sessions…");
  ASSERT_TRUE(f.frames_until([&] { return !d.sessions_rx; }));
  ASSERT_EQ(d.sessions.size(), 5u);
  EXPECT_EQ(d.status, "");

  f.s.prefs.user.openf1_api_base = server_->fault_base("notjson");
  f.choose("Session", "Race");
  ASSERT_TRUE(f.frames_until([&] { return !d.drivers_rx; }));
  EXPECT_TRUE(d.drivers.empty());
  f.s.prefs.user.openf1_api_base = server_->api_base();
  f.choose("Session", "Race");
  EXPECT_EQ(d.status, "Chargement des pilotes…");
  ASSERT_TRUE(f.frames_until([&] { return !d.drivers_rx; }));
  EXPECT_EQ(d.drivers.size(), 3u);

  // A list that arrived is not asked again by choosing its entry again.
  f.choose("Session", "Race");
  EXPECT_FALSE(d.drivers_rx);
  EXPECT_EQ(server_->count("/v1/drivers?session_key=9998"), 1);
}

// Every car refused: the dialog's end says which cars failed and why, not only the count.
TEST_F(OpenF1DialogService, ADownloadWhoseCarsFailSaysWhatFailed) {
  OpenF1DialogFrames f(server_->fault_base("status/404"));
  OpenF1Dialog& d = f.dialog();
  of1_filled_dialog(d);
  d.ticked_drivers = {1, 16};
  f.show();
  f.click(testing::icon_centre(f.ui, "download"));
  ASSERT_TRUE(f.frames_until([&] { return !d.load_rx; }));
  const std::string refused = "OpenF1 : HTTP 404 (limite de débit ? réessayez plus tard)";
  EXPECT_EQ(d.status,
            "Terminé : 0 voiture(s).\nVoiture VER : " + refused + "\nVoiture LEC : " + refused);
  EXPECT_TRUE(f.drawn("Voiture VER : " + refused));
  EXPECT_TRUE(f.drawn("Voiture LEC : " + refused));
  EXPECT_FALSE(f.s.loaded.session);
}

// The service asks to come back later: while the request waits, the dialog says so.
TEST_F(OpenF1DialogService, AWaitForARetryIsShownWhileItLasts) {
  OpenF1DialogFrames f(server_->fault_base("429once"));
  OpenF1Dialog& d = f.dialog();
  of1_filled_dialog(d);
  d.selected_meeting.reset();
  f.show();
  f.choose("Grand Prix", "Chinese Grand Prix");
  const std::string wait = "OpenF1 : HTTP 429 — nouvel essai dans 1 s (1/5)…";
  ASSERT_TRUE(f.frames_until([&] { return f.drawn(wait) || !d.sessions_rx; }));
  EXPECT_TRUE(f.drawn("Chargement des sessions…"));
  EXPECT_TRUE(f.drawn(wait));
  ASSERT_TRUE(f.frames_until([&] { return !d.sessions_rx; }));
  EXPECT_EQ(d.sessions.size(), 5u);
  EXPECT_FALSE(f.drawn(wait));
}

// A download job that sends what `send` gives it, as the real one would.
MessageJob<DriverLoadMsg> of1_scripted_download(std::function<void(Sender<DriverLoadMsg>&)> send) {
  return start_message_job<DriverLoadMsg>(
      [send = std::move(send)](Sender<DriverLoadMsg>& tx, std::stop_token) { send(tx); });
}

DriverLoad of1_car(std::string source) {
  DriverLoad car;
  car.dataset = testing::small_session(20, {"speed", "rpm"}, std::move(source));
  car.label = "NOR — Shanghai 2025 Race";
  car.details.format_label = "OpenF1";
  car.details.track_name = "Shanghai";
  car.laps = {Lap{.number = 1, .start = 0.0, .end = 1.0}};
  return car;
}

TEST(OpenF1Download, ACarForASessionSinceReplacedOrClosedIsDropped) {
  const struct {
    const char* what;
    std::function<void(AppState&)> meanwhile;
    std::size_t compared;
  } cases[] = {
      {"same session", [](AppState&) {}, 1},
      {"another session opened",
       [](AppState& s) {
         ASSERT_TRUE(install_session(s, testing::small_session(10, {"x"}, "other"), {}));
         EXPECT_EQ(s.status.error_text, std::nullopt);
       },
       0},
      {"session closed", [](AppState& s) { close_session(s, false); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedLang lang(Lang::Fr);
    testing::TempHome home;
    HeadlessUi ui;
    AppState s;
    ASSERT_TRUE(install_session(s, testing::small_session(20, {"speed"}, "mine"), {}));
    const std::uint64_t serial = s.loaded.serial;
    OpenF1Dialog& d = s.dialogs.openf1;
    d.load_session_serial = serial;
    d.load_rx = of1_scripted_download([](Sender<DriverLoadMsg>& tx) {
      tx.send(DriverLoadError{"Voiture PIA : délai dépassé."});
      tx.send(DriverLoaded{std::make_unique<DriverLoad>(of1_car("OpenF1:9998:4"))});
      tx.send(DriverLoadDone{});
    });
    c.meanwhile(s);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (d.load_rx && std::chrono::steady_clock::now() < give_up) {
      ui.frame([&] { poll_openf1(s); });
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(d.load_rx);
    ASSERT_EQ(s.compare.compared_files.size(), c.compared);
    // The dialog's end names the failed car too, not only the status line.
    EXPECT_EQ(d.status,
              std::string(c.compared ? "Terminé : 1 voiture(s)." : "Terminé : 0 voiture(s).") +
                  "\nVoiture PIA : délai dépassé.");
    ASSERT_TRUE(s.status.status_note);
    EXPECT_EQ(s.status.status_note->text, "Voiture PIA : délai dépassé.");
    EXPECT_TRUE(s.status.status_note->warning);
    if (c.compared) {
      EXPECT_EQ(s.loaded.session->source, "mine");
      EXPECT_EQ(s.compare.compared_files[0].display_name, "NOR — Shanghai 2025 Race");
      EXPECT_TRUE(s.compare.compared_files[0].keep_laps);
      EXPECT_TRUE(s.compare.compare_mode);
    } else {
      EXPECT_TRUE(!s.loaded.session || s.loaded.session->source == "other");
    }
  }
}

TEST(OpenF1Download, AJobClosedWithoutItsEndIsDroppedSilently) {
  HeadlessUi ui;
  AppState s;
  s.dialogs.openf1.status = "Téléchargement de 1 voiture(s)…";
  s.dialogs.openf1.load_rx = of1_scripted_download([](Sender<DriverLoadMsg>&) {});
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (s.dialogs.openf1.load_rx && std::chrono::steady_clock::now() < give_up) {
    ui.frame([&] { poll_openf1(s); });
  }
  EXPECT_FALSE(s.dialogs.openf1.load_rx);
  EXPECT_EQ(s.dialogs.openf1.status, "Téléchargement de 1 voiture(s)…");
  EXPECT_FALSE(s.status.status_note);
}

TEST(OpenF1DialogLists, GrandsPrixAreShownInStartDateOrderEqualDatesAsReceived) {
  HeadlessUi ui;
  AppState s;
  const std::vector<Meeting> received = {
      {.meeting_key = 1, .date_start = "2024-03-02T15:00:00+00:00"},
      {.meeting_key = 2, .date_start = "2024-02-29T11:30:00+00:00"},
      {.meeting_key = 3, .date_start = ""},
      {.meeting_key = 4, .date_start = "2024-02-29T11:30:00+00:00"},
  };
  s.dialogs.openf1.status = "Chargement des Grands Prix…";
  s.dialogs.openf1.meetings_rx = start_job<std::vector<Meeting>>(
      [received] { return Result<std::vector<Meeting>>(received); });
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (s.dialogs.openf1.meetings_rx && std::chrono::steady_clock::now() < give_up) {
    ui.frame([&] { poll_openf1(s); });
  }
  std::vector<std::int64_t> keys;
  for (const Meeting& m : s.dialogs.openf1.meetings) keys.push_back(m.meeting_key);
  EXPECT_EQ(keys, (std::vector<std::int64_t>{3, 2, 4, 1}));
  EXPECT_EQ(s.dialogs.openf1.status, "");
}

TEST(OpenF1DialogButton, DownloadActsOnlyWithTickedCarsAndNoDownloadRunning) {
  // Nothing listens there: the download started at the end fails for its car, quietly.
  OpenF1DialogFrames f("http://127.0.0.1:9/v1");
  OpenF1Dialog& d = f.dialog();
  d.open = true;
  d.sessions = {Session{.session_key = 9998, .session_name = "Race"}};
  d.selected_session = 0;
  d.drivers = {Driver{.driver_number = 1, .name_acronym = "VER", .team_name = "Red Bull Racing"},
               Driver{.driver_number = 16, .name_acronym = "LEC", .team_name = "Ferrari"}};
  f.show();
  f.click(testing::icon_centre(f.ui, "download"));
  EXPECT_FALSE(d.load_rx);
  EXPECT_EQ(d.status, "");

  f.click_text("LEC — Ferrari");
  // A download under way keeps the button off: had it acted, the running job would have
  // been replaced, and so stopped.
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  d.load_rx =
      start_message_job<DriverLoadMsg>([stopped](Sender<DriverLoadMsg>&, std::stop_token stop) {
        while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
        stopped->store(true);
      });
  d.status = "Téléchargement de 3 voiture(s)…";
  f.click(testing::icon_centre(f.ui, "download"));
  EXPECT_FALSE(stopped->load());
  EXPECT_EQ(d.status, "Téléchargement de 3 voiture(s)…");
  d.load_rx.reset();

  f.click_text("Tours");
  EXPECT_FALSE(d.with_laps);
  EXPECT_TRUE(d.with_location);
  f.click(testing::icon_centre(f.ui, "download"));
  EXPECT_EQ(d.status, "Téléchargement de 1 voiture(s)…");
  ASSERT_TRUE(f.frames_until([&] { return !d.load_rx; }));
  ASSERT_TRUE(f.s.status.status_note);
  EXPECT_TRUE(f.s.status.status_note->text.starts_with("Voiture LEC : "))
      << f.s.status.status_note->text;
  EXPECT_EQ(d.status, "Terminé : 0 voiture(s).\n" + f.s.status.status_note->text);
  EXPECT_FALSE(f.s.loaded.session);
}

TEST(OpenF1Rows, TheDriverRowTicksAndUnticksItsNumberAndShowsTheTeamColour) {
  HeadlessUi ui;
  std::set<std::int64_t> ticked = {44};
  const fw::Color colour = fw::opaque(0x36, 0x71, 0xC6);
  const auto body = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 200});
    ImGui::Begin("of1_rows");
    openf1_driver_row(colour, "1  VER — Red Bull Racing", 1, ticked);
    ImGui::End();
  };
  ui.frames(2, body);
  EXPECT_GT(ui.count_vertices(fw::to_im_u32(colour)), 0u);
  const ImVec2 label = testing::text_centre(ui, "VER — Red Bull Racing");
  ui.click(label, body);
  EXPECT_EQ(ticked, (std::set<std::int64_t>{1, 44}));
  ui.frames(30, body);  // past the double-click time
  ui.click(label, body);
  EXPECT_EQ(ticked, (std::set<std::int64_t>{44}));
}

TEST(OpenF1Rows, TeamColoursReadSixHexDigitsElseGrey) {
  const fw::Color grey = fw::opaque(160, 160, 160);
  const struct {
    const char* text;
    fw::Color colour;
  } cases[] = {
      {"#3671C6", fw::opaque(54, 113, 198)},
      {"3671c6", fw::opaque(54, 113, 198)},
      {"  E8002D \n", fw::opaque(232, 0, 45)},
      {"##ff8000", fw::opaque(255, 128, 0)},
      {"36 71C6", grey},
      {"", grey},
      {"3671C", grey},
      {"3671C6A", grey},
      {"GG71C6", grey},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_team_colour(c.text), c.colour) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace vexo
