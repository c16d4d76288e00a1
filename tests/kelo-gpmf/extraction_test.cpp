// Extraction from hand-made MP4 files: the track choice, junk around device records, sample
// times, and a file cut short inside the telemetry.

#include <gtest/gtest.h>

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
  EXPECT_EQ(s.values, (std::vector<double>{1, 2, 10, 11, 20, 21}));
  // Two devices of the first sample share its start, so the first chunk's period falls back
  // to the sample's duration over its two samples.
  EXPECT_EQ(s.times, (std::vector<double>{0, 0.5, 0, 0.5, 1.0, 1.5}));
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

TEST(Extraction, ManyBatchesInSampleOrderOnThreadsStartedOnce) {
  // 300 samples: several batches, each decoded on the readers' pool and merged in order.
  std::vector<std::vector<std::uint8_t>> payloads;
  for (int i = 0; i < 300; ++i) payloads.push_back(devc("Cam", 10 * i));
  const mb::Buf file = gb::gopro_file_of(payloads);
  std::vector<double> want;
  for (int i = 0; i < 300; ++i) {
    want.push_back(10 * i);
    want.push_back(10 * i + 1);
  }
  std::size_t started = 0;
  for (int pass = 0; pass < 3; ++pass) {
    auto r = extract("batches", file);
    ASSERT_TRUE(std::holds_alternative<GpmfTelemetry>(r)) << pass;
    const GpmfTelemetry& t = std::get<GpmfTelemetry>(r);
    EXPECT_EQ(t.payload_count, 300u);
    ASSERT_EQ(t.series.size(), 1u);
    EXPECT_EQ(t.series[0].values, want) << pass;
    if (pass == 0) started = kelo::mp4::pool_threads_started();
  }
  EXPECT_LT(started, kelo::mp4::usable_cores());
  EXPECT_EQ(kelo::mp4::pool_threads_started(), started);  // later files start none
}

}  // namespace
}  // namespace kelo::gpmf
