// Real GoPro telemetry: single payloads and whole tracks from several cameras, checked
// against what other decoders give for them (gopro2gpx's CSV of the HERO7 track, exiftool -ee
// on the Karma file), and the extraction from a camera's MP4.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kelo-gpmf/lib.h"

namespace kelo::gpmf {
namespace {

// A path that cannot be opened gives an empty vector and no error, so a missing data file shows up
// later, in the checks of the test that asked for it.
std::vector<std::uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A track cut out of an MP4 is its payloads end to end; the camera wrote one a second.
std::vector<GpmfPayload> track_payloads(const std::vector<std::uint8_t>& bytes,
                                        double period = 1.001) {
  std::vector<GpmfPayload> out;
  std::vector<TimedEntry> entries;
  std::string name;
  for (std::uint64_t off : find_devc_offsets(bytes)) {
    // The cursor gets everything from the offset to the end of the file, and one record is read
    // from it, so the record's own length decides where the payload ends.
    KlvCursor c{Bytes(bytes).subspan(off)};
    if (auto r = next_klv_record(c)) {
      // The start comes from the number of payloads kept so far, so a record that does not parse
      // leaves no gap: the third one kept starts at 2 * 1.001 = 2.002 s.
      if (auto d = parse_gpmf_device(*r))
        out.push_back({std::move(*d), static_cast<double>(out.size()) * period, period});
    }
  }
  return out;
}

// Taking the key as an array of five chars makes the compiler reject a literal that is not four
// characters long. The first match wins, nullptr means no such stream, and the result points into
// d, so the device must outlive it.
const GpmfStream* stream_of(const GpmfDevice& d, const char (&key)[5]) {
  for (const GpmfStream& s : d.streams) {
    if (s.data_fourcc == fourcc(key)) return &s;
  }
  return nullptr;
}

TEST(RealPayloads, Hero5SinglePayload) {
  // Values read off the payload's bytes: ACCL 0x0ff4/418, TMPC 0x41fc7000, GPS5 with SCAL.
  const auto bytes = read_all(VEXO_REALDATA_DIR "/gpmf/gpmf-parser_hero5.raw");
  std::vector<GpmfPayload> payloads;
  std::vector<TimedEntry> entries;
  std::string name;
  decode_gpmf_sample(bytes, 0.0, 1.001, payloads, entries, name);
  ASSERT_EQ(payloads.size(), 1u);
  EXPECT_EQ(name, "Camera");
  const GpmfDevice& d = payloads[0].device;
  const GpmfStream* accl = stream_of(d, "ACCL");
  ASSERT_NE(accl, nullptr);
  EXPECT_EQ(accl->samples.size(), 199u);
  EXPECT_EQ(accl->total_samples, 199u);
  EXPECT_DOUBLE_EQ(accl->samples[0][0], 4084.0 / 418.0);
  EXPECT_EQ(accl->units, std::vector<std::string>{"m/s\xC2\xB2"});
  // The bits 0x41fc7000 are the 32-bit float 1.97216796875 * 16 = 31.5546875, which a double holds
  // exactly, so an exact comparison works here.
  EXPECT_EQ(accl->temperature_c, 31.5546875);
  const GpmfStream* gps = stream_of(d, "GPS5");
  ASSERT_NE(gps, nullptr);
  EXPECT_EQ(gps->samples.size(), 18u);
  EXPECT_NEAR(gps->samples[0][0], 33.1264969, 1e-7);
  EXPECT_NEAR(gps->samples[0][1], -117.3273542, 1e-7);
  EXPECT_EQ(gps->gps_fix, 3.0);
  // Precision is still the raw number, 100 times the dilution: 606 stands for 6.06. The division
  // happens later, when fixes are made from a series.
  EXPECT_EQ(gps->gps_precision, 606.0);
  EXPECT_EQ(gps->units, (std::vector<std::string>{"deg", "deg", "m", "m/s", "m/s"}));
  EXPECT_EQ(stream_of(d, "SHUT")->samples.size(), 24u);
}

// Camera and sensor have a DEVC record of their own, so one file gives two payloads. Keys are
// case-sensitive: the sensor's acc1 is not ACCL.
TEST(RealPayloads, Hero6WithBleSensorAndFusion) {
  const auto ble = read_all(VEXO_REALDATA_DIR "/gpmf/gpmf-parser_hero6+ble.raw");
  const auto payloads = track_payloads(ble);
  ASSERT_EQ(payloads.size(), 2u);
  EXPECT_EQ(payloads[0].device.name, "Hero6 Black");
  EXPECT_EQ(payloads[1].device.name, "SENSORB6");
  ASSERT_NE(stream_of(payloads[1].device, "acc1"), nullptr);
  EXPECT_EQ(stream_of(payloads[1].device, "acc1")->samples.size(), 82u);
  // No fix yet on this HERO6 payload: GPSF 0 and the 99.99 "no precision" marker.
  const GpmfStream* gps = stream_of(payloads[0].device, "GPS5");
  EXPECT_EQ(gps->gps_fix, 0.0);
  EXPECT_EQ(gps->gps_precision, 9999.0);
  const auto wrgb = stream_of(payloads[0].device, "WRGB");
  EXPECT_EQ(wrgb->max_elements, 3u);

  const auto fusion = track_payloads(read_all(VEXO_REALDATA_DIR "/gpmf/gpmf-parser_Fusion.raw"));
  ASSERT_EQ(fusion.size(), 1u);
  // These keys are plain pointers, which cannot bind to the char array that stream_of takes, so
  // the streams are searched by hand with read_fourcc.
  for (const char* key : {"ACCL", "GYRO", "MAGN", "GPS5", "ISOG", "SHUT"}) {
    bool found = false;
    for (const auto& s : fusion[0].device.streams)
      found = found ||
              s.data_fourcc == kelo::mp4::read_fourcc(reinterpret_cast<const std::uint8_t*>(key));
    EXPECT_TRUE(found) << key;
  }
}

TEST(RealPayloads, KarmaComplexStructuresMatchExiftool) {
  // exiftool -ee -n gpmf-parser_karma.mp4, first document: Battery Current -17.126, Battery
  // Capacity 2.034, Battery Temperature 30.3, Battery Level 57, GPS Latitude 33.1253688,
  // GPS Longitude -117.3310668, GPS Altitude 15.711, GPS Speed X 0.88.
  const auto payloads = track_payloads(read_all(VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.raw"));
  ASSERT_EQ(payloads.size(), 2u);
  EXPECT_EQ(payloads[1].device.name, "GoPro Karma v1.0");
  const GpmfStream* kbat = stream_of(payloads[1].device, "KBAT");
  ASSERT_NE(kbat, nullptr);
  // A structure with mixed fields becomes one flat row of doubles, so the fields are found by
  // position: current at 0, capacity at 1, temperature at 3, charge level at 14.
  EXPECT_DOUBLE_EQ(kbat->samples[0][0], -17.126);
  EXPECT_DOUBLE_EQ(kbat->samples[0][1], 2.034);
  EXPECT_DOUBLE_EQ(kbat->samples[0][3], 30.3);
  EXPECT_DOUBLE_EQ(kbat->samples[0][14], 57);
  const GpmfStream* glpi = stream_of(payloads[1].device, "GLPI");
  ASSERT_NE(glpi, nullptr);
  EXPECT_NEAR(glpi->samples[0][1], 33.1253688, 1e-9);
  EXPECT_NEAR(glpi->samples[0][2], -117.3310668, 1e-7);
  EXPECT_NEAR(glpi->samples[0][3], 15.711, 1e-9);
  EXPECT_NEAR(glpi->samples[0][5], 0.88, 1e-9);
  EXPECT_EQ(glpi->units.size(), 9u);
}

struct CsvFix {
  double lat, lon, ele, speed;
  std::string time;
};

// Collects the text between pairs of quotes and ignores what lies outside them, commas included.
// For "33.1","-117.3" the first pair is at 0 and 5, the search resumes at 6, skips the comma and
// finds the next field at 7.
std::vector<CsvFix> read_gopro2gpx_csv(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // header
  std::vector<CsvFix> out;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::size_t pos = 0;
    while (pos < line.size()) {
      const auto q1 = line.find('"', pos);
      const auto q2 = line.find('"', q1 + 1);
      // With no opening quote left, q1 is npos and q1 + 1 wraps to 0, so q2 may find an old quote
      // at the start of the line. Testing q1 ends the loop there; testing q2 stops at an unclosed
      // field.
      if (q1 == std::string::npos || q2 == std::string::npos) break;
      f.push_back(line.substr(q1 + 1, q2 - q1 - 1));
      pos = q2 + 1;
    }
    // from_chars leaves v alone when it fails, so bad text stays NaN, and NaN fails the later
    // ASSERT_NEAR instead of passing for 0.
    const auto num = [](const std::string& s) {
      double v = NAN;
      std::from_chars(s.data(), s.data() + s.size(), v);
      return v;
    };
    out.push_back({num(f[0]), num(f[1]), num(f[2]), num(f[7]), f[3]});
  }
  return out;
}

TEST(RealTracks, Hero7Gps5MatchesGopro2gpx) {
  const auto payloads = track_payloads(read_all(VEXO_REALDATA_DIR "/gpmf/gopro2gpx_hero07.bin"));
  EXPECT_EQ(payloads.size(), 97u);
  GpmfTelemetry t;
  t.series = build_gpmf_series(payloads);
  const auto fixes = gpmf_gps_fixes(t);
  ASSERT_TRUE(fixes.has_value());
  const auto expected = read_gopro2gpx_csv(VEXO_REALDATA_DIR "/gpmf/gopro2gpx_hero07.csv");
  ASSERT_EQ(expected.size(), 1767u);
  // The loop below takes one expected row per fix, so equal lengths must be settled first.
  ASSERT_EQ(fixes->size(), expected.size());
  std::size_t k = 0;
  for (const GpsFix& f : *fixes) {
    // k moves on before the checks, so a failure prints the row counted from 1.
    const CsvFix& e = expected[k++];
    ASSERT_NEAR(f.lat, e.lat, 1e-7) << k;
    ASSERT_NEAR(f.lon, e.lon, 1e-7) << k;
    ASSERT_NEAR(f.alt, e.ele, 1e-3) << k;
    ASSERT_NEAR(f.speed_2d, e.speed, 1e-3) << k;
  }
  EXPECT_EQ(k, expected.size());
  // The receiver's clock: 2019-02-24T11:19:55.644Z for the first locked fix.
  const GpsFix* first = nullptr;
  for (const GpsFix& f : *fixes) {
    if (f.fix >= 2 && f.utc) {
      first = &f;
      break;
    }
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(expected[0].time, "2019-02-24T11:19:55.644000Z");
  // 17951 days * 86400 + 40795.644 s (11:19:55.644) = 1551007195.644 s since 1970.
  EXPECT_NEAR(*first->utc, 1551007195.644, 1e-3);
  EXPECT_GT(first->dop, 0.0);
}

TEST(RealTracks, Hero5AndHero6TracksDecodeWhole) {
  const struct {
    const char* file;
    std::size_t payloads;
  } cases[] = {{VEXO_REALDATA_DIR "/gpmf/gopro2gpx_hero05.bin", 34},
               {VEXO_REALDATA_DIR "/gpmf/gopro2gpx_hero06.bin", 23}};
  for (const auto& c : cases) {
    const auto payloads = track_payloads(read_all(c.file));
    EXPECT_EQ(payloads.size(), c.payloads) << c.file;
    GpmfTelemetry t;
    t.series = build_gpmf_series(payloads);
    const auto fixes = gpmf_gps_fixes(t);
    ASSERT_TRUE(fixes.has_value()) << c.file;
    // 34 payloads must give more than 34 * 17 = 578 fixes, and 23 payloads more than 391.
    EXPECT_GT(fixes->size(), c.payloads * 17) << c.file;  // about 18 fixes a second
    for (const GpsFix& f : *fixes) {
      if (f.fix < 2) continue;
      ASSERT_TRUE(std::abs(f.lat) <= 90 && std::abs(f.lon) <= 180) << c.file;
    }
  }
}

TEST(RealTracks, ConsecutivePayloadsTimedByStmpWhenPresent) {
  std::vector<std::uint8_t> both =
      read_all(VEXO_REALDATA_DIR "/gpmf/gopro-telemetry_consecutive1.raw");
  const auto second = read_all(VEXO_REALDATA_DIR "/gpmf/gopro-telemetry_consecutive2.raw");
  both.insert(both.end(), second.begin(), second.end());
  const auto payloads = track_payloads(both);
  ASSERT_GE(payloads.size(), 2u);
  const auto series = build_gpmf_series(payloads);
  for (const GpmfSeries& s : series) {
    for (std::size_t i = 1; i < s.times.size(); ++i)
      ASSERT_GE(s.times[i], s.times[i - 1]) << kelo::mp4::format_fourcc(s.fourcc);
    // The values lie flat, sample after sample, so sample i starts at i * components.
    ASSERT_EQ(s.values.size(), s.times.size() * s.components);
  }
}

TEST(RealFiles, KarmaMp4Extraction) {
  // exiftool -ee: Device Name "Camera" then "GoPro Karma v1.0" in each of the 13 documents,
  // Sample Duration 1.001, Camera Temperature 41.8359375, first Exposure Time 0.00487028993666172.
  auto r = load_gpmf_telemetry_file(VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4");
  // The message is evaluated only on failure, so std::get<GpmfError> does not throw while r holds
  // telemetry.
  ASSERT_TRUE(std::holds_alternative<GpmfTelemetry>(r)) << gpmf_error_text(std::get<GpmfError>(r));
  const GpmfTelemetry& t = std::get<GpmfTelemetry>(r);
  EXPECT_EQ(t.device_name, "Camera");
  // 13 documents with two devices apiece make 26 payloads, and 13 * 1.001 s gives the 13.013 s of
  // the next check.
  EXPECT_EQ(t.payload_count, 26u);
  EXPECT_DOUBLE_EQ(t.duration_s, 13.013);
  EXPECT_FALSE(t.device_info.has_value());  // this firmware writes no user-data GPMF
  const GpmfSeries* shut = find_gpmf_stream(t, fourcc("SHUT"));
  ASSERT_NE(shut, nullptr);
  // The reference digits describe a 32-bit float, so both sides are compared at that precision.
  EXPECT_FLOAT_EQ(static_cast<float>(shut->values[0]), 0.00487028993666172f);
  const GpmfSeries* accl = find_gpmf_stream(t, fourcc("ACCL"));
  ASSERT_NE(accl, nullptr);
  EXPECT_EQ(accl->components, 3u);
  // The first payload holds 196 accelerometer samples, so index 196 is the first one of the second
  // payload.
  EXPECT_DOUBLE_EQ(accl->times[196], 1.001);    // the second payload starts at its MP4 sample time
  EXPECT_FALSE(gpmf_gps_fixes(t).has_value());  // the drone's GPS is GLPI/GPRI, not GPS5
}

TEST(RealFiles, UserDataBlockOfHero7) {
  const auto bytes = read_all(VEXO_REALDATA_DIR "/gpmf/gopro-telemetry_mp4header.raw");
  const GoproDeviceInfo info = read_gopro_device_metadata(bytes);
  ASSERT_EQ(info.devices.size(), 2u);
  EXPECT_EQ(info.devices[0].name, "Video Global Settings");
  EXPECT_EQ(info.devices[1].name, "Highlights");
  EXPECT_FALSE(info.projection.has_value());
  EXPECT_FALSE(info.is_360);
}

TEST(Extraction, PlainVideoHasNoTelemetryTrack) {
  auto r = load_gpmf_telemetry_file(VEXO_FIXTURES_DIR "/mp4/plain.mp4");
  ASSERT_TRUE(std::holds_alternative<GpmfError>(r));
  EXPECT_EQ(gpmf_error_text(std::get<GpmfError>(r)),
            "no GPMF telemetry track ('gpmd') in this file");
  // A file that cannot be opened comes back through the same GpmfError type as one without
  // telemetry, with the system's wording in the text.
  auto missing = load_gpmf_telemetry_file("/nonexistent/x.mp4");
  EXPECT_EQ(gpmf_error_text(std::get<GpmfError>(missing)), "I/O error: No such file or directory");
}

}  // namespace
}  // namespace kelo::gpmf
