// The box reader on hand-made files: the top-level walk's errors, the movie header, the
// sample-table expansion with its error texts, and the text rules.

#include "kelo-mp4/boxes.h"

#include <gtest/gtest.h>

#include "box_builder.h"
#include "kelo-mp4/sample_table.h"

namespace kelo::mp4 {
namespace {

using namespace kelo::mp4::test;

// Goes through a real file. A name used twice overwrites the earlier file, and std::get throws if
// the open failed.
std::variant<Mp4Info, Mp4Error> probe_bytes(const std::string& name, const Buf& bytes) {
  auto reader = FileReader::open(write_temp(name, bytes));
  return probe_mp4_file(std::move(std::get<FileReader>(reader)));
}

std::string error_of(const std::string& name, const Buf& bytes) {
  auto r = probe_bytes(name, bytes);
  if (auto* e = std::get_if<Mp4Error>(&r)) return mp4_error_text(*e);
  return "ok";
}

// The samples lie back to back in one chunk at offset 100 and last 10 units each, so sample i of
// size 8 starts at 100 + 8 * i.
Buf stbl_basic(std::uint32_t samples, std::uint32_t size) {
  return cat({full("stsd", {0}), full("stts", {1, samples, 10}), full("stsc", {1, 1, samples, 1}),
              full("stsz", {size, samples}), full("stco", {1, 100})});
}

TEST(Probe, TopLevelErrors) {
  // A size of 1 announces a 64-bit size after the type, and both buffers end before its eight
  // bytes are complete. The outcome depends on position: as the first box it means no MP4 file,
  // later on it means that no moov was found.
  Buf size_one = cat({box("free", {}), Buf{0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0}});
  Buf first_size_one = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0};
  Buf moov_no_mvhd = box("moov", box("udta", {}));
  // mvhd starts at byte 8 of the file, yet the expected text says offset 0: the position of this
  // nested box counts from the parent's payload.
  Buf short_mvhd = box("moov", box("mvhd", {0, 0, 0}));
  Buf mdat_cut_before_moov = cat({Buf{0, 0, 0x10, 0, 'm', 'd', 'a', 't'}, Buf(100, 0)});
  struct Case {
    const char* name;
    Buf bytes;
    const char* text;
  } cases[] = {
      {"seven", Buf(7, 0), "not an MP4/MOV file"},
      {"free_only", box("free", {}), "no 'moov' box found"},
      {"letters", Buf{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},
       "box 'efgh' at offset 0 declares invalid size 1633837924"},
      {"size_one_first", first_size_one, "not an MP4/MOV file"},
      {"size_one_later", size_one, "no 'moov' box found"},
      {"no_mvhd", moov_no_mvhd, "no 'moov' box found"},
      {"short_mvhd", short_mvhd, "box 'mvhd' at offset 0 is truncated"},
      {"mdat_cut", mdat_cut_before_moov, "box 'mdat' at offset 0 declares invalid size 4096"},
  };
  // The letters abcd read as a size are 0x61626364 = 1633837924, and the cut mdat claims 0x1000 =
  // 4096 bytes while the file has 108.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.name, c.bytes), c.text) << c.name;
}

TEST(Probe, WalkReadsBrandAndMovieHeaderAndStopsAtMoov) {
  // ftyp after mdat still counts; an mdat after moov that the file cuts short is never visited.
  Buf moov = box(
      "moov", cat({mvhd_v0(3600000000u, 90000, 180000), trak(1, "vide", 1000, stbl_basic(3, 8))}));
  Buf file = cat({box("mdat", Buf(16, 0)), box("ftyp", Buf{'M', 'S', 'N', 'V', 0, 0, 0, 0}), moov,
                  Buf{0, 0, 0x10, 0, 'm', 'd', 'a', 't'}});
  auto r = probe_bytes("walk", file);
  ASSERT_TRUE(std::holds_alternative<Mp4Info>(r));
  const Mp4Info& info = std::get<Mp4Info>(r);
  EXPECT_EQ(format_fourcc(info.major_brand), "MSNV");
  EXPECT_EQ(info.timescale, 90000u);
  EXPECT_EQ(info.duration, 180000u);
  // MP4 time counts from 1904, which is 2082844800 s before 1970: 3600000000 - 2082844800 =
  // 1517155200.
  EXPECT_EQ(info.creation_time, 1517155200);
  ASSERT_EQ(info.tracks.size(), 1u);
  const auto& s = info.tracks[0].samples;
  ASSERT_EQ(s.size(), 3u);  // uniform size 8
  EXPECT_EQ(s[2].offset, 100u + 16u);
  EXPECT_EQ(s[2].size, 8u);

  // Version 1 with a 20-byte payload: the creation time fits, the time scale does not.
  Buf v1{1, 0, 0, 0};
  // Two 64-bit times after the version word make 4 + 16 = 20 bytes, so nothing is left for the
  // time scale and 600 is the fallback. A creation time of 0 counts as not set.
  put64(v1, 0);
  put64(v1, 0);
  auto r1 = probe_bytes("mvhd_v1", box("moov", box("mvhd", v1)));
  ASSERT_TRUE(std::holds_alternative<Mp4Info>(r1));
  EXPECT_EQ(std::get<Mp4Info>(r1).timescale, 600u);
  EXPECT_FALSE(std::get<Mp4Info>(r1).creation_time.has_value());
  // Without ftyp the brand is four spaces; size 0 runs to the end of the file.
  Buf open_ended = box("moov", mvhd_v0(0, 1000, 0));
  // The whole box is 36 bytes long, so the lowest of the four size bytes is the sole nonzero one,
  // and clearing it makes the size 0.
  open_ended[3] = 0;
  auto r2 = probe_bytes("size_zero", open_ended);
  ASSERT_TRUE(std::holds_alternative<Mp4Info>(r2));
  EXPECT_EQ(format_fourcc(std::get<Mp4Info>(r2).major_brand), "    ");
}

TEST(Probe, TrackWithBrokenTablesIsLeftOut) {
  // Neither stco nor co64 is present, which is an error when the tables are parsed alone; the
  // probe drops that track and still succeeds with the other.
  Buf no_offsets =
      cat({full("stsd", {0}), full("stts", {0}), full("stsc", {0}), full("stsz", {0, 0})});
  Buf moov = box("moov", cat({mvhd_v0(0, 1000, 0), trak(1, "vide", 1000, no_offsets),
                              trak(2, "soun", 48000, stbl_basic(2, 4))}));
  auto r = probe_bytes("broken_track", moov);
  ASSERT_TRUE(std::holds_alternative<Mp4Info>(r));
  ASSERT_EQ(std::get<Mp4Info>(r).tracks.size(), 1u);
  EXPECT_EQ(std::get<Mp4Info>(r).tracks[0].track_id, 2u);
}

TEST(SampleTables, Expansion) {
  // stsc (1, 2), (3, 1) over four chunks and six sizes.
  Buf stsz{0, 0, 0, 0};
  put32(stsz, 0);
  put32(stsz, 6);
  for (std::uint32_t v : {10, 20, 30, 40, 50, 60}) put32(stsz, v);
  // Chunks 1 and 2 hold two samples, 3 and 4 one each, which uses up all six. Inside a chunk the
  // sizes add up: the second sample is at 1000 + 10, the fourth at 2000 + 30. stss numbers samples
  // from 1, so its 2 marks index 1.
  Buf stbl = cat({box("stsz", stsz), full("stts", {1, 2, 100}), full("stsc", {2, 1, 2, 1, 3, 1, 1}),
                  full("stco", {4, 1000, 2000, 3000, 4000}), full("stss", {3, 0, 2, 99})});
  auto r = parse_sample_tables(stbl);
  ASSERT_TRUE(std::holds_alternative<std::vector<Mp4Sample>>(r));
  const auto& s = std::get<std::vector<Mp4Sample>>(r);
  ASSERT_EQ(s.size(), 6u);
  const std::uint64_t offsets[] = {1000, 1010, 2000, 2030, 3000, 4000};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(s[i].offset, offsets[i]);
    EXPECT_EQ(s[i].duration, 100u);  // the last delta fills up
    EXPECT_EQ(s[i].decode_time, 100u * i);
    EXPECT_EQ(s[i].is_sync, i == 1);  // stss numbers 0 and 99 are ignored
  }
  // A first run that starts at chunk 2 leaves chunk 1 empty; no stts entry gives durations 0.
  Buf late = cat({full("stsz", {5, 2}), full("stts", {0}), full("stsc", {1, 2, 1, 1}),
                  full("stco", {2, 10, 20})});
  auto r2 = parse_sample_tables(late);
  const auto& s2 = std::get<std::vector<Mp4Sample>>(r2);
  // Two sizes are declared, but chunk 2 takes one sample and no chunk is left for the other, so
  // the result is shorter than stsz says.
  ASSERT_EQ(s2.size(), 1u);
  EXPECT_EQ(s2[0].offset, 20u);
  EXPECT_EQ(s2[0].duration, 0u);
}

TEST(SampleTables, ErrorTextsInOrder) {
  const Buf stsd = full("stsd", {0});
  struct Case {
    Buf stbl;
    const char* what;
  } cases[] = {
      {cat({full("stts", {0}), full("stsc", {0})}), "no stsz"},
      {cat({full("stsz", {0, 0}), full("stsc", {0})}), "no stts"},
      {cat({full("stsz", {0, 0}), full("stts", {0})}), "no stsc"},
      {cat({box("stsz", Buf{0, 0, 0, 0, 0, 0, 0, 0}), full("stts", {0}), full("stsc", {0})}),
       "stsz count"},
      {cat({full("stsz", {0, 1000000}), full("stts", {0}), full("stsc", {0}), full("stco", {0})}),
       "stsz entry"},
      {cat({full("stsz", {0, 0}), full("stts", {0}), full("stsc", {0})}), "no stco or co64"},
      {cat({full("stsz", {0, 0}), full("stts", {0}), full("stsc", {0}), full("co64", {5})}),
       "co64 entry"},
      {cat({full("stsz", {0, 0}), full("stts", {0}), full("stsc", {2, 1, 1, 1}),
            full("stco", {0})}),
       "stsc entry"},
      {cat({full("stsz", {0, 0}), full("stts", {3, 1, 1}), full("stsc", {0}), full("stco", {0})}),
       "stts entry"},
      {cat({full("stsz", {0, 0}), full("stts", {0}), full("stsc", {0}), full("stco", {0}),
            box("stss", Buf{0, 0, 0, 0})}),
       "stss count"},
  };
  // Some cases break more than one rule, and the expected text fixes which is reported: the first
  // three also lack stco, yet the missing stsz, stts or stsc is named.
  for (const Case& c : cases) {
    auto r = parse_sample_tables(c.stbl);
    ASSERT_TRUE(std::holds_alternative<Mp4Error>(r)) << c.what;
    EXPECT_EQ(mp4_error_text(std::get<Mp4Error>(r)),
              std::string("inconsistent sample table: ") + c.what);
  }
}

TEST(SampleTables, HostileCountsStayBounded) {
  // A uniform size with four billion samples cannot outnumber what a small file holds.
  Buf stbl = cat({full("stsz", {1000, 0xFFFFFFFFu}), full("stts", {1, 0xFFFFFFFFu, 1}),
                  full("stsc", {1, 1, 0xFFFFFFFFu, 1}), full("stco", {1, 0})});
  auto r = parse_sample_tables(stbl, 1u << 20);
  ASSERT_TRUE(std::holds_alternative<std::vector<Mp4Sample>>(r));
  // The second argument caps the bytes that samples may claim: 1048576 / 1000 gives 1048 whole
  // samples, whatever the counts say.
  EXPECT_EQ(std::get<std::vector<Mp4Sample>>(r).size(), (1u << 20) / 1000);
}

TEST(Texts, HandlerNamesBoxTextsAndFourccs) {
  Buf counted{12};
  put(counted, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(decode_handler_name(counted), "ABCDEFGHIJKL");
  Buf zero_terminated;
  // N is 78 as a byte, more than the 13 bytes after it, so it is text and not a length as the 12
  // above was; the name ends at the zero.
  put(zero_terminated, std::string_view("Nine char\0rest", 14));
  EXPECT_EQ(decode_handler_name(zero_terminated), "Nine char");
  EXPECT_EQ(decode_handler_name(Buf{0, 'a', 'b'}), "");
  Buf control{2, 0x01, 'x', 0};  // a control character is no counted string
  EXPECT_EQ(decode_handler_name(control), "\x02\x01x");
  // Text stops at the zero, loses its outer spaces, and an invalid UTF-8 byte becomes U+FFFD. The
  // expected literal is split so that D is not read as another hex digit.
  EXPECT_EQ(decode_box_text(Buf{' ', 'H', 0xFF, 'D', ' ', 0, 'z'}),
            "H\xEF\xBF\xBD"
            "D");
  EXPECT_EQ(format_fourcc(FourCC{0xA9, 'x', 'y', 'z'}), "\\xa9xyz");

  Buf elst0{0, 0, 0, 0};
  put32(elst0, 1);
  put32(elst0, 500);
  put32(elst0, 0xFFFFFFFFu);
  // The media time is signed, so 0xFFFFFFFF reads as -1; a list without entries gives no value at
  // all.
  EXPECT_EQ(first_edit_media_time(elst0), -1);
  EXPECT_FALSE(first_edit_media_time(Buf{0, 0, 0, 0, 0, 0, 0, 0}).has_value());
}

TEST(UserData, KindsLastWinsAndOthersKept) {
  Buf xyz{0, 8, 0x15, 0xC7};
  put(xyz, "+48.8+002.3/");
  Buf udta = cat({box("FIRM", Buf{'o', 'l', 'd'}), box("FIRM", Buf{'H', 'D', '7', 0}),
                  box("free", Buf{1}), box("\xA9xyz", xyz), box("GPMF", Buf{1, 2, 3}),
                  box("CAME", Buf{9}), box("CAME", Buf{8})});
  const Mp4UserData u = parse_udta_box(udta);
  EXPECT_EQ(u.firmware, "HD7");
  // All twelve characters are expected, without the four bytes put in front of them.
  EXPECT_EQ(u.location, "+48.8+002.3/");
  EXPECT_EQ(u.gpmf, (std::vector<std::uint8_t>{1, 2, 3}));
  // The two CAME boxes are both kept, in file order, while a repeated FIRM keeps the last; free is
  // left out.
  ASSERT_EQ(u.other_boxes.size(), 2u);
  EXPECT_EQ(u.other_boxes[1].second, std::vector<std::uint8_t>{8});
}

}  // namespace
}  // namespace kelo::mp4
