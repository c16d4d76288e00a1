// Writing V3D files: what is stored, that it reads back (through our reader and through the
// independent decoder of tests/fixtures/v3d.py), and that a failed save loses nothing.
#include "data/v3d_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <numbers>
#include <span>
#include <sstream>

#include "base/atomic_file.h"
#include "base/platform.h"
#include "data/compression.h"
#include "data/v3d_format.h"
#include "data/v3d_reader.h"
#include "i18n/i18n.h"
#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
// Never equal to itself, so the tests that store it compare with same_values or std::isnan instead
// of ==.
constexpr double kWriterNaN = std::numeric_limits<double>::quiet_NaN();

// Each test gets its own folder and starts in French; a test that checks an English message
// switches lang_ first.
class V3dWriter : public ::testing::Test {
 protected:
  TempDir dir_{"vexo_v3d_writer"};
  ScopedLang lang_{Lang::Fr};
};

// Each value is computed from its index, not by adding the step again and again, so rounding
// errors do not build up: (1000, 0.0, 0.01) ends at 0.0 + 999 * 0.01.
Samples writer_ramp(std::size_t n, double start, double step) {
  Samples v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = start + static_cast<double>(i) * step;
  return v;
}

// A session touching every storage choice.
Dataset sample_session() {
  // The tests reach these channels by position (1 is "rpm", 3 "acc_x", 4 "gps_lat", 7 "beacon", 9
  // "empty"), and the expected sizes and hashes further down cover every byte. Adding, moving or
  // changing a channel means updating both.
  Dataset ds;
  ds.source = "/somewhere/else.csv";
  ds.time = writer_ramp(1000, 0.0, 0.01);
  ds.epoch_utc = 1.7e9 + 0.125;
  ds.epoch_hint_utc = 1.6e9;
  // The returned reference points into ds.channels, and the next push_back may move the channels
  // elsewhere. Finish with one reference before calling add again.
  const auto add = [&](std::string name, const Samples& values) -> Channel& {
    Channel ch;
    ch.name = std::move(name);
    ch.values = values;
    ds.channels.push_back(std::move(ch));
    return ds.channels.back();
  };
  add("constant", Samples(1000, 3.5));
  Channel& rpm = add("rpm", writer_ramp(1000, 800.0, 10.0));  // U16 grid
  rpm.cal = ChannelCal{1.0, 0.0, "tr/min"};
  Samples throttle(1000);
  // i % 101 runs from 0 to 100, so the values are multiples of 0.25 from 0 to 25. The multiples
  // fit in one byte, and the header test expects EncU8{0.25, 0.0}.
  for (int i = 0; i < 1000; ++i) throttle[i] = (i % 101) * 0.25;
  add("throttle", throttle).filter = FilterLowPass{4.0};
  Samples f32(1000);
  // Rounded to float first, so that a 32-bit encoding can hold each value without loss. The NaN
  // set below has to survive the same encoding.
  for (int i = 0; i < 1000; ++i) f32[i] = static_cast<float>(std::sin(i * 0.01));
  f32[10] = kWriterNaN;
  add("acc_x", f32).filter = FilterMovingAverage{50.0};
  Samples f64(1000);
  // Small variations around 45 need more digits than a float has, so this channel is expected as
  // EncF64 and must come back exactly.
  for (int i = 0; i < 1000; ++i) f64[i] = 45.0 + std::sin(i * 0.001) * 1e-3;
  Channel& lat = add("gps_lat", f64);
  lat.cal = ChannelCal{1.0, 0.0, "°"};
  add("gps_unix", writer_ramp(1000, 1.7e9, 0.1));
  Channel& own50 = add("wheel_fl", writer_ramp(500, 0.0, 0.5));
  // Its own 50 Hz clock, with 500 samples against the dataset's 1000. The steps are regular, so
  // these times are expected as segments.
  own50.time = writer_ramp(500, 0.0, 0.02);
  Channel& irregular = add("beacon", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
  // The gaps are 0.3, 0.8, 0.1, 5.8 and 0.01 s: no common step to describe them by, so the times
  // themselves have to be stored.
  irregular.time = Samples{0.0, 0.3, 1.1, 1.2, 7.0, 7.01};
  Channel& formula = add("speed_ms", writer_ramp(1000, 0.0, 0.1));
  // A computed channel is saved with both its formula and its values. The two blanks in the
  // formula text are the ones the header test counts.
  formula.is_virtual = true;
  formula.formula = "gps_speed_kmh / 3.6";
  add("empty", {});
  return ds;
}

// All the optional parts are filled in, so a part lost on the way shows up in the comparison. The
// refusal test also writes through gate, which must therefore be set.
LapConfig sample_laps() {
  LapConfig laps;
  laps.manual = {10.0, 75.5};
  laps.trigger = TriggerConfig{"beacon", 0.5, TriggerEdge::Both};
  laps.gate = GateConfig{{45.0, 7.0}, {45.001, 7.001}};
  laps.lap0 = Lap0Config{2.0, 6.0};
  return laps;
}

// The second candidate has a scale and an offset other than 1 and 0, so that swapped or dropped
// coefficients are noticed. The refusal test spoils its scale.
std::vector<AliasConfig> sample_aliases() {
  return {AliasConfig{"gps_lat",
                      {AliasCandidate{"lat", 1.0, 0.0}, AliasCandidate{"VBOX:lat", 0.5, 1.0}}}};
}

// Exact comparison, with no tolerance, except that a NaN matches a NaN in the same place.
// Different lengths are unequal, and two empty lists are equal.
bool same_values(std::span<const double> a, std::span<const double> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  }
  return true;
}

// The header of a written file, decoded by hand.
Meta header_of(const std::vector<std::uint8_t>& file, std::string* json = nullptr) {
  // The compressed length of the header is at byte 8, its unpacked length at byte 12, and the zlib
  // stream starts at byte 16. Nothing here checks the size of the file, so callers first make sure
  // that encoding succeeded.
  std::uint32_t zlen, len;
  std::memcpy(&zlen, file.data() + 8, 4);
  std::memcpy(&len, file.data() + 12, 4);
  auto text = inflate_zlib(std::span<const std::uint8_t>(file).subspan(16, zlen), len);
  const std::string s(text.bytes.begin(), text.bytes.end());
  if (json) *json = s;
  // Metadata that does not parse fails the test through EXPECT, then an empty Meta is returned so
  // that the caller can go on and report its own checks.
  auto meta = meta_from_json(s);
  EXPECT_TRUE(meta.ok());
  return meta.ok() ? *meta : Meta{};
}

// Saves the full sample to disk and reads it back, comparing field by field because tolerances
// differ: times held as segments may be off by rounding, while laps, aliases, names and clocks
// must be equal.
TEST_F(V3dWriter, WrittenSessionReadsBack) {
  const Dataset ds = sample_session();
  const fs::path path = dir_ / "session.v3d";
  ASSERT_TRUE(write_v3d_file(path, ds, sample_laps(), sample_aliases()).ok());
  auto r = read_v3d_file(path);
  ASSERT_TRUE(r.ok()) << r.error();
  const Dataset& back = r->dataset;
  // The reader reports the path of the file it opened, not the "/somewhere/else.csv" that the
  // session had when it was saved.
  EXPECT_EQ(back.source, platform::path_display(path));
  EXPECT_EQ(back.epoch_utc, ds.epoch_utc);
  EXPECT_EQ(back.epoch_hint_utc, ds.epoch_hint_utc);
  EXPECT_EQ(r->laps, sample_laps());
  EXPECT_EQ(r->aliases, sample_aliases());
  ASSERT_EQ(back.time.size(), ds.time.size());
  for (std::size_t i = 0; i < ds.time.size(); ++i) EXPECT_NEAR(back.time[i], ds.time[i], 1e-9);
  // ASSERT rather than EXPECT: the loop below indexes both lists, so it must not run when the
  // counts differ.
  ASSERT_EQ(back.channels.size(), ds.channels.size());
  for (std::size_t c = 0; c < ds.channels.size(); ++c) {
    const Channel& a = ds.channels[c];
    const Channel& b = back.channels[c];
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.cal, a.cal) << a.name;
    EXPECT_EQ(b.filter, a.filter) << a.name;
    EXPECT_EQ(b.formula, a.formula) << a.name;
    EXPECT_EQ(b.is_virtual, a.is_virtual) << a.name;
    ASSERT_EQ(b.values.size(), a.values.size()) << a.name;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
      if (std::isnan(a.values[i])) {
        EXPECT_TRUE(std::isnan(b.values[i]));
      } else {
        // The tolerance is relative: 800.0 may be off by 8e-10, whereas a stored 0.0 must come
        // back as exactly 0.0.
        EXPECT_NEAR(b.values[i], a.values[i], std::abs(a.values[i]) * 1e-12) << a.name << " " << i;
      }
    }
    // A channel that follows the dataset's time base must come back without times of its own, and
    // one that had them must keep them. The check also guards the dereference of b.time below.
    ASSERT_EQ(b.time.has_value(), a.time.has_value()) << a.name;
    if (a.time) {
      ASSERT_EQ(b.time->size(), a.time->size());
      for (std::size_t i = 0; i < a.time->size(); ++i)
        EXPECT_NEAR((*b.time)[i], (*a.time)[i], 1e-9);
    }
  }
  // Exact where the encoding is a float, and for the Unix time whatever it chose.
  EXPECT_TRUE(same_values(back.channels[3].values, ds.channels[3].values));
  // Plain == is enough here, since these channels hold no NaN; "acc_x" above does, hence
  // same_values.
  EXPECT_EQ(back.channels[4].values, ds.channels[4].values);
  EXPECT_EQ(back.channels[5].values, ds.channels[5].values);
  EXPECT_EQ(back.channels[7].time, ds.channels[7].time);  // irregular: stored as an array
}

// Looks at the header itself, since a round trip alone would not show that a channel was stored in
// a larger encoding than it needs.
TEST_F(V3dWriter, StorageChoicesInTheHeader) {
  Dataset ds = sample_session();
  auto bytes = encode_v3d_bytes(ds, sample_laps(), sample_aliases());
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  std::string json;
  const Meta meta = header_of(*bytes, &json);
  // Compact: the only blanks are inside the formula text.
  EXPECT_EQ(std::count(json.begin(), json.end(), ' '), 2);
  EXPECT_EQ(json.find('\n'), std::string::npos);
  // Fixes the order of the first keys and the way numbers are written (0.0, not 0). The session's
  // own source is kept in the header even though the reader does not return it.
  EXPECT_TRUE(json.starts_with(
      R"({"format":1,"app_version":"0283","source":"/somewhere/else.csv","time":{"Segments":[[0.0,)"))
      << json.substr(0, 120);
  EXPECT_EQ(meta.app_version, "0283");
  // A thousand evenly spaced times must collapse into a single segment.
  ASSERT_EQ(std::get<TimeSegments>(meta.time).segments.size(), 1u);
  const auto& ch = meta.channels;
  ASSERT_EQ(ch.size(), 10u);
  // The first number is the step and the second the base: a constant 3.5 needs only the base. For
  // "throttle" below, 100 steps of 0.25 from 0.0 reach 25.
  EXPECT_EQ(ch[0].enc, (ValEnc{EncU8{1.0, 3.5}}));
  // From 800 to 10790 there are 999 steps of 10, too many for one byte but not for two. Only the
  // kind of encoding is checked, not its step and base.
  EXPECT_TRUE(std::holds_alternative<EncU16>(ch[1].enc));
  EXPECT_EQ(ch[2].enc, (ValEnc{EncU8{0.25, 0.0}}));
  EXPECT_EQ(ch[3].enc, (ValEnc{EncF32{}}));
  EXPECT_EQ(ch[4].enc, (ValEnc{EncF64{}}));
  EXPECT_EQ(ch[5].enc, (ValEnc{EncF64{}}));  // a Unix time at 10 Hz is not snapped to a grid
  EXPECT_TRUE(std::holds_alternative<TimeSegments>(ch[6].time));
  EXPECT_TRUE(std::holds_alternative<TimeArray>(ch[7].time));
  // A channel without samples still gets an encoding, F32, and a count of 0.
  EXPECT_EQ(ch[9].enc, (ValEnc{EncF32{}}));
  EXPECT_EQ(ch[9].n, 0u);
  EXPECT_TRUE(std::holds_alternative<TimeShared>(ch[0].time));
  ASSERT_TRUE(meta.laps);
  // Options that are not set are written as null, not left out.
  EXPECT_NE(json.find(R"("formula":null)"), std::string::npos);
  EXPECT_NE(json.find(R"("cal":null)"), std::string::npos);
  // Blob count: the dataset times are segments, so one blob per channel.
  std::uint32_t zlen, count;
  // The blob count follows the compressed header directly, at 16 + zlen. It equals the number of
  // channels, so the empty channel has a blob as well.
  std::memcpy(&zlen, bytes->data() + 8, 4);
  std::memcpy(&count, bytes->data() + 16 + zlen, 4);
  EXPECT_EQ(count, ds.channels.size());

  // Same bytes whatever the thread count.
  EXPECT_EQ(*encode_v3d_bytes(ds, sample_laps(), sample_aliases(), 1), *bytes);
  // The first encoding used the default thread count; these two ask for one and three threads.
  EXPECT_EQ(*encode_v3d_bytes(ds, sample_laps(), sample_aliases(), 3), *bytes);
}

TEST_F(V3dWriter, EmptyAndIrregularDatasetTimeBases) {
  Dataset empty;
  auto e = encode_v3d_bytes(empty, LapConfig{}, {});
  ASSERT_TRUE(e.ok());
  // With no times at all, the axis is an empty list of segments, not an empty array.
  EXPECT_EQ(header_of(*e).time, (TimeAxis{TimeSegments{}}));
  std::uint32_t zlen, count;
  std::memcpy(&zlen, e->data() + 8, 4);
  std::memcpy(&count, e->data() + 16 + zlen, 4);
  EXPECT_EQ(count, 0u);  // no dataset time blob
  // 16 fixed bytes before the header plus 4 for the blob count make 20; nothing follows the count
  // when there are no blobs.
  EXPECT_EQ(e->size(), 20u + zlen);
  auto back = parse_v3d_bytes(*e, "x");
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back->dataset.time.empty());
  EXPECT_EQ(back->laps, LapConfig{});  // always stored as an object

  // A time base holding NaN cannot be segments: stored as its times, read back as it was.
  Dataset ds;
  ds.time = writer_ramp(200, 0.0, 0.05);
  // One NaN in the middle of an otherwise regular ramp is enough to change the stored form of the
  // whole axis.
  ds.time[100] = kWriterNaN;
  Channel c;
  c.name = "v";
  c.values = writer_ramp(200, 0.0, 1.0);
  ds.channels.push_back(c);
  auto bytes = encode_v3d_bytes(ds, LapConfig{}, {});
  ASSERT_TRUE(bytes.ok());
  EXPECT_TRUE(std::holds_alternative<TimeArray>(header_of(*bytes).time));
  auto r = parse_v3d_bytes(*bytes, "x");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(same_values(r->dataset.time, ds.time));
}

// A channel whose own times and values differ in number would make the whole file
// unreadable; only the pairs are stored.
TEST_F(V3dWriter, OwnTimesOfAnotherLengthStoreThePairs) {
  Dataset ds;
  Channel c;
  c.name = "odd";
  // Five values against three times: 4.0 and 5.0 have no time to go with, so they are dropped and
  // three pairs remain.
  c.values = {1.0, 2.0, 3.0, 4.0, 5.0};
  c.time = Samples{0.0, 0.1, 0.7};
  ds.channels.push_back(c);
  auto bytes = encode_v3d_bytes(ds, LapConfig{}, {});
  ASSERT_TRUE(bytes.ok());
  auto r = parse_v3d_bytes(*bytes, "x");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->dataset.channels[0].values, (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(r->dataset.channels[0].time, c.time);
}

// Spoils one number at a time and checks three things: the message names the culprit in both
// languages, the session in memory is unchanged, and the file saved earlier keeps its bytes.
TEST_F(V3dWriter, NumbersJsonCannotHoldAreRefused) {
  // spoil works on fresh copies of the samples, so one case cannot affect the next. en and fr are
  // the complete messages expected, quotation marks included.
  struct Case {
    const char* what;
    std::function<void(Dataset&, LapConfig&, std::vector<AliasConfig>&)> spoil;
    const char* en;
    const char* fr;
  };
  const Case cases[] = {
      {"calibration",
       [](Dataset& d, LapConfig&, std::vector<AliasConfig>&) {
         // Writes through cal, which the sample sets for this channel; a channel without a
         // calibration could not be used here.
         d.channels[1].cal->scale = kWriterNaN;
       },
       "V3D metadata: channel “rpm” has a calibration that is not finite.",
       "Méta V3D : le canal « rpm » a un étalonnage non fini."},
      {"offset",
       [](Dataset& d, LapConfig&, std::vector<AliasConfig>&) {
         d.channels[4].cal->offset = INFINITY;
       },
       "V3D metadata: channel “gps_lat” has a calibration that is not finite.",
       "Méta V3D : le canal « gps_lat » a un étalonnage non fini."},
      {"filter",
       [](Dataset& d, LapConfig&, std::vector<AliasConfig>&) {
         d.channels[2].filter = FilterLowPass{kWriterNaN};
       },
       "V3D metadata: channel “throttle” has a filter setting that is not finite.",
       "Méta V3D : le canal « throttle » a un filtre non fini."},
      {"laps", [](Dataset&, LapConfig& l, std::vector<AliasConfig>&) { l.gate->b[1] = kWriterNaN; },
       "V3D metadata: the lap settings hold a number that is not finite.",
       "Méta V3D : les réglages de tours contiennent un nombre non fini."},
      {"alias",
       [](Dataset&, LapConfig&, std::vector<AliasConfig>& a) {
         a[0].candidates[1].scale = -INFINITY;
       },
       "V3D metadata: alias “gps_lat” has a coefficient that is not finite.",
       "Méta V3D : l'alias « gps_lat » a un coefficient non fini."},
  };
  const fs::path path = dir_ / "kept.v3d";
  // A good save has to exist first, so that the failed ones below have something to lose.
  ASSERT_TRUE(write_v3d_file(path, sample_session(), sample_laps(), sample_aliases()).ok());
  const auto before = read_file_bytes(path);
  for (const Case& c : cases) {
    Dataset ds = sample_session();
    LapConfig laps = sample_laps();
    auto aliases = sample_aliases();
    c.spoil(ds, laps, aliases);
    // Taken after the spoiling, so the later comparison shows what the write itself did to the
    // session.
    const Dataset copy = ds;
    lang_.set(Lang::En);
    // The message follows the language in force during the call, so the same refused write is made
    // twice, once in each language.
    auto r = write_v3d_file(path, ds, laps, aliases);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error(), c.en);
    lang_.set(Lang::Fr);
    EXPECT_EQ(write_v3d_file(path, ds, laps, aliases).error(), c.fr);
    EXPECT_TRUE(same_values(ds.channels[3].values, copy.channels[3].values));
    EXPECT_EQ(read_file_bytes(path).value(), before.value())
        << c.what;  // the earlier save is intact
  }
  // Clocks that are not finite are simply not stored.
  Dataset ds = sample_session();
  ds.epoch_utc = kWriterNaN;
  auto bytes = encode_v3d_bytes(ds, LapConfig{}, {});
  ASSERT_TRUE(bytes.ok());
  // An absent clock is an empty optional, so the NaN does not come back as a number.
  EXPECT_FALSE(parse_v3d_bytes(*bytes, "x")->dataset.epoch_utc);
}

// The save goes to a temporary file renamed over the target: the old file is replaced as a
// whole, never rewritten where it lies (a hard link to it keeps the earlier contents).
TEST_F(V3dWriter, ReplacesTheFileWithoutRewritingItInPlace) {
  const fs::path path = dir_ / "session.v3d";
  Dataset first = sample_session();
  ASSERT_TRUE(write_v3d_file(path, first, LapConfig{}, {}).ok());
  const auto first_bytes = read_file_bytes(path).value();
  // A hard link is a second name for the same file on disk. Writing into that file would change
  // what the link shows; renaming a new file over the path leaves the link with the old contents.
  fs::create_hard_link(path, dir_ / "link.v3d");
  Dataset second = first;
  // Two channels instead of ten, so that the old and new contents cannot be confused.
  second.channels.resize(2);
  ASSERT_TRUE(write_v3d_file(path, second, LapConfig{}, {}).ok());
  EXPECT_EQ(read_file_bytes(dir_ / "link.v3d").value(), first_bytes);
  EXPECT_EQ(read_v3d_file(path)->dataset.channels.size(), 2u);
  // The two entries are session.v3d and link.v3d.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
            2);  // no temporary left

  lang_.set(Lang::En);
  const Dataset before = second;
  auto r = write_v3d_file(dir_ / "no" / "such" / "folder.v3d", second, LapConfig{}, {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Cannot write file: No such file or directory");
  // == works on whole datasets here because the two channels left, "constant" and "rpm", contain
  // no NaN.
  EXPECT_EQ(second, before);
  lang_.set(Lang::Fr);
  // Only the beginning is compared; the English check above covers a full message, including the
  // reason.
  EXPECT_TRUE(write_v3d_file(dir_ / "no" / "x.v3d", second, LapConfig{}, {})
                  .error()
                  .starts_with("Écriture impossible : "));
}

// [SECTION] The bytes of a file

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  // Each byte is mixed in before the multiplication, so the order of the bytes counts as well as
  // their values. The product is meant to overflow: unsigned 64-bit arithmetic wraps around in a
  // defined way.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ULL;
  return h;
}

// Files written by earlier versions of the writer had exactly these bytes: a change to how
// the work is cut up or assembled must not move one of them, whatever the thread count.
// (The compressor's own output is part of the check: a new deflate library could change it.)
TEST_F(V3dWriter, SameSessionGivesTheSameBytesOnAnyThreadCount) {
  Dataset array_time = sample_session();
  // The NaN forces the dataset's times into an array, which takes its own path through the writer.
  // The expected file grows from 15109 to 17411 bytes, 2302 more.
  array_time.time[500] = kWriterNaN;
  const struct {
    const char* label;
    Dataset ds;
    std::size_t size;
    std::uint64_t hash;
  } cases[] = {
      {"segment time base", sample_session(), 15109, 18388013609712406359ULL},
      {"array time base", array_time, 17411, 10470279968398585397ULL},
  };
  for (const auto& c : cases) {
    for (const std::size_t threads : {1, 2, 3, 8}) {
      auto bytes = encode_v3d_bytes(c.ds, sample_laps(), sample_aliases(), threads);
      ASSERT_TRUE(bytes.ok()) << c.label;
      // The size is checked apart from the hash because it says more on failure: a hash only tells
      // that something differs.
      EXPECT_EQ(bytes->size(), c.size) << c.label << ", " << threads << " threads";
      EXPECT_EQ(fnv1a(*bytes), c.hash) << c.label << ", " << threads << " threads";
    }
  }
}

// [SECTION] The independent decoder agrees

std::vector<double> parse_numbers(const std::string& text) {
  // Words are separated by blanks, and an empty text gives an empty list, as for the channel
  // without samples. from_chars ignores the locale, accepts "nan" and returns the nearest double,
  // so exact comparison is possible.
  std::vector<double> out;
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    double v = 0.0;
    const auto res = std::from_chars(w.data(), w.data() + w.size(), v);
    EXPECT_EQ(res.ec, std::errc{}) << w;
    out.push_back(v);
  }
  return out;
}

// Empty fields are kept, so "a", two tabs and "b" give three fields. Even an empty line gives one
// field, so callers can read the first without checking.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    out.push_back(line.substr(start, tab - start));
  }
  out.push_back(line.substr(start));
  return out;
}

// Runs the script and returns what it printed. 2>&1 adds its error output, so a Python traceback
// ends up in the failure message.
std::string writer_python_check(const fs::path& file) {
  const std::string cmd = "/usr/bin/python3 '" VEXO_SOURCE_DIR "/tests/fixtures/v3d.py' --check '" +
                          file.string() + "' 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[65536];
  // Reads to the end before pclose, so the script can finish writing; pclose then gives its exit
  // status, where 0 means success.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << out.substr(0, 2000);
  return out;
}

// Both decoders read the same file and must agree on each double exactly. The comparison is with
// our reader's result, not with the session in memory, since a grid or segments may round that
// slightly.
TEST_F(V3dWriter, IndependentDecoderReadsTheSameValues) {
  const fs::path path = dir_ / "checked.v3d";
  Dataset ds = sample_session();
  ds.time[500] = kWriterNaN;  // dataset times as an array too
  ASSERT_TRUE(write_v3d_file(path, ds, sample_laps(), sample_aliases()).ok());
  auto ours = read_v3d_file(path);
  ASSERT_TRUE(ours.ok()) << ours.error();
  std::istringstream lines(writer_python_check(path));
  // "C" lines carry no index: they are matched to channels by the order in which they arrive.
  std::size_t channel = 0;
  bool saw_time = false;
  bool saw_meta = false;
  for (std::string line; std::getline(lines, line);) {
    const auto f = split_tabs(line);
    if (f[0] == "T") {
      saw_time = true;
      EXPECT_EQ(f[1], "Array");
      EXPECT_TRUE(same_values(parse_numbers(f[2]), ours->dataset.time));
    } else if (f[0] == "C") {
      // The fields up to f[5] are read below, so a short line has to stop the test here.
      ASSERT_EQ(f.size(), 6u) << line.substr(0, 200);
      ASSERT_LT(channel, ours->dataset.channels.size());
      const Channel& c = ours->dataset.channels[channel++];
      EXPECT_EQ(f[1], c.name);
      EXPECT_TRUE(same_values(parse_numbers(f[4]), c.values)) << c.name;
      // A dash stands for a channel on the dataset's time base, which has no times of its own.
      if (f[5] == "-") {
        EXPECT_FALSE(c.time) << c.name;
      } else {
        ASSERT_TRUE(c.time) << c.name;
        EXPECT_TRUE(same_values(parse_numbers(f[5]), *c.time)) << c.name;
      }
    } else if (f[0] == "M") {
      saw_meta = true;
      EXPECT_EQ(f[1], "0283");
    }
  }
  // Without these last checks, a script that printed nothing would pass, because the loop would
  // have compared nothing.
  EXPECT_TRUE(saw_time && saw_meta);
  EXPECT_EQ(channel, ds.channels.size());
}

}  // namespace
}  // namespace vexo
