// The playback report: every line in its order with fixed texts for what is missing, in
// French with decimal points whatever the language, and the panel's lists.
#include "video_model/playback_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "testing/scoped_lang.h"
#include "video_model/controls_fixture.h"

namespace vexo {
namespace {

using testing::controls_place;
using testing::controls_player;
using testing::controls_window;
using testing::PlayerLook;

// The second field is the PCI vendor id. The report turns it into a maker's name and can print it
// as four lower-case hex digits.
const GpuAdapter kReportNvidia{"NVIDIA GeForce RTX 3060", 0x10DE};
const GpuAdapter kReportIntel{"Intel(R) UHD Graphics 770", 0x8086};

// getline adds no empty entry for the final newline, so the size of the result is the number of
// report lines. Empty lines in the middle would be kept and counted.
std::vector<std::string> report_lines(const std::string& report) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The whole line has to match, padding and accents included, so a wrong suffix or an extra space
// fails.
bool report_has_line(const std::string& report, const std::string& line) {
  const auto lines = report_lines(report);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Serves for lines that must be absent, where no value is known to compare. With position 0, rfind
// tests the start of the line only.
bool report_has_line_starting(const std::string& report, const std::string& start) {
  for (const std::string& line : report_lines(report))
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

// Fixed figures, so the report does not depend on the computer running the tests. The usages are a
// process count and megabytes, printed without decimals: 181.6 becomes 182 Mo and 512.4 becomes
// 512 Mo. emulated_host is left unset, which makes the machine line show the application's
// architecture.
ReportMachine report_native_machine() {
  ReportMachine m;
  m.architecture.app_arch = "x64";
  m.architecture.ffmpeg_path = "/usr/bin/ffmpeg";
  m.architecture.ffmpeg_arch = "x64";
  m.ffmpeg = ProcessUsage{2, 181.6};
  m.program = ProcessUsage{1, 512.4};
  return m;
}

// The age is fixed at 12.4 s, printed as 12 s. It is counted from created_at, so a test that sets
// that field must do so before calling this.
ReportInputs report_inputs(const VideoWindow& window) {
  ReportInputs inputs;
  inputs.now = window.created_at + std::chrono::milliseconds(12'400);
  return inputs;
}

// Every line present: a player with an error on NVIDIA, places, a measured monitor.
TEST(PlaybackReport, EveryLineInOrder) {
  const ScopedLang lang(Lang::En);  // the report stays French
  VideoWindow window = controls_window(true);
  window.created_at = VideoInstant{} + std::chrono::seconds(100);
  window.player = controls_player(
      {.backend_label = "NVDEC", .error = "flux illisible", .skipped_frames = 4, .tracks = 2});
  // The film's rate keeps two decimals in the report, while the shown 29.4 is rounded to 29. The
  // two are close enough for the verdict that nothing holds playback back.
  window.player->frame_rate = 29.97;
  // Together with the NVDEC label this puts the reduction on the card; the label decides where it
  // is said to happen.
  window.player->scaled = true;
  // One of the two tracks is decoded, which gives "1 sur 2".
  window.player->track_mask = {true, false};
  // This place has no player, yet it counts as a compared track. It is simply not among those on
  // .LRV.
  window.places.push_back(controls_place(true));
  window.decode_cap = 2048;
  window.half_rate = true;
  window.shown_fps = 29.4f;
  // The 8 it is set against comes with the player; without one the line reads "0.0 sur 0".
  window.buffered_frames = 5.5f;
  window.update_interval_ms = 16.7f;
  // Printed with two decimals, whereas the interval above has one.
  window.render_ms = 3.25f;
  window.opens = 3;
  window.settings.angle_locked = true;
  // The view's display size is not set here, so the expected 1280×720 is the size a new view
  // starts with.
  window.views[0].fov = 90.0f;

  ReportInputs inputs = report_inputs(window);
  // The adapter in use is given apart from the list of adapters seen. The list is numbered from 0
  // in its own order, so the card in use appears there as number 1.
  inputs.adapter = kReportNvidia;
  inputs.monitor.adapters = {kReportIntel, kReportNvidia};
  inputs.monitor.ffmpeg_load = 87.6;
  inputs.monitor.logical_cpus = 16;
  // Rounded to a whole number, 41.5 becomes 42, just as the load of 87.6 becomes 88.
  inputs.monitor.gpu_decode = 41.5;

  // The machine's figures are passed in, unlike playback_report, which gathers them itself.
  const std::string report = playback_report_for(window, inputs, report_native_machine());
  const auto lines = report_lines(report);
  const std::vector<std::string> expected = {
      "",  // the build number, below
      "machine        : x64",
      "application    : x64",
      "ffmpeg         : /usr/bin/ffmpeg — x64",
      "film           : /videos/GS010042.360",
      "vue calculée   : processeur",
      "accélération   : NVDEC",
      "matériel       : NVIDIA GeForce RTX 3060 (NVIDIA, 10de)",
      "cartes vues    : 0: Intel(R) UHD Graphics 770 (Intel) · 1: NVIDIA GeForce RTX 3060 "
      "(NVIDIA)",
      "finesse        : 2048 px · demi-cadence",
      "réduction      : sur la carte, avant le transfert",
      "images à l'écran : 29 par seconde (film à 29.97)",
      "images sautées : 4",
      "réserve d'images : 5.5 sur 8",
      "pistes décodées : 1 sur 2",
      "comparaison     : 1 piste(s), 0 en .LRV (Auto)",
      "angle figé      : oui",
      "interface       : 16.7 ms entre deux affichages",
      "transfert carte : 3.25 ms par image",
      "ffmpeg en cours : 2 processus, 182 Mo",
      "mémoire appli  : 512 Mo",
      "charge ffmpeg  : 88 % d'un cœur, sur 16 fils",
      "moteur vidéo   : 42 % d'occupation",
      "CE QUI BRIDE   : rien ne bride : l'écran reçoit la cadence du film",
      "vidéo ouverte depuis : 12 s, décodeur ouvert 3 fois",
      "vues ouvertes  : 1 (90° de champ sur 1280×720 px)",
      "cadres comparés : 1",
      "erreur         : flux illisible",
  };
  // The loop below indexes the expected list by the report's lines, so the sizes must agree before
  // it runs. On failure the full report is printed.
  ASSERT_EQ(lines.size(), expected.size()) << report;
  EXPECT_EQ(report.back(), '\n');
  // Four digits, zero-padded, as the window title shows it.
  ASSERT_EQ(lines[0].size(), std::string("VexoViewer v0283").size()) << lines[0];
  // Only the prefix and the length are checked, so a new build number of four digits does not
  // break the test.
  EXPECT_EQ(lines[0].rfind("VexoViewer v", 0), 0u);
  // Starts after the build line, whose expected entry is left empty. Failures show i + 1, the line
  // number counted from one.
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i + 1;
}

// Most lines stay, with a fixed text or a zero in place of the missing value. Only four disappear:
// the adapters seen, the decoded tracks, the comparison and the error.
TEST(PlaybackReport, WithoutPlayer) {
  VideoWindow window = controls_window();
  const std::string report =
      playback_report_for(window, report_inputs(window), report_native_machine());
  EXPECT_TRUE(report_has_line(report, "accélération   : aucune"));
  EXPECT_TRUE(report_has_line(report, "matériel       : pas encore relevé"));
  EXPECT_TRUE(report_has_line(report, "images à l'écran : 0 par seconde (film à 0.00)"));
  EXPECT_TRUE(report_has_line(report, "images sautées : 0"));
  EXPECT_TRUE(report_has_line(report, "réserve d'images : 0.0 sur 0"));
  EXPECT_TRUE(report_has_line(report, "réduction      : aucune (taille d'origine)"));
  EXPECT_TRUE(report_has_line(report, "CE QUI BRIDE   : le décodeur n'a pas encore rendu d'image"));
  EXPECT_TRUE(report_has_line(report, "charge ffmpeg  : pas encore relevée"));
  EXPECT_TRUE(report_has_line(report, "moteur vidéo   : compteur indisponible"));
  EXPECT_TRUE(report_has_line(report, "cadres comparés : 0"));
  // Left out without their data.
  for (const char* absent : {"pistes décodées", "comparaison", "cartes vues", "erreur"})
    EXPECT_FALSE(report_has_line_starting(report, absent)) << absent;
  // The 28 lines of the full report less the four left out.
  EXPECT_EQ(report_lines(report).size(), 24u);
}

// A place counts as on the proxy through its player's flag, so the flags true, false, true give 2
// of 3.
TEST(PlaybackReport, ThreePlacesTwoOnTheProxy) {
  VideoWindow window = controls_window(true);
  for (const bool proxy : {true, false, true}) {
    VideoPlace place = controls_place(true);
    place.player = controls_player();
    place.player->proxy_360 = proxy;
    window.places.push_back(std::move(place));
  }
  EXPECT_EQ(places_on_proxy(window), 2u);
  const std::string report =
      playback_report_for(window, report_inputs(window), report_native_machine());
  EXPECT_TRUE(report_has_line(report, "comparaison     : 3 piste(s), 2 en .LRV (Auto)"));
  EXPECT_TRUE(report_has_line(report, "cadres comparés : 3"));

  // A place still without a player raises the number of tracks to 4 but not the number on .LRV,
  // which stays at 2.
  window.places.push_back(controls_place(true));  // without a player yet
  // The detail setting is only quoted in the brackets; it does not change the count, which comes
  // from the players.
  window.settings.lane_detail = LaneDetail::Light;
  EXPECT_EQ(places_on_proxy(window), 2u);
  EXPECT_TRUE(
      report_has_line(playback_report_for(window, report_inputs(window), report_native_machine()),
                      "comparaison     : 4 piste(s), 2 en .LRV (Light)"));
}

// The two lines are worked out separately. The hardware line comes from the adapter, and a missing
// one reads as not yet known, except under the plain label "processeur", which means software
// decoding. The reduction line depends on scaled first and then on the label, so VA-API alone and
// VA-API through GStreamer give different answers on the same card. An id of 0x00AB is padded to
// 00ab, and a vendor not known by name is still listed with its id.
TEST(PlaybackReport, HardwareAndReductionLines) {
  struct Case {
    std::optional<std::string> label;
    std::optional<GpuAdapter> adapter;
    bool scaled;
    const char* hardware;
    const char* reduction;
  };
  const Case cases[] = {
      {"NVDEC", kReportNvidia, true, "NVIDIA GeForce RTX 3060 (NVIDIA, 10de)",
       "sur la carte, avant le transfert"},
      {"Intel Quick Sync", kReportIntel, true, "Intel(R) UHD Graphics 770 (Intel, 8086)",
       "sur la carte, avant le transfert"},
      {"GStreamer · VA-API", kReportIntel, true, "Intel(R) UHD Graphics 770 (Intel, 8086)",
       "sur la carte, avant le transfert"},
      // ffmpeg's VA-API chain downloads the full frame and scales it after.
      {"VA-API", kReportIntel, true, "Intel(R) UHD Graphics 770 (Intel, 8086)",
       "par le processeur, après le transfert"},
      {"processeur", std::nullopt, true, "aucun : décodage logiciel",
       "par le processeur, après le transfert"},
      {"GStreamer · processeur", std::nullopt, false, "pas encore relevé",
       "aucune (taille d'origine)"},
      {"NVDEC", std::nullopt, false, "pas encore relevé", "aucune (taille d'origine)"},
      {"NVDEC", GpuAdapter{"Carte", 0x00AB}, false, "Carte (carte inconnue, 00ab)",
       "aucune (taille d'origine)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label.value_or("no label"));
    VideoWindow window = controls_window();
    window.player = controls_player({.backend_label = c.label});
    // False gives the original-size text whatever the label says.
    window.player->scaled = c.scaled;
    ReportInputs inputs = report_inputs(window);
    inputs.adapter = c.adapter;
    const std::string report = playback_report_for(window, inputs, report_native_machine());
    EXPECT_TRUE(report_has_line(report, std::string("matériel       : ") + c.hardware)) << report;
    EXPECT_TRUE(report_has_line(report, std::string("réduction      : ") + c.reduction)) << report;
  }
}

// Path and architecture are missing independently of each other: no path reads "introuvable", no
// architecture reads "?". An emulated host replaces the machine line only.
TEST(PlaybackReport, MachineLines) {
  struct Case {
    const char* why;
    std::optional<std::string> emulated_host;
    std::optional<std::filesystem::path> ffmpeg;
    std::optional<std::string> ffmpeg_arch;
    const char* machine;
    const char* ffmpeg_line;
  };
  const Case cases[] = {
      {"native", std::nullopt, "/usr/bin/ffmpeg", "x64", "machine        : x64",
       "ffmpeg         : /usr/bin/ffmpeg — x64"},
      {"no ffmpeg", std::nullopt, std::nullopt, std::nullopt, "machine        : x64",
       "ffmpeg         : introuvable — ?"},
      {"ffmpeg unreadable", std::nullopt, "/opt/ff/ffmpeg", std::nullopt, "machine        : x64",
       "ffmpeg         : /opt/ff/ffmpeg — ?"},
      {"emulated", "ARM64", "/usr/bin/ffmpeg", "ARM64", "machine        : ARM64",
       "ffmpeg         : /usr/bin/ffmpeg — ARM64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Begins as the complete native machine and replaces just the three fields under test, so the
    // other lines keep their usual values.
    ReportMachine machine = report_native_machine();
    machine.architecture.emulated_host = c.emulated_host;
    machine.architecture.ffmpeg_path = c.ffmpeg;
    machine.architecture.ffmpeg_arch = c.ffmpeg_arch;
    VideoWindow window = controls_window();
    const std::string report = playback_report_for(window, report_inputs(window), machine);
    EXPECT_TRUE(report_has_line(report, c.machine)) << report;
    // Stays x64 in the emulated case too, where the machine line says ARM64.
    EXPECT_TRUE(report_has_line(report, "application    : x64")) << report;
    EXPECT_TRUE(report_has_line(report, c.ffmpeg_line)) << report;
  }
}

// The load is a percentage of one core, so several busy cores take it past 100. It is shown only
// with both a reading and a known number of threads: 40.0 with 0 threads still reads as not yet
// measured. For the video engine, 0.0 is a real reading and prints 0 %, while an empty value means
// there is no counter.
TEST(PlaybackReport, MonitorLines) {
  struct Case {
    std::optional<double> load;
    std::size_t cpus;
    std::optional<double> gpu;
    const char* load_line;
    const char* engine_line;
  };
  const Case cases[] = {
      {150.4, 8, 12.0, "charge ffmpeg  : 150 % d'un cœur, sur 8 fils",
       "moteur vidéo   : 12 % d'occupation"},
      {std::nullopt, 8, std::nullopt, "charge ffmpeg  : pas encore relevée",
       "moteur vidéo   : compteur indisponible"},
      {40.0, 0, 0.0, "charge ffmpeg  : pas encore relevée", "moteur vidéo   : 0 % d'occupation"},
  };
  for (const Case& c : cases) {
    VideoWindow window = controls_window();
    ReportInputs inputs = report_inputs(window);
    inputs.monitor.ffmpeg_load = c.load;
    inputs.monitor.logical_cpus = c.cpus;
    inputs.monitor.gpu_decode = c.gpu;
    const std::string report = playback_report_for(window, inputs, report_native_machine());
    EXPECT_TRUE(report_has_line(report, c.load_line)) << report;
    EXPECT_TRUE(report_has_line(report, c.engine_line)) << report;
  }
}

// French writes decimals with a comma, but the report must keep its point even when the interface
// is in French. The values cover rates, the buffer and both timings.
TEST(PlaybackReport, NumbersKeepTheirPointInFrench) {
  // Holds the language for this test's scope, so the tests that follow are not affected.
  const ScopedLang lang(Lang::Fr);
  VideoWindow window = controls_window();
  window.player = controls_player({.backend_label = "NVDEC"});
  window.player->frame_rate = 59.94;
  window.buffered_frames = 7.5f;
  window.update_interval_ms = 8.3f;
  // Two decimals are always written, so 1.5 appears as 1.50.
  window.render_ms = 1.5f;
  const std::string report =
      playback_report_for(window, report_inputs(window), report_native_machine());
  EXPECT_TRUE(report_has_line(report, "images à l'écran : 0 par seconde (film à 59.94)")) << report;
  EXPECT_TRUE(report_has_line(report, "réserve d'images : 7.5 sur 8")) << report;
  EXPECT_TRUE(report_has_line(report, "interface       : 8.3 ms entre deux affichages")) << report;
  EXPECT_TRUE(report_has_line(report, "transfert carte : 1.50 ms par image")) << report;
}

// Views are listed in window order, joined by a middle dot. The first keeps its starting field of
// view, which the report gives as 100°; only the second is set, to 75°.
TEST(PlaybackReport, TwoViews) {
  VideoWindow window = controls_window(true);
  add_video_view(window).fov = 75.0f;
  // Sizes are set through the window's list once both views exist, rather than through references
  // taken while the list was growing.
  window.views[0].display_size = {1280, 720};
  window.views[1].display_size = {1280, 720};
  EXPECT_TRUE(
      report_has_line(playback_report_for(window, report_inputs(window), report_native_machine()),
                      "vues ouvertes  : 2 (100° de champ sur 1280×720 px · 75° de champ sur "
                      "1280×720 px)"));
}

// The values differ from one computer to another, so only the number of lines and the start of
// some of them can be checked.
TEST(PlaybackReport, ThisMachinesFigures) {
  // Built over the real architectures and process list: complete, whatever they hold.
  VideoWindow window = controls_window();
  const auto lines = report_lines(playback_report(window, report_inputs(window)));
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0].rfind("VexoViewer v", 0), 0u);
  // Three optional lines that would come earlier are absent here, so this one moves from index 19
  // in the full report to 16.
  EXPECT_EQ(lines[16].rfind("ffmpeg en cours : ", 0), 0u);
  EXPECT_EQ(lines[17].rfind("mémoire appli  : ", 0), 0u);
}

// The panel uses the same French wording as the report, even with English selected. Its adapter
// list numbers from 0 and gives the maker without the hex id, and an unknown maker still gets an
// entry.
TEST(PlaybackReport, PanelLists) {
  const ScopedLang lang(Lang::En);
  EXPECT_EQ(adapter_list_texts({kReportIntel, {"Mali-G610", 0x13B5}, {"?", 0x1AF4}}),
            (std::vector<std::string>{"0: Intel(R) UHD Graphics 770 (Intel)", "1: Mali-G610 (ARM)",
                                      "2: ? (carte inconnue)"}));
  EXPECT_TRUE(adapter_list_texts({}).empty());
  std::vector<VideoView> views(2);
  // Field of view is rounded to whole degrees: 100.4 gives 100 and 74.6 gives 75. Sizes are
  // printed as they stand, even a tall, narrow one of 16×4000.
  views[0].fov = 100.4f;
  views[0].display_size = {640, 360};
  views[1].fov = 74.6f;
  views[1].display_size = {16, 4000};
  EXPECT_EQ(view_list_texts(views), (std::vector<std::string>{"100° de champ sur 640×360 px",
                                                              "75° de champ sur 16×4000 px"}));
}

}  // namespace
}  // namespace vexo
