#pragma once
// Reader of the MP4/MOV box structure, cut to what the camera telemetry and the video probe
// need: the top-level walk of a file, the movie box decoded into tracks with their expanded
// sample tables, sample descriptions, edit-list start and the movie's user data. Media data
// is never read here.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kelo-mp4/bytes.h"
#include "kelo-mp4/reader.h"

namespace kelo::mp4 {

struct HandlerVideo {};
struct HandlerSound {};
struct HandlerTimecode {};
struct HandlerMetadata {};
struct HandlerOther {
  FourCC fourcc;
};
using HandlerKind =
    std::variant<HandlerVideo, HandlerSound, HandlerTimecode, HandlerMetadata, HandlerOther>;

struct Mp4Sample {
  std::uint64_t offset = 0;
  std::uint64_t decode_time = 0;
  std::uint32_t index = 0;
  std::uint32_t size = 0;
  std::uint32_t duration = 0;
  bool is_sync = true;
  bool operator==(const Mp4Sample&) const = default;
};

struct SampleDescription {
  FourCC codec{};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::vector<std::uint8_t>> codec_config;
};

struct Mp4Track {
  std::uint32_t track_id = 0;
  std::uint32_t timescale = 0;
  std::uint64_t duration = 0;
  HandlerKind handler = HandlerOther{};
  std::string handler_name;
  FourCC codec = fourcc("    ");
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::vector<std::uint8_t>> codec_config;
  std::int64_t edit_media_time = 0;
  std::vector<Mp4Sample> samples;
};

struct Mp4UserData {
  std::optional<std::string> firmware;
  std::optional<std::string> lens;
  std::optional<std::string> location;
  std::optional<std::vector<std::uint8_t>> gpmf;
  std::vector<std::pair<FourCC, std::vector<std::uint8_t>>> other_boxes;
};

struct Mp4Info {
  FourCC major_brand = fourcc("    ");
  std::uint32_t timescale = 600;
  std::uint64_t duration = 0;
  std::optional<std::int64_t> creation_time;
  std::vector<Mp4Track> tracks;
  Mp4UserData user_data;
  std::uint64_t file_length = 0;
  FileReader reader;
};

namespace err {
struct Io {
  std::string text;
};
struct NotMp4 {};
struct NoMoov {};
struct InvalidSize {
  FourCC fourcc;
  std::uint64_t offset;
  std::uint64_t size;
};
struct Truncated {
  FourCC fourcc;
  std::uint64_t offset;
};
struct InconsistentSampleTable {
  const char* what;
};
}  // namespace err
using Mp4Error = std::variant<err::Io, err::NotMp4, err::NoMoov, err::InvalidSize, err::Truncated,
                              err::InconsistentSampleTable>;

std::string mp4_error_text(const Mp4Error& e);
std::string format_fourcc(const FourCC& f);

// The moov payload is held whole in memory; beyond this it is refused as an invalid size.
inline constexpr std::uint64_t kMaxMoovBytes = 512ull << 20;

std::variant<Mp4Info, Mp4Error> probe_mp4_file(FileReader reader);

struct Mp4Box {
  Bytes payload;
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  FourCC fourcc{};
};

struct Mp4BoxCursor {
  Bytes range;
  std::uint64_t pos = 0;
};

std::optional<Mp4Box> next_mp4_box(Mp4BoxCursor& cursor);
std::optional<Bytes> find_mp4_box(Bytes bytes, const FourCC& f);
std::optional<Bytes> find_mp4_box_path(Bytes bytes, std::span<const FourCC> path);

// `byte_limit` bounds how many samples a uniform sample size may declare (see sample_table.h).
std::optional<Mp4Track> parse_trak_box(Bytes trak, std::uint64_t byte_limit = UINT64_MAX);
Mp4UserData parse_udta_box(Bytes udta);
std::optional<SampleDescription> parse_sample_description(Bytes stbl);
std::optional<Mp4Box> find_codec_config_box(Bytes bytes);
std::optional<std::int64_t> first_edit_media_time(Bytes elst);
HandlerKind handler_kind_of(const FourCC& f);
std::string decode_handler_name(Bytes bytes);
std::string decode_box_text(Bytes bytes);

}  // namespace kelo::mp4
