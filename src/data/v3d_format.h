#pragma once
// The records of a V3D session file and their JSON forms.
//
// A V3D file is "V3D1", a version, a zlib-compressed JSON header (`Meta`) and one
// zlib-compressed blob per stored array. The header says, for each channel, how its values are
// coded (`ValEnc`) and where its times are (`TimeAxis`); the blobs hold only the bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "data/alias_config.h"
#include "data/dataset.h"
#include "data/filter.h"
#include "data/lap_config.h"

namespace vexo {

inline constexpr char kV3dMagic[4] = {'V', '3', 'D', '1'};
inline constexpr std::uint32_t kV3dVersion = 1;
inline constexpr std::uint32_t kV3dMetaFormat = 1;
// Magic, version, compressed and plain header lengths.
inline constexpr std::size_t kV3dPreambleSize = 16;
// zlen and raw_len in front of every blob.
inline constexpr std::size_t kV3dBlobHeadSize = 8;

// Most bytes a header may inflate to: a header is a few hundred bytes per channel, so this
// leaves room for a million channels while a small file cannot make a reading take a
// gigabyte for its header.
inline constexpr std::uint32_t kV3dMaxMetaLen = std::uint32_t{256} << 20;

// One run of equally spaced times: start + j × step for j = 0 … count − 1.
struct TimeSegment {
  double start = 0.0;
  double step = 0.0;
  std::uint32_t count = 0;
  bool operator==(const TimeSegment&) const = default;
};

// The channel uses the dataset's time base.
struct TimeShared {
  bool operator==(const TimeShared&) const = default;
};
// The times are stored as 8-byte floats in a blob.
struct TimeArray {
  bool operator==(const TimeArray&) const = default;
};
struct TimeSegments {
  std::vector<TimeSegment> segments;
  bool operator==(const TimeSegments&) const = default;
};
// Variant order is the persisted order: Shared, Array, Segments.
using TimeAxis = std::variant<TimeShared, TimeArray, TimeSegments>;

// Integer codes on a grid: value = code × scale + offset.
template <class Code>
struct EncGrid {
  using code_type = Code;
  double scale = 1.0;
  double offset = 0.0;
  bool operator==(const EncGrid&) const = default;
};
using EncU8 = EncGrid<std::uint8_t>;
using EncU16 = EncGrid<std::uint16_t>;
using EncU32 = EncGrid<std::uint32_t>;
struct EncF32 {
  bool operator==(const EncF32&) const = default;
};
struct EncF64 {
  bool operator==(const EncF64&) const = default;
};
// Variant order is the persisted order: U8, U16, U32, F32, F64.
using ValEnc = std::variant<EncU8, EncU16, EncU32, EncF32, EncF64>;

// Bytes per stored value.
std::size_t value_width(const ValEnc& enc);

struct ChanMeta {
  std::string name;
  bool is_virtual = false;
  std::optional<ChannelCal> cal;
  Filter filter = FilterNone{};
  std::optional<std::string> formula;
  std::uint32_t n = 0;
  ValEnc enc = EncF64{};
  TimeAxis time = TimeShared{};
  bool operator==(const ChanMeta&) const = default;
};

struct Meta {
  std::uint32_t format = kV3dMetaFormat;
  std::string app_version;
  std::string source;
  TimeAxis time = TimeSegments{};
  std::vector<ChanMeta> channels;
  std::optional<LapConfig> laps;
  std::vector<AliasConfig> aliases;
  std::optional<double> epoch_utc;
  std::optional<double> epoch_hint_utc;
  bool operator==(const Meta&) const = default;
};

// Number of times the segments expand to, in 64 bits (a header may claim more than fits).
std::uint64_t segments_length(std::span<const TimeSegment> segments);

// Appends start + j × step for every segment in order.
void expand_segments(std::span<const TimeSegment> segments, Samples& out);

// The times the segments expand to, in a new array whose pages were asked to be large before
// it was written (a session's time bases are read at scattered places every frame).
Samples expanded_segments(std::span<const TimeSegment> segments);

// The header as compact JSON, members in file order. Fails on a number that JSON cannot
// hold (NaN, infinity), since such a header would not read back.
Result<std::string> meta_to_json(const Meta& meta);

// Parses a header; the error is the JSON reader's text (member, line and column).
Result<Meta> meta_from_json(std::string_view text);

}  // namespace vexo
