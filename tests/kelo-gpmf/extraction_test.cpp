// Extraction from hand-made MP4 files: the track choice, junk around device records, sample
// times, a file cut short inside the telemetry, batches decoded in any order, and the direct
// decode against the payload-by-payload one, and a real track's series sharing one block.

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <span>
#include <thread>

#include "gopro_file_builder.h"
#include "kelo-gpmf/lib.h"
#include "kelo-mp4/worker_pool.h"
#include "klv_builder.h"

namespace kelo::gpmf {
namespace {

namespace mb = kelo::mp4::test;
namespace gb = kelo::gpmf::test;
using kelo::gpmf::test::gopro_file;

gb::Buf devc(const char* name, std::int64_t value) {
  return gb::nest("DEVC",
                  {gb::text("DVNM", name),
                   gb::nest("STRM", {gb::text("STNM", "counter"),
                                     gb::klv("CNTR", 'l', 4, 2, gb::be32s({value, value + 1}))})});
}

std::variant<GpmfTelemetry, GpmfError> extract(const std::string& name, const mb::Buf& file) {
  return load_gpmf_telemetry_file(mb::write_temp("gpmf_" + name, file));
}

TEST(Extraction, DevicesAcrossSamplesWithJunk) {
  const gb::Buf first =
      gb::cat({gb::Buf{0xAA, 0xBB, 0xCC}, devc("", 1), gb::Buf{0x11}, devc("Cam", 10)});
  const gb::Buf second = devc("Other", 20);
  const gb::Buf media = gb::cat({first, second});
  auto r = extract("junk", gopro_file(media,
                                      {{0, static_cast<std::uint32_t>(first.size())},
                                       {static_cast<std::uint32_t>(first.size()),
                                        static_cast<std::uint32_t>(second.size())}},
                                      "gpmd", 1000));
  ASSERT_TRUE(std::holds_alternative<GpmfTelemetry>(r)) << gpmf_error_text(std::get<GpmfError>(r));
  const GpmfTelemetry& t = std::get<GpmfTelemetry>(r);
  EXPECT_EQ(t.payload_count, 3u);
  EXPECT_EQ(t.device_name, "Cam");  // the first non-empty name
  ASSERT_EQ(t.series.size(), 1u);
  const GpmfSeries& s = t.series[0];
  EXPECT_EQ(s.values, (UnwrittenArray<double>{1, 2, 10, 11, 20, 21}));
  // Two devices of the first sample share its start, so the first chunk's period falls back
  // to the sample's duration over its two samples.
  EXPECT_EQ(s.times, (UnwrittenArray<double>{0, 0.5, 0, 0.5, 1.0, 1.5}));
  EXPECT_DOUBLE_EQ(t.duration_s, 1.0);
}

TEST(Extraction, ZeroTimescaleUsesRawTicks) {
  const gb::Buf d = devc("Cam", 1);
  auto r = extract("ts0", gopro_file(d,
                                     {{0, static_cast<std::uint32_t>(d.size())},
                                      {0, static_cast<std::uint32_t>(d.size())}},
                                     "abcd", 0));
  ASSERT_TRUE(std::holds_alternative<GpmfTelemetry>(r));  // a metadata handler is enough
  const GpmfTelemetry& t = std::get<GpmfTelemetry>(r);
  EXPECT_EQ(t.duration_s, 0.0);
  EXPECT_EQ(t.series[0].times[2], 7.0);  // the second sample starts at decode time 7
}

TEST(Extraction, FileCutShortFailsWhole) {
  const gb::Buf d = devc("Cam", 1);
  auto r = extract(
      "cut", gopro_file(d, {{0, static_cast<std::uint32_t>(d.size())}}, "gpmd", 1000, 1u << 30));
  ASSERT_TRUE(std::holds_alternative<GpmfError>(r));
  EXPECT_EQ(gpmf_error_text(std::get<GpmfError>(r)), "I/O error: failed to fill whole buffer");
}

// A runner as the program's pool would be, but handing the tasks out last to first on four
// threads: the result must not depend on which task runs when.
std::atomic<int> g_extraction_runs{0};
std::optional<kelo::mp4::TaskFailure> extraction_reversed_runner(
    std::size_t count, std::size_t, void (*call)(const void*, std::size_t), const void* task) {
  ++g_extraction_runs;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        for (std::size_t i; !failed && (i = next++) < count;) {
          try {
            call(task, count - 1 - i);
          } catch (...) {
            failed = true;
          }
        }
      });
    }
  }
  if (failed) return kelo::mp4::TaskFailure{"failed"};
  return std::nullopt;
}

struct ExtractionRunnerScope {
  ExtractionRunnerScope() { kelo::mp4::set_parallel_runner(&extraction_reversed_runner); }
  ~ExtractionRunnerScope() { kelo::mp4::set_parallel_runner(nullptr); }
};

// Where two value lists first differ, NaN fills compared by their bits; the first list's length
// when they agree.
std::size_t extraction_first_difference(std::span<const double> a, std::span<const double> b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return i;
  }
  return a.size() == b.size() ? a.size() : n;
}

void expect_same_telemetry(const GpmfTelemetry& a, const GpmfTelemetry& b) {
  EXPECT_EQ(a.device_name, b.device_name);
  EXPECT_EQ(a.payload_count, b.payload_count);
  EXPECT_EQ(a.timed_entries.size(), b.timed_entries.size());
  ASSERT_EQ(a.series.size(), b.series.size());
  for (std::size_t k = 0; k < a.series.size(); ++k) {
    const GpmfSeries& x = a.series[k];
    const GpmfSeries& y = b.series[k];
    EXPECT_EQ(x.fourcc, y.fourcc) << k;
    EXPECT_EQ(x.name, y.name) << k;
    EXPECT_EQ(x.components, y.components) << k;
    EXPECT_EQ(x.times, y.times) << x.name;
    EXPECT_EQ(extraction_first_difference(x.values, y.values), x.values.size()) << x.name;
  }
}

TEST(Extraction, ManyBatchesInSampleOrderWhateverOrderTheTasksRun) {
  // 300 samples of 16 to 32 KB: more than one batch, so the values of the batches read first are
  // decoded from a second read. Their counters differ in width from sample to sample, so
  // that the narrow ones end with NaN.
  std::vector<std::vector<std::uint8_t>> payloads;
  constexpr std::uint16_t kRows = 4000;
  for (int i = 0; i < 300; ++i) {
    const std::uint8_t width = i % 3 == 0 ? 1 : 2;
    gb::Buf values;
    for (std::uint16_t r = 0; r < kRows; ++r) {
      for (std::uint8_t k = 0; k < width; ++k) {
        const std::int64_t v = std::int64_t{i} * 100000 + r * 2 + k;
        values.insert(values.end(),
                      {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                       static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
      }
    }
    payloads.push_back(gb::nest(
        "DEVC", {gb::text("DVNM", "Cam"),
                 gb::nest("STRM", {gb::klv("CNTR", 'l', static_cast<std::uint8_t>(4 * width), kRows,
                                           values)})}));
  }
  const mb::Buf file = gb::gopro_file_of(payloads);
  auto inline_run = extract("batches", file);
  ASSERT_TRUE(std::holds_alternative<GpmfTelemetry>(inline_run));
  const GpmfTelemetry& t = std::get<GpmfTelemetry>(inline_run);
  EXPECT_EQ(t.payload_count, 300u);
  ASSERT_EQ(t.series.size(), 1u);
  EXPECT_EQ(t.series[0].components, 2u);
  const auto& got = t.series[0].values;
  ASSERT_EQ(got.size(), std::size_t{300} * kRows * 2);
  std::size_t wrong = 0;
  for (std::size_t j = 0; j < got.size(); ++j) {
    const std::size_t i = j / (std::size_t{kRows} * 2), r = j / 2 % kRows, k = j % 2;
    const bool narrow = i % 3 == 0;
    const double v = static_cast<double>(i * 100000 + r * 2 + k);
    if (narrow && k == 1 ? !std::isnan(got[j]) : got[j] != v) ++wrong;
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(t.series[0].times[kRows], 1.0);  // the second sample starts a second later

  const ExtractionRunnerScope runner;
  const int runs_before = g_extraction_runs;
  auto parallel_run = extract("batches_parallel", file);
  ASSERT_TRUE(std::holds_alternative<GpmfTelemetry>(parallel_run));
  EXPECT_GT(g_extraction_runs, runs_before);  // the runner given was used
  expect_same_telemetry(std::get<GpmfTelemetry>(parallel_run), t);
}

TEST(Extraction, TheDirectDecodeGivesWhatThePayloadsGiveOnARealFile) {
  const auto path = std::filesystem::path(VEXO_REALDATA_DIR) / "gpmf/gpmf-parser_karma.mp4";
  auto direct = load_gpmf_telemetry_file(path);
  ASSERT_TRUE(std::holds_alternative<GpmfTelemetry>(direct));
  // The same samples decoded one by one into payloads, then into series.
  auto reader = kelo::mp4::FileReader::open(path);
  auto probed = kelo::mp4::probe_mp4_file(std::move(std::get<kelo::mp4::FileReader>(reader)));
  auto& info = std::get<kelo::mp4::Mp4Info>(probed);
  const kelo::mp4::Mp4Track* track = nullptr;
  for (const auto& tr : info.tracks) {
    if (track == nullptr && tr.codec == kelo::mp4::fourcc("gpmd")) track = &tr;
  }
  ASSERT_NE(track, nullptr);
  std::vector<GpmfPayload> payloads;
  GpmfTelemetry by_payloads;
  for (const kelo::mp4::Mp4Sample& s : track->samples) {
    std::vector<std::uint8_t> bytes(s.size);
    ASSERT_FALSE(info.reader.seek(s.offset).has_value());
    ASSERT_FALSE(info.reader.read_exact(bytes).has_value());
    const double scale = static_cast<double>(track->timescale);
    decode_gpmf_sample(bytes, static_cast<double>(s.decode_time) / scale,
                       static_cast<double>(s.duration) / scale, payloads, by_payloads.timed_entries,
                       by_payloads.device_name);
  }
  by_payloads.series = build_gpmf_series(payloads);
  by_payloads.payload_count = payloads.size();
  const GpmfTelemetry& t = std::get<GpmfTelemetry>(direct);
  ASSERT_GT(t.series.size(), 3u);
  expect_same_telemetry(t, by_payloads);
  for (std::size_t k = 0; k < t.series.size(); ++k) {
    EXPECT_EQ(t.series[k].units, by_payloads.series[k].units);
    EXPECT_EQ(t.series[k].orientation, by_payloads.series[k].orientation);
    EXPECT_EQ(t.series[k].stmp_timed, by_payloads.series[k].stmp_timed);
    ASSERT_EQ(t.series[k].gps_quality.size(), by_payloads.series[k].gps_quality.size());
  }
}

TEST(Extraction, SeriesSharingABlockHoldEveryPayloadsRowsAndGpsState) {
  std::ifstream in(VEXO_REALDATA_DIR "/gpmf/gopro2gpx_hero07.bin", std::ios::binary);
  const std::vector<std::uint8_t> track{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(track.empty());
  auto r = extract("hero07_track", gb::gopro_file_of_track(track));
  ASSERT_TRUE(std::holds_alternative<GpmfTelemetry>(r)) << gpmf_error_text(std::get<GpmfError>(r));
  const GpmfTelemetry& t = std::get<GpmfTelemetry>(r);
  // Each series' rows, read again stream by stream from the devices of the track.
  std::vector<GpmfDevice> devices;
  for (std::uint64_t off : find_devc_offsets(track)) {
    KlvCursor c{Bytes(track).subspan(off)};
    if (auto rec = next_klv_record(c)) {
      if (auto d = parse_gpmf_device(*rec)) devices.push_back(std::move(*d));
    }
  }
  ASSERT_GT(t.series.size(), 3u);
  // A copy: the allocator is a temporary, and its block would go with it.
  const auto block = t.series[0].values.get_allocator().block();
  ASSERT_NE(block, nullptr);  // the track is long enough for one
  bool gps_seen = false;
  for (const GpmfSeries& s : t.series) {
    EXPECT_EQ(s.times.get_allocator().block(), block) << s.name;
    std::vector<double> values;
    std::vector<double> fixes;
    for (const GpmfDevice& d : devices) {
      for (const GpmfStream& st : d.streams) {
        if (st.data_fourcc != s.fourcc) continue;
        for (std::size_t i = 0; i < st.samples.size(); ++i) {
          const auto row = st.samples[i];
          for (std::size_t k = 0; k < s.components; ++k)
            values.push_back(k < row.size() ? row[k] : kNaN);
          fixes.push_back(st.gps_fix ? *st.gps_fix : kNaN);
        }
      }
    }
    EXPECT_EQ(extraction_first_difference(s.values, values), values.size()) << s.name;
    EXPECT_EQ(s.times.size(), fixes.size()) << s.name;
    if (s.gps_quality.empty()) continue;
    gps_seen = true;
    ASSERT_EQ(s.gps_quality.size(), fixes.size()) << s.name;
    std::vector<double> got;
    for (const GpsQuality& q : s.gps_quality) got.push_back(q.fix);
    EXPECT_EQ(extraction_first_difference(got, fixes), fixes.size()) << s.name;
  }
  EXPECT_TRUE(gps_seen);
}

}  // namespace
}  // namespace kelo::gpmf
