/*
 * Checks the two steps that put a comparison's videos on screen. First, build_place_specs turns
 * each entry, a whole session or one lap of it, into a spec with a key, a title, a time in the
 * video and a lap window. Then sync_pilotage_places matches those specs to the places a window
 * already has, so that an open player survives a change of lap. A shared Comparison feeds the
 * first group of tests, while small spec and place builders feed the second.
 */
#include "video_model/video_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video_player/player_rig.h"

namespace vexo {
namespace {

// A main session of three laps and one compared file of four, each with a video.
struct Comparison {
  Dataset main_data;
  std::vector<Lap> main_laps = {{1, 0.0, 40.0}, {2, 40.0, 100.0}, {3, 100.0, 130.0}};
  Dataset file_data;
  std::vector<Lap> file_laps = {
      {1, 5.0, 50.0}, {2, 50.0, 110.0}, {3, 110.0, 171.0}, {4, 171.0, 200.0}};
  // Holds pointers to the sessions and lap lists above, so a Comparison must stay where it was
  // built: a copy's inputs would still point into the original.
  PlaceInputs inputs;

  Comparison() {
    // The first sample is at 2, not 0, which shows that a whole session is placed from its first
    // sample.
    main_data.time = to_samples(std::vector<double>{2.0, 3.0, 130.0});
    main_data.epoch_utc = 1000.0;
    file_data.time = to_samples(std::vector<double>{5.0, 200.0});
    inputs.main = PlaceSession{&main_data, "run.vbo", &main_laps,
                               VideoSource{"/clips/main.mp4", 1010.0, 0.5, false}};
    inputs.files.push_back(PlaceSession{&file_data, "other.vbo", &file_laps,
                                        VideoSource{"/clips/other.mp4", std::nullopt, 2.0, true}});
    inputs.lap_count = main_laps.size();
    // Seconds since the start of whatever is compared, so the same 3 is added to each lap's or
    // session's own start.
    inputs.cursor_s = 3.0;
  }
};

// The file comes first, then the lap, both as zero-based indices. None stands for the main session
// or for a whole session, which keeps it apart from index 0.
TEST(PlaceKey, WritesEachSelector) {
  EXPECT_EQ(place_key(std::nullopt, 3), "None:Some(3)");
  EXPECT_EQ(place_key(0, std::nullopt), "Some(0):None");
  EXPECT_EQ(place_key(std::nullopt, std::nullopt), "None:None");
  EXPECT_EQ(place_key(12, 0), "Some(12):Some(0)");
}

// The time is cursor plus start minus the entry's offset, then moved onto the video's clock. Lap 1
// runs from 40 to 100, so its window is 40 - 10 + 0.5 = 30.5 to 90.5; the entry's offset does not
// move that window. The first lap is titled OUT and the last IN, the others by index. Whole
// sessions have no window.
TEST(PlaceSpecs, PlaceTheCursorInEachComparedLapsVideo) {
  struct Case {
    const char* why;
    PlaceEntry entry;
    std::string key;
    std::string title;
    double time;
    std::optional<std::pair<double, double>> lap_window;
  } cases[] = {
      // 3 + 40 − 0 + (1000 − 1010) + 0.5
      {"a main lap, both epochs",
       {std::nullopt, 1, 0.0},
       "None:Some(1)",
       "run.vbo · 1",
       33.5,
       std::pair{30.5, 90.5}},
      {"the entry's offset is taken off",
       {std::nullopt, 1, 1.25},
       "None:Some(1)",
       "run.vbo · 1",
       32.25,
       std::pair{30.5, 90.5}},
      {"the out lap",
       {std::nullopt, 0, 0.0},
       "None:Some(0)",
       "run.vbo · OUT",
       -6.5,
       std::pair{-9.5, 30.5}},
      {"the in lap",
       {std::nullopt, 2, 0.0},
       "None:Some(2)",
       "run.vbo · IN",
       93.5,
       std::pair{90.5, 120.5}},
      {"the whole main session",
       {std::nullopt, std::nullopt, 0.0},
       "None:None",
       "run.vbo",
       3.0 + 2.0 - 10.0 + 0.5,
       std::nullopt},
      // No epoch on the file's video: only its offset counts.
      {"a compared file's lap",
       {0, 2, 0.0},
       "Some(0):Some(2)",
       "other.vbo · 2",
       3 + 110.0 + 2.0,
       std::pair{112.0, 173.0}},
      {"a compared file's last lap",
       {0, 3, 0.0},
       "Some(0):Some(3)",
       "other.vbo · IN",
       3 + 171.0 + 2.0,
       std::pair{173.0, 202.0}},
      {"a whole compared file",
       {0, std::nullopt, 1.0},
       "Some(0):None",
       "other.vbo",
       3 + 5.0 - 1.0 + 2.0,
       std::nullopt},
  };
  for (const Case& c : cases) {
    Comparison cmp;
    // The cases are const, so the colour is set on a copy.
    PlaceEntry entry = c.entry;
    entry.colour = 0xff00ff00u;
    cmp.inputs.entries = {entry};
    const std::vector<PlaceSpec> specs = build_place_specs(cmp.inputs);
    ASSERT_EQ(specs.size(), 1u) << c.why;
    const PlaceSpec& s = specs[0];
    EXPECT_EQ(s.place_key, c.key) << c.why;
    EXPECT_EQ(s.place_title, c.title) << c.why;
    EXPECT_DOUBLE_EQ(s.place_time_s, c.time) << c.why;
    EXPECT_EQ(s.lap_window, c.lap_window) << c.why;
    EXPECT_EQ(s.place_colour, 0xff00ff00u) << c.why;
    // The spec carries the source as it was given: the video's offset is already counted in the
    // time, yet must also arrive unchanged.
    const VideoSource& video = c.entry.file ? *cmp.inputs.files[0].video : *cmp.inputs.main->video;
    EXPECT_EQ(s.source.path, video.path) << c.why;
    EXPECT_EQ(s.source.offset_s, video.offset_s) << c.why;
    EXPECT_EQ(s.source.spherical, video.spherical) << c.why;
  }
}

// Index 3 is one past the main session's three laps, though valid for the file's four, so each
// session is checked against its own list. A whole file takes its start from its first sample, so
// an empty time base leaves nothing to place.
TEST(PlaceSpecs, EntriesThatCannotBeShownGetNone) {
  // Each case also compares an entry that can be shown, which must stay.
  const PlaceEntry main_lap{std::nullopt, 1};
  const PlaceEntry file_lap{0, 1};
  struct Case {
    const char* why;
    PlaceEntry entry;
    PlaceEntry shown;
    void (*change)(Comparison&) = nullptr;
  } cases[] = {
      {"no session loaded",
       {std::nullopt, 1},
       file_lap,
       [](Comparison& c) { c.inputs.main.reset(); }},
      {"a compared file out of range", {1, 0}, main_lap},
      {"a compared file without video",
       {0, 0},
       main_lap,
       [](Comparison& c) { c.inputs.files[0].video.reset(); }},
      {"a main lap out of range", {std::nullopt, 3}, file_lap},
      {"a file's lap out of range", {0, 4}, main_lap},
      {"an empty time base",
       {0, std::nullopt},
       main_lap,
       [](Comparison& c) { c.file_data.time.clear(); }},
  };
  for (const Case& c : cases) {
    Comparison cmp;
    // The change acts on this case's own Comparison, and the entry that must stay belongs to a
    // session it leaves alone.
    if (c.change) c.change(cmp);
    cmp.inputs.entries = {c.entry, c.shown};
    const std::vector<PlaceSpec> specs = build_place_specs(cmp.inputs);
    ASSERT_EQ(specs.size(), 1u) << c.why;
    EXPECT_EQ(specs[0].place_key, place_key(c.shown.file, c.shown.lap)) << c.why;
  }
}

// Specs keep the order of the entries instead of being grouped by session, and an entry listed
// twice gives two specs with the same key.
TEST(PlaceSpecs, FollowTheComparisonsOrder) {
  Comparison cmp;
  cmp.inputs.entries = {{0, 1}, {std::nullopt, 0}, {0, std::nullopt}, {std::nullopt, 0}};
  std::vector<std::string> keys;
  for (const PlaceSpec& s : build_place_specs(cmp.inputs)) keys.push_back(s.place_key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Some(0):Some(1)", "None:Some(0)", "Some(0):None",
                                            "None:Some(0)"}));
}

// A path ending in a slash has no file name, so the whole text serves as title. The same holds for
// a name that is not valid UTF-8, with U+FFFD in place of the bad byte.
TEST(PlaceSpecs, TheMainSessionIsTitledByItsFileName) {
  EXPECT_EQ(session_place_title("/data/2026/run.vbo"), "run.vbo");
  EXPECT_EQ(session_place_title("run.vbo"), "run.vbo");
  EXPECT_EQ(session_place_title("/data/"), "/data/");
  EXPECT_EQ(session_place_title(""), "");
  // A name that is not text: the whole source, made readable.
  EXPECT_EQ(session_place_title("/data/r\xffn.vbo"), "/data/r\xef\xbf\xbdn.vbo");
}

// [SECTION] Matching the window's places to the specs

PlaceSpec spec_on(std::string path, std::string key, double time = 0.0,
                  std::optional<std::pair<double, double>> lap_window = std::nullopt) {
  PlaceSpec spec;
  spec.source = VideoSource{std::move(path), std::nullopt, 0.0, false};
  spec.place_key = key;
  // Differs from the "old title" of playing_place, so a test can tell a refreshed title from a
  // kept one.
  spec.place_title = "title " + key;
  spec.place_time_s = time;
  spec.lap_window = lap_window;
  spec.place_colour = 0xff0000ffu;
  return spec;
}

// A place with a player, an opening and the rest that travels with the player.
VideoPlace playing_place(const std::string& path, const std::string& key) {
  VideoPlace place;
  place.source = VideoSource{path, std::nullopt, 0.0, false};
  place.place_key = key;
  place.place_title = "old title";
  // The player is moved out of a temporary rig, whose remaining parts are destroyed at the end of
  // this statement.
  place.player.emplace(std::move(testing::make_player_rig(60.0).player));
  place.opening.emplace(make_channel<OpeningResult>().second);
  place.opening_closed = true;
  place.open_error = "old error";
  place.open_path = path;
  place.lrv_path = LrvSearch{std::optional<std::filesystem::path>{"/clips/proxy.lrv"}};
  // Any value but the default 0 would do: it shows whether this state travelled or the place began
  // afresh.
  place.carried = 7;
  return place;
}

// Moving a place changes the player's address but not that of the status object it points to, so
// this pointer identifies a player across a sync. Null means no player.
const void* player_id(const VideoPlace& place) {
  return place.player ? place.player->status.get() : nullptr;
}

// A match by key refreshes title, colour, lap window and time from the spec, but leaves the source
// and everything tied to the player as they were.
TEST(SyncPlaces, APlaceKeepsItsPlayerWhileItsKeyStays) {
  VideoWindow window;
  window.places.push_back(playing_place("/clips/a.mp4", "None:Some(2)"));
  const void* player = player_id(window.places[0]);
  PlaceSpec spec = spec_on("/clips/a.mp4", "None:Some(2)", 12.0, std::pair{10.0, 70.0});
  spec.source.offset_s = 99.0;  // changed since the place was made: the place keeps its own
  sync_pilotage_places(window, {spec});
  ASSERT_EQ(window.places.size(), 1u);
  const VideoPlace& place = window.places[0];
  EXPECT_EQ(player_id(place), player);
  EXPECT_EQ(place.source.offset_s, 0.0);
  EXPECT_EQ(place.place_title, "title None:Some(2)");
  EXPECT_EQ(place.place_colour, 0xff0000ffu);
  EXPECT_EQ(place.lap_window, (std::pair{10.0, 70.0}));
  EXPECT_EQ(place.place_time_s, 12.0);
  EXPECT_EQ(place.carried, 7u);
  EXPECT_EQ(place.open_error, "old error");
}

// The key no longer matches, so the place is found by its path. Opening, error and paths move
// along with the player; otherwise the file would be opened a second time.
TEST(SyncPlaces, ANewLapOnTheSameFileTakesOverThePlayer) {
  VideoWindow window;
  window.places.push_back(playing_place("/clips/a.mp4", "None:Some(2)"));
  const void* player = player_id(window.places[0]);
  sync_pilotage_places(window, {spec_on("/clips/a.mp4", "None:Some(3)", 40.0)});
  ASSERT_EQ(window.places.size(), 1u);
  const VideoPlace& place = window.places[0];
  EXPECT_EQ(place.place_key, "None:Some(3)");
  EXPECT_EQ(place.place_title, "title None:Some(3)");
  EXPECT_EQ(player_id(place), player);
  EXPECT_TRUE(place.opening);  // no new opening: the old one carries on
  EXPECT_TRUE(place.opening_closed);
  EXPECT_EQ(place.open_error, "old error");
  EXPECT_EQ(place.open_path, std::filesystem::path("/clips/a.mp4"));
  EXPECT_EQ(place.lrv_path, LrvSearch{std::optional<std::filesystem::path>{"/clips/proxy.lrv"}});
  EXPECT_EQ(place.carried, 7u);
}

// Doubled slashes, a trailing slash and an inner "." do not matter. A leading ".", any "..",
// letter case and relative against absolute do, so the paths are compared as written and not
// resolved on disk.
TEST(SyncPlaces, TheSameFileIsJudgedComponentByComponent) {
  struct Case {
    const char* old_path;
    const char* new_path;
    bool same;
  } cases[] = {
      {"/clips/a.mp4", "/clips/a.mp4", true},
      {"/clips//a.mp4", "/clips/a.mp4", true},
      {"/clips/./a.mp4", "/clips/a.mp4", true},
      {"/clips/a.mp4/", "/clips/a.mp4", true},
      {"clips/a.mp4", "clips/./a.mp4", true},
      {"./a.mp4", "a.mp4", false},  // a leading "." says where the path starts
      {"/clips/../clips/a.mp4", "/clips/a.mp4", false},
      {"/clips/a.mp4", "/clips/A.mp4", false},
      {"/clips/a.mp4", "/other/a.mp4", false},
      {"/clips/a.mp4", "clips/a.mp4", false},
  };
  for (const Case& c : cases) {
    VideoWindow window;
    window.places.push_back(playing_place(c.old_path, "Some(0):None"));
    // The keys differ on purpose, leaving the path as the sole ground for a match. The player may
    // also pass from a compared file to the main session.
    sync_pilotage_places(window, {spec_on(c.new_path, "None:None")});
    ASSERT_EQ(window.places.size(), 1u);
    EXPECT_EQ(window.places[0].player.has_value(), c.same) << c.old_path << " " << c.new_path;
    EXPECT_EQ(window.places[0].carried, c.same ? 7u : 0u) << c.old_path << " " << c.new_path;
  }
}

// Both specs match the one old place by key and by path, but it can be used once. The first takes
// it and the second starts empty.
TEST(SyncPlaces, TwoEntriesOfOneLapGetTwoPlaces) {
  VideoWindow window;
  window.places.push_back(playing_place("/clips/a.mp4", "None:Some(2)"));
  const void* player = player_id(window.places[0]);
  sync_pilotage_places(
      window, {spec_on("/clips/a.mp4", "None:Some(2)"), spec_on("/clips/a.mp4", "None:Some(2)")});
  ASSERT_EQ(window.places.size(), 2u);
  EXPECT_EQ(player_id(window.places[0]), player);
  // The second opens its own: the first place's player is not shared.
  const VideoPlace& second = window.places[1];
  EXPECT_FALSE(second.player);
  EXPECT_FALSE(second.opening);
  EXPECT_FALSE(second.open_error);
  EXPECT_FALSE(second.open_path);
  EXPECT_FALSE(second.lrv_path);
  EXPECT_EQ(second.carried, 0u);
  EXPECT_EQ(second.place_key, "None:Some(2)");
}

// The player of Some(5) is spoken for by its own key, so the new lap Some(3) may take only the one
// from Some(2), although both show the same file.
TEST(SyncPlaces, APlaceWantedByItsKeyIsNotHandedToAnother) {
  VideoWindow window;
  window.places.push_back(playing_place("/clips/a.mp4", "None:Some(2)"));
  window.places.push_back(playing_place("/clips/a.mp4", "None:Some(5)"));
  const void* kept = player_id(window.places[1]);
  const void* handed = player_id(window.places[0]);
  // The new lap comes first, the kept one second: the new one gets the unwanted player.
  sync_pilotage_places(
      window, {spec_on("/clips/a.mp4", "None:Some(3)"), spec_on("/clips/a.mp4", "None:Some(5)")});
  ASSERT_EQ(window.places.size(), 2u);
  EXPECT_EQ(window.places[0].place_key, "None:Some(3)");
  EXPECT_EQ(player_id(window.places[0]), handed);
  EXPECT_EQ(window.places[1].place_key, "None:Some(5)");
  EXPECT_EQ(player_id(window.places[1]), kept);
}

// Neither key nor path matches, so the old place is dropped with its player and the new one
// carries nothing over. An empty list of specs removes the remaining place.
TEST(SyncPlaces, NewPlacesStartEmptyAndUnwantedOnesGo) {
  VideoWindow window;
  window.places.push_back(playing_place("/clips/a.mp4", "None:Some(2)"));
  sync_pilotage_places(window, {spec_on("/clips/b.mp4", "Some(0):None", 4.0)});
  ASSERT_EQ(window.places.size(), 1u);
  const VideoPlace& place = window.places[0];
  EXPECT_EQ(place.source.path, std::filesystem::path("/clips/b.mp4"));
  EXPECT_FALSE(place.player);
  EXPECT_FALSE(place.opening);
  EXPECT_FALSE(place.opening_closed);
  EXPECT_FALSE(place.open_path);
  EXPECT_EQ(place.place_time_s, 4.0);

  sync_pilotage_places(window, {});
  EXPECT_TRUE(window.places.empty());
}

// A time outside the window is pulled to the nearer end: 75 becomes 70 and 5 becomes 10. A window
// whose end is not after its start is ignored, as is a missing one, and the time stays as given.
TEST(SyncPlaces, ThePlacesTimeStaysInsideItsLap) {
  using Window = std::optional<std::pair<double, double>>;
  struct Case {
    Window lap_window;
    double time;
    double expected;
  } cases[] = {
      {std::pair{10.0, 70.0}, 75.0, 70.0}, {std::pair{10.0, 70.0}, 5.0, 10.0},
      {std::pair{10.0, 70.0}, 33.0, 33.0}, {std::pair{70.0, 70.0}, 75.0, 75.0},
      {std::pair{70.0, 10.0}, 75.0, 75.0}, {std::nullopt, -4.0, -4.0},
  };
  for (const Case& c : cases) {
    VideoWindow window;
    sync_pilotage_places(window, {spec_on("/clips/a.mp4", "None:Some(1)", c.time, c.lap_window)});
    ASSERT_EQ(window.places.size(), 1u);
    EXPECT_EQ(window.places[0].place_time_s, c.expected) << c.time;
  }
}

// Results line up with the specs. Of the old places a1, b2 and a3, the specs a, c, a, a receive
// a1, nothing, a3 and nothing. Places found are removed from the old list, so no place is given
// out twice and b is left over.
TEST(SyncPlaces, CollectingTakesTheFirstPlaceOfEachKeyOut) {
  std::vector<VideoPlace> old;
  for (const char* key : {"a", "b", "a"}) {
    VideoPlace& p = old.emplace_back();
    p.place_key = key;
    // The size already counts the new place, so the titles are numbered from 1 and tell the two
    // places with key "a" apart.
    p.place_title = std::string(key) + std::to_string(old.size());
  }
  const auto found = collect_places_by_key(
      old, {spec_on("x", "a"), spec_on("x", "c"), spec_on("x", "a"), spec_on("x", "a")});
  ASSERT_EQ(found.size(), 4u);
  ASSERT_TRUE(found[0]);
  EXPECT_EQ(found[0]->place_title, "a1");
  EXPECT_FALSE(found[1]);
  ASSERT_TRUE(found[2]);
  EXPECT_EQ(found[2]->place_title, "a3");
  EXPECT_FALSE(found[3]);
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0].place_key, "b");
}

}  // namespace
}  // namespace vexo
