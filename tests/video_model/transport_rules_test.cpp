// The controls' rules: playing from the end starts over, linking and seeking move the cursor
// to the right session time, the light-proxy button and its toggle, the engine panel's choices
// reopening only what they must, the card behind a backend, and the texts of the bar, the
// warning row and the timeline in both languages.
#include "video_model/transport_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"
#include "video_decode/ffmpeg_discovery.h"
#include "video_model/controls_fixture.h"

namespace vexo {
namespace {

using testing::controls_place;
using testing::controls_player;
using testing::controls_window;
using testing::PlayerLook;
using testing::session_with_times;

// NaN compares false with everything, itself included, so it shows which way a rule falls when
// none of its comparisons hold.
constexpr double kRulesNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kRulesInf = std::numeric_limits<double>::infinity();

// [SECTION] Play, link and seek

TEST(TransportRules, PlayFromTheEndStartsOver) {
  // An absent player_duration means no player at all, while 0.0 is a player that does not know its
  // length. Neither has an end to be at, so neither starts over. An empty time base behaves as
  // 0..1: a cursor at 0.999999999 restarts at 0, one at 0.9 stays.
  struct Case {
    const char* why;
    bool linked;
    bool playing;
    bool empty_time_base;
    std::optional<double> player_duration;
    double clock_s;
    double cursor;
    double expect_cursor;
    double expect_clock_s;
  };
  // The time base runs 5..120; the window's offset is 3.
  const Case cases[] = {
      {"linked on the last sample", true, false, false, 30.0, 7.0, 120.0, 5.0, 7.0},
      {"linked past the end", true, false, false, 30.0, 7.0, 200.0, 5.0, 7.0},
      {"linked just before the end", true, false, false, 30.0, 7.0, 119.9, 119.9, 7.0},
      {"linked, empty time base, at its end", true, false, true, 30.0, 7.0, 0.999999999, 0.0, 7.0},
      {"linked, empty time base, before its end", true, false, true, 30.0, 7.0, 0.9, 0.9, 7.0},
      {"unlinked at the video's end", false, false, false, 30.0, 30.0, 50.0, -3.0, 0.0},
      {"unlinked within 1e-9 of the end", false, false, false, 30.0, 30.0 - 5e-10, 50.0, -3.0, 0.0},
      {"unlinked before the end", false, false, false, 30.0, 29.0, 50.0, 50.0, 29.0},
      {"unlinked without player", false, false, false, std::nullopt, 30.0, 50.0, 50.0, 30.0},
      {"unlinked, duration unknown", false, false, false, 0.0, 30.0, 50.0, 50.0, 30.0},
      {"pausing at the end moves nothing", true, true, false, 30.0, 30.0, 120.0, 120.0, 30.0},
  };
  // Linked, the end is judged by the cursor and only the cursor moves: 120 goes back to 5 and the
  // clock keeps 7. Unlinked, it is judged by the video's clock, and both move: the clock goes to 0
  // and the cursor to 0 − 3 = −3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    VideoWindow window = controls_window();
    window.settings.linked = c.linked;
    window.playing = c.playing;
    window.offset_s = 3.0;
    window.clock_s = c.clock_s;
    // A tick is put in place beforehand so that its removal can be seen below.
    window.last_tick = VideoInstant{} + std::chrono::seconds(4);
    if (c.player_duration) window.player = controls_player({.duration_s = *c.player_duration});
    const Dataset session = c.empty_time_base ? Dataset{} : session_with_times({5.0, 60.0, 120.0});
    double cursor = c.cursor;
    toggle_playback(window, cursor, session);
    EXPECT_DOUBLE_EQ(cursor, c.expect_cursor);
    EXPECT_DOUBLE_EQ(window.clock_s, c.expect_clock_s);
    EXPECT_EQ(window.playing, !c.playing);
    // The tick is dropped on pausing as well as on playing, so no instant from before the click is
    // left to measure from.
    EXPECT_FALSE(window.last_tick.has_value());
  }
}

TEST(TransportRules, RestartAtZeroUsesBothClocks) {
  // The session's clock starts 10 s after the video's: video 0 is session −10 − offset.
  VideoWindow window = controls_window();
  window.settings.linked = false;
  window.offset_s = 2.0;
  // The video's zero is at 1000 and the session's at 1010, so a cursor c shows the video at c + 10
  // + 2. Solving for video time 0 gives c = −12, which lies before the session's first sample and
  // is not clamped to it.
  window.epoch_utc = 1000.0;
  window.clock_s = 30.0;
  window.player = controls_player({.duration_s = 30.0});
  Dataset session = session_with_times({0.0, 100.0});
  session.epoch_utc = 1010.0;
  double cursor = 40.0;
  toggle_playback(window, cursor, session);
  EXPECT_DOUBLE_EQ(cursor, -12.0);
  EXPECT_DOUBLE_EQ(window.clock_s, 0.0);
}

TEST(TransportRules, LinkingMovesTheCursorToTheShownInstant) {
  VideoWindow window = controls_window();
  window.settings.linked = false;
  window.offset_s = 2.0;
  // The picture on screen is at video time 10, which with an offset of 2 is session time 8.
  // Linking brings the cursor there from 55, so the picture keeps its place and the cursor gives
  // way.
  window.clock_s = 10.0;
  const Dataset session = session_with_times({0.0, 100.0});
  double cursor = 55.0;
  toggle_link(window, cursor, session);
  EXPECT_TRUE(window.settings.linked);
  EXPECT_DOUBLE_EQ(cursor, 8.0);
  // Unlinking leaves the cursor where it is.
  cursor = 55.0;
  toggle_link(window, cursor, session);
  EXPECT_FALSE(window.settings.linked);
  EXPECT_DOUBLE_EQ(cursor, 55.0);
}

TEST(TransportRules, SeekClampsAndMovesTheCursor) {
  // shown_s is the position the slider displays and wanted_s the one asked for. The wanted time is
  // clamped to 0..30 before anything is written: −2 becomes 0 and 33 becomes 30.
  struct Case {
    const char* why;
    double shown_s;
    double wanted_s;
    bool moves;
    double expect_clock_s;
  };
  // Duration 30, offset 2.
  const Case cases[] = {
      {"five seconds back from 3", 3.0, -2.0, true, 0.0},
      {"five seconds forward from 28", 28.0, 33.0, true, 30.0},
      {"slider within the range", 3.0, 12.5, true, 12.5},
      {"a change under 1e-9 is no seek", 3.0, 3.0 + 5e-10, false, 7.0},
      {"not a number is no seek", 3.0, kRulesNan, false, 7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    VideoWindow window = controls_window();
    window.offset_s = 2.0;
    // The clock starts at 7, away from every shown and wanted time, so a case that must not seek
    // is recognised by the 7 still being there.
    window.clock_s = 7.0;
    window.last_cursor_s = -1.0;
    const Dataset session = session_with_times({0.0, 100.0});
    double cursor = 44.0;
    // The change is measured against the time shown, not against the clock: 3 + 5e-10 is no seek
    // although the clock stands 4 s away.
    seek_video_to(window, cursor, session, c.shown_s, c.wanted_s, 30.0);
    EXPECT_DOUBLE_EQ(window.clock_s, c.expect_clock_s);
    if (c.moves) {
      // The cursor follows the clamped time, not the one asked for: 33 is held to 30, so the
      // cursor lands on 28 and not on 31.
      EXPECT_DOUBLE_EQ(cursor, c.expect_clock_s - 2.0);
      // The seek also records the cursor it has just written, so the two agree afterwards; a
      // refused seek touches neither.
      EXPECT_DOUBLE_EQ(window.last_cursor_s, cursor);
    } else {
      EXPECT_DOUBLE_EQ(cursor, 44.0);
      EXPECT_DOUBLE_EQ(window.last_cursor_s, -1.0);
    }
  }
}

TEST(TransportRules, TimelineShowsTheVideoLeadingOrTheCursor) {
  // Read from the cursor, the time is cursor + 10 + 2, held to 0..30. So 5 gives 17, −20 gives −8
  // and shows 0, and 25 gives 37 and shows 30. Only a video that is both playing and unlinked is
  // read from its own clock.
  struct Case {
    const char* why;
    bool playing;
    bool linked;
    double cursor;
    double expect;
  };
  // Duration 30, offset 2, clock_s 12, the session 10 s later than the video's clock.
  const Case cases[] = {
      {"playing unlinked: the video's clock", true, false, 0.0, 12.0},
      {"playing linked: the cursor", true, true, 5.0, 17.0},
      {"paused unlinked: the cursor", false, false, 5.0, 17.0},
      {"before the video", false, true, -20.0, 0.0},
      {"after the video", false, true, 25.0, 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    VideoWindow window = controls_window();
    window.playing = c.playing;
    window.settings.linked = c.linked;
    window.offset_s = 2.0;
    window.clock_s = 12.0;
    window.epoch_utc = 500.0;
    Dataset session = session_with_times({0.0, 100.0});
    session.epoch_utc = 510.0;
    EXPECT_DOUBLE_EQ(timeline_shown_time(window, session, c.cursor, 30.0), c.expect);
  }
}

TEST(TransportRules, KnownDurationPrefersThePlayers) {
  VideoWindow window = controls_window();
  // With neither a player nor a stored duration the answer is 0, the same value a player gives
  // while it does not know. Callers must therefore take 0 as unknown and not as an empty video.
  EXPECT_EQ(known_duration(window), 0.0);
  window.duration_s = 12.0;
  EXPECT_EQ(known_duration(window), 12.0);
  window.player = controls_player({.duration_s = 0.0});
  EXPECT_EQ(known_duration(window), 12.0);  // a player that does not know yet
  window.player = controls_player({.duration_s = 31.5});
  EXPECT_EQ(known_duration(window), 31.5);
}

// [SECTION] Sound

TEST(TransportSound, AClickSwitchesSoundAndForgetsItsFailureSoASecondTriesAgain) {
  VideoWindow window = controls_window();
  window.sound_on = true;
  window.sound_error = "no sound";
  toggle_sound(window);
  // The click that mutes already removes the error, so the next click turns sound on with no old
  // failure in the way.
  EXPECT_FALSE(window.sound_on);
  EXPECT_FALSE(window.sound_error);
  toggle_sound(window);
  EXPECT_TRUE(window.sound_on);
  EXPECT_FALSE(window.sound_error);
}

TEST(TransportSound, TheHoverTextSaysOnOffOrWhySoundIsUnavailable) {
  // Three things choose the text: off wins over any error, then an error, then plain on. The error
  // is appended as it was received; only the words before it follow the language.
  struct Case {
    bool on;
    std::optional<std::string> error;
    Lang lang;
    const char* want;
  } cases[] = {
      {false, std::nullopt, Lang::Fr,
       "Son coupé. Cliquer pour entendre la vidéo pendant la lecture."},
      {false, std::nullopt, Lang::En, "Sound off. Click to hear the video during playback."},
      // Off, an old failure says nothing: the button speaks of what a click does.
      {false, "Internal data stream error.", Lang::En,
       "Sound off. Click to hear the video during playback."},
      {true, std::nullopt, Lang::Fr,
       "Son activé : il joue pendant la lecture, à vitesse normale. Cliquer pour le couper."},
      {true, std::nullopt, Lang::En,
       "Sound on: it plays during playback, at normal speed. Click to mute it."},
      {true, "le son ne démarre pas", Lang::Fr, "Son indisponible : le son ne démarre pas"},
      {true, "Internal data stream error.", Lang::En,
       "Sound unavailable: Internal data stream error."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    // The language must be set before the text is asked for, since the text is built in the
    // language then in force.
    const ScopedLang lang(c.lang);
    VideoWindow window = controls_window();
    window.sound_on = c.on;
    window.sound_error = c.error;
    EXPECT_EQ(sound_button_text(window), c.want);
  }
}

// [SECTION] Light proxy and speed

class LightProxyButton : public ::testing::Test {
 protected:
  // Creates a small file in the private folder and returns its full path. The temporary stream
  // closes at the end of its statement, so the file is complete before the caller searches for it.
  std::filesystem::path touch(const std::string& name) {
    const auto path = dir_ / name;
    std::ofstream(path) << "x";
    return path;
  }
  // Each test gets its own fixture object and with it its own folder, so files made by one are not
  // found by another.
  TempDir dir_{"vexo_light_proxy"};
};

TEST_F(LightProxyButton, ExistsForTheWindowsProxyOrASphericalPlaces) {
  VideoWindow window = controls_window(true);
  window.path = touch("main.360");
  window.places.push_back(controls_place(true, touch("lap1.360")));
  window.places.push_back(controls_place(false, touch("lap2.mp4")));
  touch("lap2.lrv");  // a flat place's proxy does not count
  EXPECT_FALSE(light_proxy_known(window));
  // Every cache read was searched and holds "none".
  ASSERT_TRUE(window.lrv_path.has_value());
  // The cache is an optional within an optional: the outer one empty means not searched yet, the
  // outer one set with the inner one empty means searched and nothing found.
  EXPECT_FALSE(window.lrv_path->has_value());
  ASSERT_TRUE(window.places[0].lrv_path.has_value());
  EXPECT_FALSE(window.places[0].lrv_path->has_value());
  // The flat place is passed over before any search, so its cache stays unsearched even though
  // lap2.lrv lies beside its video.
  EXPECT_FALSE(window.places[1].lrv_path.has_value());

  // A searched cache is not searched again.
  touch("main.LRV");
  EXPECT_FALSE(light_proxy_known(window));
  // Clearing the outer optional is what allows a new search; until then a proxy that appears later
  // stays unseen, as the check just above shows.
  window.lrv_path.reset();
  EXPECT_TRUE(light_proxy_known(window));
  EXPECT_EQ(**window.lrv_path, dir_ / "main.LRV");

  // Without its own proxy, a spherical place's makes the button.
  VideoWindow other = controls_window(true);
  // The video file itself is not created; only the name beside which a proxy is looked for matters
  // here. main.LRV is in the same folder but has another stem, so it does not count for this
  // window.
  other.path = dir_ / "other.360";
  other.places.push_back(controls_place(true, touch("lap3.360")));
  touch("lap3.lrv");
  EXPECT_TRUE(light_proxy_known(other));

  // A flat video never shows it.
  VideoWindow flat = controls_window(false);
  // This path has main.LRV beside it, so the refusal comes from the video being flat and not from
  // a missing proxy.
  flat.path = window.path;
  EXPECT_FALSE(light_proxy_known(flat));
}

TEST(TransportRules, LightProxyClickFixesTheOppositeOfWhatIsShown) {
  struct Case {
    LaneDetail lane;
    int spherical_places;
    LaneDetail expect;
  };
  // Auto shows the full video with up to one spherical place and the light one from two, so a
  // click gives Light in the first case and Full in the second. An explicit Light or Full is
  // simply reversed, whatever the number of places, and no click returns to Auto.
  const Case cases[] = {
      {LaneDetail::Auto, 0, LaneDetail::Light}, {LaneDetail::Auto, 1, LaneDetail::Light},
      {LaneDetail::Auto, 2, LaneDetail::Full},  {LaneDetail::Light, 0, LaneDetail::Full},
      {LaneDetail::Light, 2, LaneDetail::Full}, {LaneDetail::Full, 2, LaneDetail::Light},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.lane) << " with " << c.spherical_places
                                      << " spherical places");
    VideoWindow window = controls_window(true);
    for (int i = 0; i < c.spherical_places; ++i) window.places.push_back(controls_place(true));
    // A flat place is always added and must not count: with one spherical place the window holds
    // two places, yet Auto still has to act as for one.
    window.places.push_back(controls_place(false));
    window.settings.lane_detail = c.lane;
    toggle_light_proxy(window);
    EXPECT_EQ(window.settings.lane_detail, c.expect);
  }
}

TEST(TransportRules, RateTextIsShortestAndKeepsThePoint) {
  // French is chosen because it writes decimals with a comma elsewhere, as in the timeline label;
  // the rate must keep its point even so.
  const ScopedLang lang(Lang::Fr);
  struct Case {
    double rate;
    const char* expect;
  };
  const Case cases[] = {{1.0, "×1"}, {0.25, "×0.25"}, {0.5, "×0.5"},
                        {2.0, "×2"}, {4.0, "×4"},     {1.5, "×1.5"}};
  for (const Case& c : cases) EXPECT_EQ(rate_text(c.rate), c.expect) << c.rate;
}

// [SECTION] Engine panel choices

VideoWindow rules_window_with_players() {
  // Builds a window in which the player and the pending opening are both set, for the window
  // itself and for two places, so a choice that forgets one of the six is noticed.
  VideoWindow window = controls_window(true);
  window.player = controls_player();
  // Only one end of the channel is kept and the other goes with the temporary pair, so no result
  // ever arrives. The tests look only at whether the opening is still set.
  window.opening = make_channel<OpeningResult>().second;
  for (int i = 0; i < 2; ++i) {
    VideoPlace place = controls_place(true);
    place.player = controls_player();
    place.opening = make_channel<OpeningResult>().second;
    window.places.push_back(std::move(place));
  }
  return window;
}

// This is not the opposite of rules_everything_open: a window that is closed only in part fails
// both, so a half-done reopening cannot pass for either outcome.
bool rules_nothing_open(const VideoWindow& window) {
  if (window.player || window.opening) return false;
  for (const VideoPlace& p : window.places)
    if (p.player || p.opening) return false;
  return true;
}

bool rules_everything_open(const VideoWindow& window) {
  if (!window.player || !window.opening) return false;
  for (const VideoPlace& p : window.places)
    if (!p.player || !p.opening) return false;
  return true;
}

TEST(TransportRules, AQualityChoiceResetsTheEasingAndReopensEverything) {
  struct Case {
    DecodeQuality quality;
    std::uint32_t cap;
  };
  const Case cases[] = {
      {DecodeQuality::Max, 4096}, {DecodeQuality::Balanced, 2048}, {DecodeQuality::Smooth, 1024}};
  // The fixture's starting quality must differ from all three, because choosing the quality in
  // force changes nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.quality));
    VideoWindow window = rules_window_with_players();
    // Every easing field starts away from its reset value. The cap of 2048 is already the one
    // Balanced asks for, and everything must still reopen there: the choice is judged by the
    // quality, not by the cap.
    window.decode_cap = 2048;
    window.eased = true;
    window.downgrades = 2;
    window.adapt_step = AdaptStep{AdaptStep::Kind::Cap, 2048};
    apply_quality_choice(window, c.quality);
    EXPECT_EQ(window.settings.quality, c.quality);
    EXPECT_EQ(window.decode_cap, c.cap);
    EXPECT_FALSE(window.eased);
    EXPECT_EQ(window.downgrades, 0u);
    EXPECT_EQ(window.adapt_step, AdaptStep{});
    EXPECT_TRUE(rules_nothing_open(window));
  }
}

TEST(TransportRules, TheSameQualityAgainChangesNothing) {
  VideoWindow window = rules_window_with_players();
  // The quality is set directly on the settings, so the call below meets its own value. Returning
  // early must also keep the easing in force, or clicking the selected entry again would undo it.
  window.settings.quality = DecodeQuality::Smooth;
  window.decode_cap = 1024;
  window.eased = true;
  window.downgrades = 1;
  apply_quality_choice(window, DecodeQuality::Smooth);
  EXPECT_EQ(window.decode_cap, 1024u);
  EXPECT_TRUE(window.eased);
  EXPECT_EQ(window.downgrades, 1u);
  EXPECT_TRUE(rules_everything_open(window));
}

TEST(TransportRules, AnEngineChoiceReopensOnlyWhenTheEngineChanges) {
  // The engine belongs to the process and may be either one at the start, so it is read here, both
  // to choose a different one and to put it back.
  const kelo::video::VideoEngine current = video_engine_from_env();
  VideoWindow window = rules_window_with_players();
  window.decode_cap = 2048;
  apply_engine_choice(window, current);
  EXPECT_TRUE(rules_everything_open(window));

  const auto other = current == kelo::video::VideoEngine::Ffmpeg
                         ? kelo::video::VideoEngine::GStreamer
                         : kelo::video::VideoEngine::Ffmpeg;
  apply_engine_choice(window, other);
  // These checks are EXPECT and not ASSERT, so a failure does not leave the test before the engine
  // is restored below.
  EXPECT_TRUE(rules_nothing_open(window));
  EXPECT_EQ(window.decode_cap, 2048u);  // the cap in force is kept
  // The choice is the process's: the next tests find the engine they started with.
  VideoWindow scratch = controls_window();
  // A window without players is enough here, as this call serves only to set the engine.
  apply_engine_choice(scratch, current);
  EXPECT_EQ(video_engine_from_env(), current);
}

// [SECTION] Decoding card and emulation

const GpuAdapter kRulesIntel{"Intel(R) UHD Graphics 770", 0x8086};
// The second value is the PCI vendor id, the same kind of number gpu_vendor_name takes.
const GpuAdapter kRulesNvidia{"NVIDIA GeForce RTX 3060", 0x10DE};
const GpuAdapter kRulesAmd{"AMD Radeon RX 6600", 0x1002};

TEST(TransportRules, TheCardBehindEachBackend) {
  struct Case {
    std::vector<GpuAdapter> adapters;
    std::optional<std::string> label;
    std::optional<GpuAdapter> expect;
  };
  // NVDEC and Quick Sync look for their maker's card wherever it stands in the list, so Intel is
  // found in second place. VA-API takes the first card of any maker, so there the order of the
  // list decides. A "GStreamer · " prefix changes nothing, and the processor has no card.
  const Case cases[] = {
      {{kRulesIntel, kRulesNvidia}, "NVDEC", kRulesNvidia},
      {{kRulesIntel, kRulesNvidia}, "GStreamer · NVDEC", kRulesNvidia},
      {{kRulesIntel}, "NVDEC", std::nullopt},  // no NVIDIA card seen
      {{kRulesNvidia, kRulesIntel}, "Intel Quick Sync", kRulesIntel},
      {{kRulesNvidia, kRulesAmd}, "Intel Quick Sync", std::nullopt},
      // VA-API opens the first render node.
      {{kRulesAmd, kRulesIntel}, "VA-API", kRulesAmd},
      {{kRulesIntel, kRulesNvidia}, "GStreamer · VA-API", kRulesIntel},
      {{}, "VA-API", std::nullopt},
      {{kRulesIntel, kRulesNvidia}, "processeur", std::nullopt},
      {{kRulesIntel, kRulesNvidia}, "GStreamer · processeur", std::nullopt},
      {{kRulesIntel, kRulesNvidia}, "Direct3D 11", std::nullopt},  // not a label of this build
      {{kRulesIntel, kRulesNvidia}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label.value_or("no label"));
    EXPECT_EQ(gpu_for_backend(c.adapters, c.label), c.expect);
  }
}

TEST(TransportRules, VendorNames) {
  const ScopedLang lang(Lang::En);  // the same in both languages
  // Two ids may share a name, as 0x1002 and 0x1022 do, so a name cannot be turned back into an id.
  // An id with no entry, zero included, still gives a text to show.
  const std::pair<std::uint16_t, const char*> cases[] = {
      {0x1002, "AMD"},
      {0x1022, "AMD"},
      {0x10DE, "NVIDIA"},
      {0x13B5, "ARM"},
      {0x1414, "logiciel"},
      {0x5143, "Qualcomm"},
      {0x8086, "Intel"},
      {0x0000, "carte inconnue"},
      {0x1234, "carte inconnue"},
  };
  for (const auto& [vendor, name] : cases) EXPECT_EQ(gpu_vendor_name(vendor), name) << vendor;
}

TEST(TransportRules, EmulationNoteFromTheArchitectures) {
  // An emulated program comes first, and the note then names the host: ARM64, although ffmpeg is
  // x64 like the program. Otherwise a note appears only when ffmpeg's architecture is known and
  // differs from the program's; "?" counts as different, an absent one does not.
  struct Case {
    const char* why;
    std::optional<std::string> emulated_host;
    std::optional<std::string> ffmpeg_arch;
    std::optional<std::string> expect_arch;
    bool expect_host = false;
  };
  const Case cases[] = {
      {"program emulated", "ARM64", "x64", "ARM64", true},
      {"ffmpeg for x86", std::nullopt, "x86", "x86", false},
      {"ffmpeg for ARM64", std::nullopt, "ARM64", "ARM64", false},
      {"ffmpeg for another machine", std::nullopt, "?", "?", false},
      {"ffmpeg native", std::nullopt, "x64", std::nullopt},
      {"ffmpeg missing or unreadable", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ArchitectureReport report;
    report.app_arch = "x64";
    report.emulated_host = c.emulated_host;
    report.ffmpeg_arch = c.ffmpeg_arch;
    const auto note = emulation_note_of(report);
    // This must stop the case on a mismatch, because the expected architecture is dereferenced
    // below whenever there is a note.
    ASSERT_EQ(note.has_value(), c.expect_arch.has_value());
    if (note) {
      EXPECT_EQ(note->architecture, *c.expect_arch);
      EXPECT_EQ(note->host_emulated, c.expect_host);
    }
  }
}

TEST(TransportRules, AnExecutableOfThisMachineGivesNoNote) {
  // This test program is built for the machine it runs on, as a native ffmpeg is.
  EXPECT_FALSE(emulation_note_of(architecture_report_for("/proc/self/exe", std::nullopt)));
  const TempDir dir("vexo_emulation");
  // A script has no machine code whose architecture could be read, so it falls under the
  // unreadable case: no note, rather than a false alarm about emulation.
  std::ofstream(dir / "ffmpeg") << "#!/bin/sh\n";
  EXPECT_FALSE(emulation_note_of(architecture_report_for(dir / "ffmpeg", std::nullopt)));
}

TEST(TransportRules, ReadoutText) {
  // The parts come in a fixed order: card maker, backend, cap, dropped frames, emulation. A part
  // with nothing to say goes together with its separator, and the cap is the one part present in
  // every row.
  struct Case {
    const char* why;
    Lang lang;
    std::optional<PlayerLook> player;
    std::vector<GpuAdapter> adapters;
    std::uint32_t cap;
    bool emulated;
    const char* expect;
  };
  // The maker is shown only when the label leads to a card: NVDEC with just an Intel card gives
  // "NVDEC · 4096 px". The dropped count takes its plural from 2 on, and a count of zero is left
  // out.
  const Case cases[] = {
      {"NVIDIA card, three dropped",
       Lang::Fr,
       PlayerLook{.backend_label = "NVDEC", .skipped_frames = 3},
       {kRulesIntel, kRulesNvidia},
       4096,
       false,
       "NVIDIA · NVDEC · 4096 px · 3 sautées"},
      {"no player", Lang::Fr, std::nullopt, {kRulesNvidia}, 4096, false, "4096 px"},
      {"no label yet, one dropped",
       Lang::Fr,
       PlayerLook{.skipped_frames = 1},
       {kRulesNvidia},
       2048,
       false,
       "2048 px · 1 sautée"},
      {"the dropped count stays French",
       Lang::En,
       PlayerLook{.skipped_frames = 2},
       {},
       2048,
       false,
       "2048 px · 2 sautées"},
      {"processor backend: no card",
       Lang::Fr,
       PlayerLook{.backend_label = "GStreamer · processeur"},
       {kRulesNvidia},
       1024,
       false,
       "GStreamer · processeur · 1024 px"},
      {"NVDEC without an NVIDIA card",
       Lang::Fr,
       PlayerLook{.backend_label = "NVDEC"},
       {kRulesIntel},
       4096,
       false,
       "NVDEC · 4096 px"},
      {"emulated, French",
       Lang::Fr,
       PlayerLook{.backend_label = "VA-API", .skipped_frames = 1},
       {kRulesAmd},
       4096,
       true,
       "AMD · VA-API · 4096 px · 1 sautée · émulé"},
      {"emulated, English", Lang::En, std::nullopt, {}, 1024, true, "1024 px · emulated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const ScopedLang lang(c.lang);
    VideoWindow window = controls_window();
    window.decode_cap = c.cap;
    if (c.player) window.player = controls_player(*c.player);
    // The architecture in the note does not reach the text; having a note at all is what adds the
    // last word.
    const auto note = c.emulated ? std::optional(EmulationNote{"ARM64", true}) : std::nullopt;
    EXPECT_EQ(readout_text(window, c.adapters, note), c.expect);
  }
}

TEST(TransportRules, ReadoutShowsTheCapOfAQualityChoice) {
  VideoWindow window = controls_window();
  // The choice writes the cap and the readout reads it back from the window, so the new size shows
  // at once, before any player has reopened.
  apply_quality_choice(window, DecodeQuality::Smooth);
  EXPECT_EQ(readout_text(window, {}, std::nullopt), "1024 px");
}

// [SECTION] Texts of the pane

TEST(TransportRules, OutsideVideoWarningAndItsHint) {
  // The hint starts at 900 s and is decided on the raw gap, not on the rounded text: 899 s also
  // reads "15 min" but gets no hint. Its hours are the gap over 3600 to two decimals, so 1200 s
  // gives 0,33.
  struct Case {
    Lang lang;
    double gap_s;
    const char* text;
    std::optional<const char*> hint;
  };
  const Case cases[] = {
      {Lang::Fr, 1200.0,
       "Le curseur tombe hors de la vidéo, de 20 min — l'image ne peut pas suivre.",
       "Écart d'environ 0,33 h : une horloge est réglée sur l'heure locale. Fichier → Importer "
       "vidéo… propose de la corriger."},
      {Lang::Fr, 600.0,
       "Le curseur tombe hors de la vidéo, de 10 min — l'image ne peut pas suivre.", std::nullopt},
      {Lang::Fr, 900.0,
       "Le curseur tombe hors de la vidéo, de 15 min — l'image ne peut pas suivre.",
       "Écart d'environ 0,25 h : une horloge est réglée sur l'heure locale. Fichier → Importer "
       "vidéo… propose de la corriger."},
      {Lang::Fr, 899.0,
       "Le curseur tombe hors de la vidéo, de 15 min — l'image ne peut pas suivre.", std::nullopt},
      {Lang::En, 7200.0,
       "The cursor falls outside the video, by 2 h 00 — the picture cannot follow.",
       "About 2.00 h apart: a clock is set to local time. File → Import video… offers to correct "
       "it."},
      {Lang::En, 2.0, "The cursor falls outside the video, by 2 s — the picture cannot follow.",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap_s);
    const ScopedLang lang(c.lang);
    EXPECT_EQ(outside_video_text(c.gap_s), c.text);
    const auto hint = outside_video_hint(c.gap_s);
    ASSERT_EQ(hint.has_value(), c.hint.has_value());
    if (hint) EXPECT_EQ(*hint, *c.hint);
  }
  // A gap that is not a number must not reach the hint, which would otherwise put it into a
  // sentence as a count of hours.
  EXPECT_FALSE(outside_video_hint(kRulesNan));
}

TEST(TransportRules, ViewAnglesText) {
  // Angles are rounded to whole degrees and not wrapped, so 359.7 reads 360 and not 0. Ties go to
  // the even number: 12.5 gives 12 and 99.5 gives 100. French uses the true minus sign, English
  // the hyphen.
  struct Case {
    Lang lang;
    float yaw, pitch, fov;
    const char* expect;
  };
  const Case cases[] = {
      {Lang::Fr, 0.0f, 0.0f, 100.0f, "0° / 0° · 100°"},
      {Lang::Fr, -90.0f, 12.4f, 75.6f, "−90° / 12° · 76°"},
      {Lang::En, -90.0f, -45.0f, 30.0f, "-90° / -45° · 30°"},
      {Lang::Fr, 359.7f, -0.3f, 100.0f, "360° / 0° · 100°"},  // no "−0"
      {Lang::En, 12.5f, 0.5f, 99.5f, "12° / 0° · 100°"},      // ties to even
  };
  for (const Case& c : cases) {
    const ScopedLang lang(c.lang);
    VideoView view;
    view.yaw = c.yaw;
    view.pitch = c.pitch;
    view.fov = c.fov;
    EXPECT_EQ(view_angles_text(view), c.expect);
  }
}

TEST(TransportRules, TimelineTimeText) {
  struct Case {
    double t;
    const char* expect;
  };
  // Rounding to tenths comes before the split into minutes and seconds: 59.96 becomes 60.0 and
  // then 1:00.0. Minutes run on past 59, with no hours. Negative times show as zero, but minus
  // infinity gives the dash, so the check for finite values has to come before the clamp.
  const Case cases[] = {
      {65.3, "1:05.3"}, {754.0, "12:34.0"}, {0.0, "0:00.0"},   {5400.0, "90:00.0"},
      {-3.0, "0:00.0"}, {9.96, "0:10.0"},   {59.96, "1:00.0"},  // no "0:60.0"
      {kRulesNan, "—"}, {kRulesInf, "—"},   {-kRulesInf, "—"},
  };
  for (const Case& c : cases) EXPECT_EQ(timeline_time_text(c.t), c.expect) << c.t;
}

TEST(TransportRules, TimelineLabelIsLocalised) {
  struct Case {
    Lang lang;
    double shown, length;
    const char* expect;
  };
  // Each half is formed on its own, so an unknown length puts a dash in its place and leaves the
  // time shown intact. Unlike timeline_time_text, which gives a point, the label uses the decimal
  // mark of the language: 65.3 is "1:05,3" in French.
  const Case cases[] = {
      {Lang::Fr, 65.3, 754.0, "1:05,3 / 12:34,0"},
      {Lang::En, 65.3, 754.0, "1:05.3 / 12:34.0"},
      {Lang::Fr, 65.3, kRulesInf, "1:05,3 / —"},
  };
  for (const Case& c : cases) {
    const ScopedLang lang(c.lang);
    EXPECT_EQ(timeline_label_text(c.shown, c.length), c.expect);
  }
}

}  // namespace
}  // namespace vexo
