// Extraction from hand-made MP4 files: the track choice, junk around device records, sample
// times, and a file cut short inside the telemetry.

#include <gtest/gtest.h>

#include "kelo-gpmf/lib.h"
#include "kelo-mp4/box_builder.h"
#include "klv_builder.h"

namespace kelo::gpmf {
namespace {

namespace mb = kelo::mp4::test;
namespace gb = kelo::gpmf::test;

// ftyp, then an mdat holding `media`, then a moov with one 'meta' track of codec `codec` whose
// samples are the given (offset in media, size) pairs, 1 s apart at time scale `timescale`.
mb::Buf gopro_file(const mb::Buf& media,
                   const std::vector<std::pair<std::uint32_t, std::uint32_t>>& samples,
                   const char* codec, std::uint32_t timescale, std::uint32_t extra_size = 0) {
  const mb::Buf ftyp = mb::box("ftyp", mb::Buf{'m', 'p', '4', '1', 0, 0, 0, 0});
  const std::uint32_t media_start = static_cast<std::uint32_t>(ftyp.size() + 8);
  mb::Buf stsz{0, 0, 0, 0, 0, 0, 0, 0};
  mb::put32(stsz, static_cast<std::uint32_t>(samples.size()));
  mb::Buf stco{0, 0, 0, 0};
  mb::put32(stco, static_cast<std::uint32_t>(samples.size()));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    mb::put32(stsz, samples[i].second + (i + 1 == samples.size() ? extra_size : 0));
    mb::put32(stco, media_start + samples[i].first);
  }
  mb::Buf entry{0, 0, 0, 0, 0, 0, 0, 1};  // reserved and data reference index
  mb::Buf stsd{0, 0, 0, 0, 0, 0, 0, 1};
  mb::put32(stsd, static_cast<std::uint32_t>(entry.size() + 8));
  mb::put(stsd, std::string_view(codec, 4));
  mb::put(stsd, entry);
  const mb::Buf stbl =
      mb::cat({mb::box("stsd", stsd),
               mb::full("stts", {1, static_cast<std::uint32_t>(samples.size()),
                                 timescale == 0 ? 7u : timescale}),
               mb::full("stsc", {1, 1, 1, 1}), mb::box("stsz", stsz), mb::box("stco", stco)});
  const mb::Buf moov =
      mb::box("moov", mb::cat({mb::mvhd_v0(0, 1000, 0), mb::trak(1, "meta", timescale, stbl)}));
  return mb::cat({ftyp, mb::box("mdat", media), moov});
}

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

}  // namespace
}  // namespace kelo::gpmf
