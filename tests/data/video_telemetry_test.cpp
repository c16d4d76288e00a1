// Camera and VBOX telemetry as sessions: channel tables of both sources, the clocks, the
// bilingual errors and the time-zone shift.

#include "data/video_telemetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/worker_pool.h"
#include "i18n/i18n.h"
#include "kelo-gpmf/gopro_file_builder.h"
#include "kelo-gpmf/klv.h"
#include "kelo-gpmf/lib.h"
#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// The extension in name matters, because the import picks its reader by it. The unnamed stream
// closes at the end of its statement, so the file is complete before its path is returned. Using a
// name again overwrites the earlier file.
fs::path temp_file(const std::string& name, const std::string& text) {
  const fs::path p = process_temp_dir() / name;
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// Keeps the order of the channels, so comparing with a list checks the order as well as the names.
std::vector<std::string> telemetry_names(const Dataset& ds) {
  std::vector<std::string> out;
  for (const Channel& c : ds.channels) out.push_back(c.name);
  return out;
}

// Returns a reference into ds, which must outlive it. A missing name fails the test and yields an
// empty channel, static so that the reference stays valid.
const Channel& telemetry_channel(const Dataset& ds, const std::string& name) {
  auto i = find_channel_exact(ds, name);
  EXPECT_TRUE(i.has_value()) << name;
  static const Channel none;
  return i ? ds.channels[*i] : none;
}

// Reports the import's own message on failure and returns an empty import, so callers that index
// into channels stop making sense after that first error.
TelemetryImport telemetry_import_ok(const fs::path& p) {
  auto r = import_video_telemetry(p);
  if (!r) ADD_FAILURE() << r.error();
  return r ? std::move(r).value() : TelemetryImport{};
}

// Messages are in French unless a test switches lang_.
class VideoTelemetry : public ::testing::Test {
 protected:
  ScopedLang lang_{Lang::Fr};
};

// Eleven columns but five units, which belong to RPM, Heading, satellites, vert-vel and avitime.
// Times are written hhmmss.ss, and the first one is half a second after midnight while the title
// says 23:59:50.
const char* kLog =
    "File created on 31/12/2023 at 23:59:50\n"
    "[column names]\n"
    "sats time lat long velocity height RPM Heading satellites vert-vel avitime\n"
    "[channel units]\n"
    "tr/min\n  deg  \nn\nm/s\nms\n\n"
    "[data]\n"
    "8 000000.50 3000 120 36 10 5000 90 8 0 1000\n"
    "8 000001.50 3000 120 72 11 5100 91 8 0 2000\n";

TEST_F(VideoTelemetry, VboxLogChannelsAndClock) {
  const TelemetryImport imp = telemetry_import_ok(temp_file("log.VBO", kLog));
  const Dataset& ds = imp.dataset;
  // Known columns take the program's names and come first, the others follow, and gps_unix is
  // last. avitime gives no channel, nor does sats under its own name.
  EXPECT_EQ(telemetry_names(ds), (std::vector<std::string>{"gps_lat", "gps_lng", "gps_alt", "gps_speed_kmh",
                                                 "gps_valid", "gps_utc", "rpm", "heading",
                                                 "satellites", "vert-vel", "gps_unix"}));
  // Positions are in minutes of arc: 3000 / 60 = 50 degrees.
  EXPECT_EQ(telemetry_channel(ds, "gps_lat").values[0], 50.0);
  // Longitude also changes sign: 120 / 60 = 2 becomes -2.
  EXPECT_EQ(telemetry_channel(ds, "gps_lng").values[0], -2.0);
  EXPECT_DOUBLE_EQ(telemetry_channel(ds, "gps_speed_kmh").values[1], 72.0);
  EXPECT_EQ(telemetry_channel(ds, "gps_valid").values, (std::vector<double>{1, 1}));
  // Seconds since midnight, read from 000000.50 and 000001.50. The channel's times below count
  // from the first sample, hence 0 and 1.
  EXPECT_EQ(telemetry_channel(ds, "gps_utc").values, (std::vector<double>{0.5, 1.5}));
  EXPECT_EQ(*telemetry_channel(ds, "gps_utc").time, (std::vector<double>{0, 1}));
  EXPECT_EQ(telemetry_channel(ds, "rpm").cal->unit, "tr/min");
  // Five unit lines belong to the last five columns; the blank line that only ends the
  // section is no unit.
  EXPECT_EQ(telemetry_channel(ds, "heading").cal->unit, "deg");
  EXPECT_EQ(telemetry_channel(ds, "satellites").cal->unit, "n");
  // 31/12/2023 plus the first time 0.5 s; the title's 23:59:50 is 86,389.5 s later in the
  // day than the first sample, so the log started after midnight: one more day.
  ASSERT_TRUE(ds.epoch_utc.has_value());
  // Midnight of 31/12/2023 is 1703980800; one day more gives 1704067200, and the first sample adds
  // 0.5.
  EXPECT_DOUBLE_EQ(*ds.epoch_utc, 1704067200.5);
  EXPECT_DOUBLE_EQ(telemetry_channel(ds, "gps_unix").values[1], 1704067201.5);
  EXPECT_EQ(ds.time, (std::vector<double>{0, 1}));
  EXPECT_FALSE(ds.epoch_hint_utc.has_value());
  EXPECT_FALSE(imp.video.has_value());  // no [avi] section
  EXPECT_TRUE(telemetry_channel(ds, "rpm").time.has_value());
  EXPECT_FALSE(telemetry_channel(ds, "rpm").is_virtual);
}

TEST_F(VideoTelemetry, ReaderByExtension) {
  EXPECT_TRUE(import_video_telemetry(temp_file("mixed.Vbo", kLog)).ok());
  // The content is a valid VBOX log each time, yet any extension other than .vbo, in whatever
  // case, goes to the GoPro reader, which refuses it. "log.vbox" shows that the extension must
  // match whole.
  for (const char* name : {"log.vbox", "log", "log.MP4"}) {
    auto r = import_video_telemetry(temp_file(name, kLog));
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_NE(r.error().find("GoPro"), std::string::npos) << name;
  }
}

TEST_F(VideoTelemetry, VboxDateWords) {
  // The day comes first when both readings are possible: 12/05 is 12 May. 05/13 can only be month
  // first, so it gives the same day as 13/05/23, whose year has two digits. A day that does not
  // exist, a year in front or a missing year gives no clock. In the last case the title is ten
  // hours after the first sample, and unlike in the log above no day is added.
  struct Case {
    const char* title;
    std::optional<double> clock;  // at a first time of 0
  } cases[] = {
      {"on 05/13/2023", 1683936000.0},          {"on 13/05/23", 1683936000.0},
      {"on 12/05/2023", 1683849600.0},          {"on 31/02/2023", std::nullopt},
      {"on 2023/05/13", std::nullopt},          {"on 1/2", std::nullopt},
      {"on 12/05/2023 at 10:00", 1683849600.0},
  };
  for (const Case& c : cases) {
    const std::string text =
        std::string(c.title) + "\n[column names]\ntime x\n[data]\n000000 1\n000001 2\n";
    const TelemetryImport imp = telemetry_import_ok(temp_file("date.vbo", text));
    EXPECT_EQ(imp.dataset.epoch_utc, c.clock) << c.title;
    // gps_unix needs a date, so the channel is present exactly when there is a clock.
    EXPECT_EQ(find_channel_exact(imp.dataset, "gps_unix").has_value(), c.clock.has_value())
        << c.title;
  }
}

TEST_F(VideoTelemetry, ErrorsInBothLanguages) {
  // A single row of data counts as an empty log; two rows are the least that can be imported.
  const fs::path one_row = temp_file("one.vbo", "t\n[column names]\nx\n[data]\n1\n");
  const fs::path only_skipped =
      temp_file("skipped.vbo", "t\n[column names]\nvelocity\n[data]\n1\n2\n");
  const fs::path not_vbo = temp_file("none.vbo", "hello\n");
  // Read as an MP4, the first four bytes are a box size and the next four its type. "RIFF" taken
  // as a big-endian number is 0x52494646, or 1380533830, the size in the message below, and the
  // type is the four dots.
  const fs::path avi = temp_file("clip.avi", "RIFF....AVI ");
  lang_.set(vexo::Lang::En);
  EXPECT_EQ(import_video_telemetry(one_row).error(), "Empty VBOX log “" + one_row.string() + "”.");
  // gps_utc always comes with time_abs, so a log gives a channel as soon as it has two rows.
  EXPECT_TRUE(import_video_telemetry(only_skipped).ok());
  EXPECT_EQ(
      import_video_telemetry(not_vbo).error(),
      "Unreadable VBOX log “" + not_vbo.string() + "”: no [data] section: this is not a VBO log");
  EXPECT_EQ(import_video_telemetry(avi).error(),
            "Unreadable GoPro telemetry in “" + avi.string() +
                "”: box '....' at offset 0 declares invalid size 1380533830");
  lang_.set(vexo::Lang::Fr);
  EXPECT_EQ(import_video_telemetry(one_row).error(),
            "Journal VBOX vide « " + one_row.string() + " ».");
  // Only the sentence around the reason is translated; the reader's own detail after the colon
  // stays in English.
  EXPECT_EQ(import_video_telemetry(not_vbo).error(),
            "Journal VBOX illisible « " + not_vbo.string() +
                " » : no [data] section: this is not a VBO log");
  // A sound MP4 without a telemetry track gets its own reason, unlike the broken box above.
  const std::string plain = VEXO_FIXTURES_DIR "/mp4/plain.mp4";
  EXPECT_EQ(import_video_telemetry(plain).error(),
            "Télémétrie GoPro illisible dans « " + plain +
                " » : no GPMF telemetry track ('gpmd') in this file");
}

TEST_F(VideoTelemetry, RealVboxLogs) {
  const TelemetryImport imp = telemetry_import_ok(VEXO_REALDATA_DIR "/vbo/thaabomb_sample.vbo");
  // 3 December 2013 (day first) at the first sample's 10:56:33.68 UTC.
  ASSERT_TRUE(imp.dataset.epoch_utc.has_value());
  // 10:56:33.68 is 36000 + 3360 + 33.68 = 39393.68 s after midnight.
  EXPECT_DOUBLE_EQ(*imp.dataset.epoch_utc, 1386028800.0 + 39393.68);
  EXPECT_EQ(telemetry_names(imp.dataset),
            (std::vector<std::string>{"gps_lat", "gps_lng", "gps_alt", "gps_speed_kmh", "gps_valid",
                                      "gps_utc", "heading", "vert-vel", "event-1", "gps_unix"}));
  const TelemetryImport big = telemetry_import_ok(VEXO_REALDATA_DIR "/vbo/Lumbrer_Example_File.VBO");
  EXPECT_EQ(telemetry_channel(big.dataset, "gps_lat").values.size(), 1833u);
  EXPECT_DOUBLE_EQ(*big.dataset.epoch_utc,
                   1456790400.0 + 14 * 3600 + 26 * 60 + 19.86);  // 01/03/2016
}

TEST_F(VideoTelemetry, VboxCompanionVideo) {
  // The [avi] section gives the start of the file name and its extension, and avifileindex its
  // number, padded to four digits: run_, 3 and mp4 make run_0003.mp4.
  const std::string text =
      "File created on 12/05/2023\n[column names]\ntime avitime avifileindex\n[avi]\nrun_\nmp4\n"
      "[data]\n100000 5000 3\n100001 6000 3\n";
  const fs::path log = temp_file("with_video.vbo", text);
  std::ofstream(log.parent_path() / "run_0003.mp4") << "x";
  const TelemetryImport imp = telemetry_import_ok(log);
  ASSERT_TRUE(imp.video.has_value());
  EXPECT_EQ(imp.video->path, log.parent_path() / "run_0003.mp4");
  // avitime is in milliseconds: the first row's 5000 places the start of the log 5 s into the
  // video.
  EXPECT_EQ(imp.video->offset_s, 5.0);
  EXPECT_EQ(imp.video->epoch_utc, imp.dataset.epoch_utc);
  EXPECT_FALSE(imp.video->spherical);

  TelemetryImport shifted = imp;
  // Two hours are 7200 s, added to both clocks and to gps_unix. The time of day in gps_utc and the
  // session's time base stay as they were.
  shift_time_by_hours(shifted, 2);
  EXPECT_DOUBLE_EQ(*shifted.dataset.epoch_utc, *imp.dataset.epoch_utc + 7200);
  EXPECT_DOUBLE_EQ(*shifted.video->epoch_utc, *imp.video->epoch_utc + 7200);
  EXPECT_DOUBLE_EQ(telemetry_channel(shifted.dataset, "gps_unix").values[1],
                   telemetry_channel(imp.dataset, "gps_unix").values[1] + 7200);
  EXPECT_EQ(telemetry_channel(shifted.dataset, "gps_utc").values, telemetry_channel(imp.dataset, "gps_utc").values);
  EXPECT_EQ(shifted.dataset.time, imp.dataset.time);
  // A shift of zero, or one that is not finite, must leave the dataset untouched; a NaN added to
  // the clock would destroy it.
  for (double h : {0.0, double(NAN), double(INFINITY)}) {
    TelemetryImport same = imp;
    shift_time_by_hours(same, h);
    EXPECT_EQ(same.dataset, imp.dataset);
  }
}

// istreambuf_iterator takes raw bytes and skips no white space, which binary data needs. A file
// that cannot be opened gives an empty list.
std::vector<std::uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The HERO7 track as a video: one payload per MP4 sample.
fs::path hero7_video() {
  // The recording holds only the telemetry track, so an MP4 is built around it. The file has a
  // fixed name and is written anew on each call.
  const auto file = kelo::gpmf::test::gopro_file_of_track(
      read_all(VEXO_REALDATA_DIR "/gpmf/gopro2gpx_hero07.bin"));
  const fs::path p = process_temp_dir() / "hero7.MP4";
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return p;
}

TEST_F(VideoTelemetry, GoproGps5VideoIsValidAndClocked) {
  // GPS5 cameras give their fix type, precision and time in GPSF, GPSP and GPSU: the fixes are
  // valid where the receiver had a lock and the camera clock comes from GPSU.
  const TelemetryImport imp = telemetry_import_ok(hero7_video());
  const Dataset& ds = imp.dataset;
  const auto n = telemetry_names(ds);
  ASSERT_GE(n.size(), 8u);
  // Only the first eight names are fixed: the GPS channels and clocks come before those of the
  // other sensors.
  EXPECT_EQ(std::vector<std::string>(n.begin(), n.begin() + 8),
            (std::vector<std::string>{"gps_lat", "gps_lng", "gps_alt", "gps_speed_kmh", "gps_valid",
                                      "gps_dop", "gps_utc", "gps_unix"}));
  const Channel& valid = telemetry_channel(ds, "gps_valid");
  ASSERT_EQ(valid.values.size(), 1767u);
  EXPECT_EQ(valid.values[0], 1.0);
  // Some payloads of the track are flagged without a lock (GPSF 0).
  EXPECT_GT(std::count(valid.values.begin(), valid.values.end(), 0.0), 0);
  // The precision is stored in hundredths: 154 / 100 = 1.54.
  EXPECT_DOUBLE_EQ(telemetry_channel(ds, "gps_dop").values[0], 1.54);  // GPSP 154
  ASSERT_TRUE(ds.epoch_utc.has_value());
  EXPECT_NEAR(*ds.epoch_utc, 1551007195.644, 1e-3);  // 2019-02-24T11:19:55.644Z at time 0
  // The same instant as the clock above, as seconds since midnight: 39600 + 1140 + 55.644 =
  // 40795.644.
  EXPECT_NEAR(telemetry_channel(ds, "gps_utc").values[0], 11 * 3600 + 19 * 60 + 55.644, 1e-3);
  EXPECT_EQ(telemetry_channel(ds, "gps_lat").cal->unit, "°");
  EXPECT_EQ(telemetry_channel(ds, "accl_x").cal->unit, "m/s²");
  // A stream with several components gets one channel for each, with a suffix; one with a single
  // component, such as "shut", keeps the bare name.
  for (const char* stream : {"gyro_x", "gyro_z", "wrgb_r", "wrgb_b", "shut", "isoe"}) {
    EXPECT_TRUE(find_channel_exact(ds, stream).has_value()) << stream;
  }
  ASSERT_TRUE(imp.video.has_value());
  EXPECT_EQ(imp.video->epoch_utc, ds.epoch_utc);
  EXPECT_EQ(imp.video->offset_s, 0.0);
  EXPECT_EQ(ds.time.front(), 0.0);
}

// Linux lists each thread of the process as an entry in this folder, so counting the entries
// counts the threads, whoever started them.
std::size_t telemetry_process_threads() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST_F(VideoTelemetry, GoproSeriesComponentsShareOneTimeBaseAndFilesStartNoThreads) {
  const fs::path video = hero7_video();
  // This first import comes before the counts on purpose: whatever threads the pool starts for it
  // are then already part of the baseline.
  const TelemetryImport first = telemetry_import_ok(video);
  const std::size_t threads = telemetry_process_threads();
  const std::size_t started = shared_worker_pool().threads_started();
  for (int again = 0; again < 3; ++again) {
    const TelemetryImport later = telemetry_import_ok(video);
    // Exact equality: work shared between threads must not alter a value or the order of the
    // channels.
    EXPECT_EQ(later.dataset, first.dataset) << again;
  }
  EXPECT_EQ(telemetry_process_threads(), threads);  // the readers run on the program's pool
  EXPECT_EQ(shared_worker_pool().threads_started(), started);

  const Dataset& ds = first.dataset;
  const Channel& x = telemetry_channel(ds, "accl_x");
  // The components of one stream were sampled together, so they hold the same storage for their
  // times instead of a copy each. The gyroscope is another stream with its own times.
  EXPECT_TRUE(x.time.shares_storage_with(telemetry_channel(ds, "accl_y").time));
  EXPECT_TRUE(x.time.shares_storage_with(telemetry_channel(ds, "accl_z").time));
  EXPECT_FALSE(x.time.shares_storage_with(telemetry_channel(ds, "gyro_x").time));
  EXPECT_TRUE(telemetry_channel(ds, "gps_lat").time.shares_storage_with(
      telemetry_channel(ds, "gps_dop").time));
  // Each component's values are its column of the series, in order.
  const auto tel = kelo::gpmf::load_gpmf_telemetry_file(video);
  // Reads the stream straight from the library, as a reference that has not been through the
  // import. std::get throws if loading gave an error instead of telemetry.
  const auto* accl = kelo::gpmf::find_gpmf_stream(std::get<kelo::gpmf::GpmfTelemetry>(tel),
                                                  kelo::gpmf::fourcc("ACCL"));
  ASSERT_NE(accl, nullptr);
  ASSERT_EQ(accl->components, 3u);
  const Channel& z = telemetry_channel(ds, "accl_z");
  ASSERT_EQ(z.values.size(), accl->times.size());
  for (std::size_t i = 0; i < z.values.size(); ++i) {
    // Samples are stored one after the other as x, y, z, so z is at i * 3 + 2: index 2 for the
    // first sample, 5 for the second.
    ASSERT_EQ(z.values[i], accl->values[i * 3 + 2]) << i;
  }
  EXPECT_EQ(*z.time, accl->times);
}

TEST_F(VideoTelemetry, GoproWithoutGps) {
  const TelemetryImport imp = telemetry_import_ok(VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4");
  const Dataset& ds = imp.dataset;
  EXPECT_FALSE(find_channel_exact(ds, "gps_lat").has_value());
  EXPECT_EQ(telemetry_names(ds)[0], "accl_x");
  EXPECT_TRUE(find_channel_exact(ds, "shut").has_value());
  // Components without a known name are numbered from 0, so c14 is the fifteenth.
  EXPECT_TRUE(find_channel_exact(ds, "kbat_c14").has_value());  // 15 components
  // With no GPS in the recording there is nothing to take the clock from, but the video itself is
  // still attached.
  EXPECT_FALSE(ds.epoch_utc.has_value());
  ASSERT_TRUE(imp.video.has_value());
  EXPECT_FALSE(imp.video->spherical);
  EXPECT_EQ(ds.source, VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4");
}

TEST(TelemetryDataset, SpanOfTheChannels) {
  std::vector<Channel> chans;
  // Values come before times in the arguments: here the times are 2.0 and 5.0. A unit made of
  // blanks is trimmed to an empty one.
  chans.push_back(new_telemetry_channel("a", {1, 2}, {2.0, 5.0}, "  "));
  chans.push_back(new_telemetry_channel("b", {1}, {NAN}, " s "));
  chans.push_back(new_telemetry_channel("c", {}, {}, ""));
  const Dataset ds = new_telemetry_dataset("x.mp4", std::move(chans), 5.0);
  // The time base runs from the earliest to the latest time of all the channels. The NaN time of
  // "b" and the empty "c" add nothing to it.
  EXPECT_EQ(ds.time, (std::vector<double>{2.0, 5.0}));
  EXPECT_EQ(ds.channels[0].cal->unit, "");
  EXPECT_EQ(ds.channels[1].cal->unit, "s");
  EXPECT_EQ(ds.epoch_utc, 5.0);
  const Dataset empty = new_telemetry_dataset("x.mp4", {}, std::nullopt);
  // Without any time to go by, the base is a microsecond long rather than empty or of zero length.
  EXPECT_EQ(empty.time, (std::vector<double>{0.0, 0.000001}));
}

}  // namespace
}  // namespace vexo
