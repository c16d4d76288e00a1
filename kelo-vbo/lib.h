#pragma once
// Reader of Racelogic VBOX .vbo logs: a sectioned text file of columns, a GPS fix per row,
// lap-timing gates, comments and the companion video the logger recorded.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kelo-gpmf/series.h"

namespace kelo::vbo {

using kelo::gpmf::GpsFix;

struct VboChannel {
  std::string name;
  std::string label;
  std::string unit;
  std::vector<double> values;
};

struct VboGate {
  std::string label;
  double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
};

struct VboVideo {
  std::string name;
  std::string extension;
  std::vector<std::uint32_t> file_index;
  std::vector<double> video_time;
};

struct VboLog {
  std::filesystem::path path;
  std::string title;
  std::vector<std::string> comments;
  std::vector<VboChannel> channels;
  std::vector<double> time_rel;
  std::vector<double> time_abs;
  std::vector<GpsFix> fixes;
  std::vector<VboGate> gates;
  std::optional<VboVideo> video;
};

namespace err {
struct Io {
  std::string text;
};
struct NoData {};
struct NoColumns {};
struct NoRows {};
// A "time" column none of whose values is a number: there is nothing to count time from.
struct NoTime {};
// More rows × columns than the size of the file can account for.
struct TooManyValues {};
}  // namespace err
using VboError = std::variant<err::Io, err::NoData, err::NoColumns, err::NoRows, err::NoTime,
                              err::TooManyValues>;

std::string vbo_error_text(const VboError& e);

std::variant<VboLog, VboError> read_vbo_file(const std::filesystem::path& path);
std::variant<VboLog, VboError> parse_vbo(std::string_view text, const std::filesystem::path& path);

std::optional<std::filesystem::path> vbo_video_path(const VboLog& log);
std::optional<double> vbo_video_offset(const VboLog& log);
std::string vbo_unit_for_column(std::string_view name);

// A decimal number token (optional sign, digits, fraction, exponent, or inf/infinity/nan in
// any case), independent of the C locale; NaN when it does not parse whole.
double parse_vbo_number(std::string_view token);

std::optional<VboGate> parse_laptiming_line(std::string_view line);

}  // namespace kelo::vbo
