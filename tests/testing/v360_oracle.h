#pragma once
// ffmpeg's v360 filter as the reference for the 360 views: the raw frames of the video360
// fixture, ffmpeg's flat view of them for the same yaw, pitch and field of view, and the
// PSNR of a picture of ours against it, over the whole view and away from the places where
// the two are allowed to differ (face edges, the line between the lenses).
//
// The angles follow the program: a positive yaw turns right, a positive pitch looks down
// (ffmpeg's pitch looks up, so it gets the negated value), fov is horizontal and the
// vertical one follows from the picture's aspect.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/child_process.h"
#include "kelo-video/nv12.h"

namespace vexo::oracle {

inline std::filesystem::path video360_fixture(std::string_view name) {
  return std::filesystem::path(VEXO_FIXTURES_DIR) / "video360" / name;
}

// The fixture's sizes.
inline constexpr std::uint32_t kEac3x2Width = 768, kEac3x2Height = 512;
inline constexpr std::uint32_t kTrackWidth = 784, kTrackHeight = 256;
inline constexpr std::uint32_t kLrvWidth = 512, kLrvHeight = 256;

inline std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first NV12 picture of a raw file; nothing when the file is shorter than one.
inline std::optional<kelo::video::Nv12Frame> read_nv12_frame(const std::filesystem::path& path,
                                                             std::uint32_t width,
                                                             std::uint32_t height) {
  const auto bytes = read_file_bytes(path);
  const std::size_t size = kelo::video::nv12_frame_bytes(width, height);
  if (!bytes || bytes->size() < size) return std::nullopt;
  kelo::video::Nv12Frame frame;
  frame.data = kelo::video::FrameBytes(size);
  std::copy_n(bytes->data(), size, frame.data.data());
  frame.width = width;
  frame.height = height;
  return frame;
}

// The two cube tracks of the fixture, in track order.
inline std::vector<kelo::video::Nv12Frame> read_eac_tracks() {
  std::vector<kelo::video::Nv12Frame> frames;
  for (const char* name : {"track0.nv12", "track1.nv12"}) {
    auto f = read_nv12_frame(video360_fixture(name), kTrackWidth, kTrackHeight);
    if (!f) return {};
    frames.push_back(std::move(*f));
  }
  return frames;
}

struct RgbPicture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
};

inline std::uint8_t to_byte(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Planar 4:4:4 bytes to RGB with full-range BT.709, as the program converts.
inline RgbPicture yuv444_to_rgb(std::string_view bytes, std::uint32_t width, std::uint32_t height) {
  RgbPicture out{width, height, {}};
  const std::size_t n = std::size_t{width} * height;
  if (bytes.size() < 3 * n) return {};
  out.rgb.resize(3 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const double y = static_cast<std::uint8_t>(bytes[i]);
    const double u = static_cast<std::uint8_t>(bytes[n + i]) - 128.0;
    const double v = static_cast<std::uint8_t>(bytes[2 * n + i]) - 128.0;
    out.rgb[3 * i] = to_byte(y + 1.5748 * v);
    out.rgb[3 * i + 1] = to_byte(y - 0.1873 * u - 0.4681 * v);
    out.rgb[3 * i + 2] = to_byte(y + 1.8556 * u);
  }
  return out;
}

struct OracleView {
  double yaw = 0, pitch = 0, fov = 90;  // degrees, as the program takes them
  std::uint32_t width = 320, height = 180;
};

inline double vertical_fov(const OracleView& view) {
  const double half = view.fov * M_PI / 360.0;
  return 2.0 * std::atan(std::tan(half) * view.height / view.width) * 180.0 / M_PI;
}

inline std::optional<std::filesystem::path> ffmpeg_on_path() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const auto candidate = std::filesystem::path(dir.empty() ? "." : dir) / "ffmpeg";
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

// ffmpeg's picture for `filter` over one raw input picture, as RGB; nothing when ffmpeg
// cannot be run or gives less than a picture.
inline std::optional<RgbPicture> ffmpeg_view(const std::filesystem::path& input,
                                             std::string_view pix_fmt, std::uint32_t in_width,
                                             std::uint32_t in_height, const std::string& filter,
                                             const OracleView& view) {
  const auto ffmpeg = ffmpeg_on_path();
  if (!ffmpeg) return std::nullopt;
  const std::vector<std::string> args = {"-v",
                                         "error",
                                         "-nostdin",
                                         "-f",
                                         "rawvideo",
                                         "-pix_fmt",
                                         std::string(pix_fmt),
                                         "-s",
                                         std::to_string(in_width) + "x" + std::to_string(in_height),
                                         "-i",
                                         input.string(),
                                         "-frames:v",
                                         "1",
                                         "-vf",
                                         filter,
                                         "-f",
                                         "rawvideo",
                                         "-pix_fmt",
                                         "yuv444p",
                                         "-"};
  auto child = spawn_child(*ffmpeg, args, ChildPipes{true, false});
  if (!child) return std::nullopt;
  UniqueFd out = child->take_stdout();
  const std::string bytes = read_to_end(out);
  if (child->wait() != 0) return std::nullopt;
  RgbPicture pic = yuv444_to_rgb(bytes, view.width, view.height);
  if (pic.rgb.empty()) return std::nullopt;
  return pic;
}

inline std::string flat_output(const OracleView& view) {
  std::ostringstream s;
  s.precision(9);
  s << ":yaw=" << view.yaw << ":pitch=" << -view.pitch << ":h_fov=" << view.fov
    << ":v_fov=" << vertical_fov(view) << ":w=" << view.width << ":h=" << view.height
    << ":rorder=ypr";
  return s.str();
}

// ffmpeg's view of the 3 × 2 cube frame (eac_3x2.yuv).
inline std::optional<RgbPicture> oracle_eac_view(const OracleView& view) {
  return ffmpeg_view(video360_fixture("eac_3x2.yuv"), "yuv420p", kEac3x2Width, kEac3x2Height,
                     "v360=eac:flat" + flat_output(view), view);
}

// ffmpeg's view of the dual fisheye (lrv.nv12); its halves go back to ffmpeg's order (rear
// lens left) first.
inline std::optional<RgbPicture> oracle_lrv_view(const OracleView& view) {
  const std::string half = std::to_string(kLrvWidth / 2) + ":" + std::to_string(kLrvHeight);
  const std::string swap = "split[l][r];[l]crop=" + half + ":0:0[a];[r]crop=" + half + ":" +
                           std::to_string(kLrvWidth / 2) + ":0[b];[b][a]hstack,";
  return ffmpeg_view(video360_fixture("lrv.nv12"), "nv12", kLrvWidth, kLrvHeight,
                     swap + "v360=dfisheye:flat:ih_fov=182.48:iv_fov=182.48" + flat_output(view),
                     view);
}

// The unit direction through the centre of output pixel (c, r), camera x right, y up,
// z forward: the pitch about x (positive looks down), then the yaw about y (positive right).
inline std::array<double, 3> view_direction(const OracleView& view, std::uint32_t c,
                                            std::uint32_t r) {
  const double t = std::tan(view.fov * M_PI / 360.0);
  const double k = static_cast<double>(view.height) / view.width;
  const double sx = ((c + 0.5) / view.width * 2 - 1) * t;
  const double sy = (1 - (r + 0.5) / view.height * 2) * t * k;
  const double p = view.pitch * M_PI / 180.0, a = view.yaw * M_PI / 180.0;
  const double y1 = sy * std::cos(p) - std::sin(p), z1 = sy * std::sin(p) + std::cos(p);
  const double x2 = sx * std::cos(a) + z1 * std::sin(a), z2 = -sx * std::sin(a) + z1 * std::cos(a);
  const double len = std::sqrt(x2 * x2 + y1 * y1 + z2 * z2);
  return {x2 / len, y1 / len, z2 / len};
}

inline constexpr double kEdgeBand = 0.03;  // warped units

// True for the output pixels whose direction lies within the edge band of its cube face
// (the warped coordinate atan(minor / major) × 4 / π beyond 1 − band on either axis).
inline std::vector<bool> eac_edge_mask(const OracleView& view) {
  std::vector<bool> mask(std::size_t{view.width} * view.height);
  for (std::uint32_t r = 0; r < view.height; ++r) {
    for (std::uint32_t c = 0; c < view.width; ++c) {
      const auto d = view_direction(view, c, r);
      const std::array<double, 3> m = {std::abs(d[0]), std::abs(d[1]), std::abs(d[2])};
      const int major = static_cast<int>(std::max_element(m.begin(), m.end()) - m.begin());
      double worst = 0;
      for (int i = 0; i < 3; ++i) {
        if (i != major) worst = std::max(worst, std::atan(m[i] / m[major]) * 4 / M_PI);
      }
      mask[std::size_t{r} * view.width + c] = worst > 1 - kEdgeBand;
    }
  }
  return mask;
}

// True for the output pixels whose direction lies within the band of the plane between the
// lenses (z = 0), the band measured as on a cube face: 0.03 × 45 degrees.
inline std::vector<bool> lens_seam_mask(const OracleView& view) {
  std::vector<bool> mask(std::size_t{view.width} * view.height);
  const double band = std::sin(kEdgeBand * M_PI / 4);
  for (std::uint32_t r = 0; r < view.height; ++r) {
    for (std::uint32_t c = 0; c < view.width; ++c) {
      mask[std::size_t{r} * view.width + c] = std::abs(view_direction(view, c, r)[2]) < band;
    }
  }
  return mask;
}

// PSNR in dB over the RGB channels of `rgba` (4 bytes a pixel, our picture) against the
// oracle's picture, over the pixels `skip` leaves out (all without a mask); 99 for equal
// pictures, nothing for pictures of different sizes or no pixels compared.
inline std::optional<double> psnr_rgba(const RgbPicture& want, std::span<const std::uint8_t> rgba,
                                       const std::vector<bool>* skip = nullptr) {
  const std::size_t n = std::size_t{want.width} * want.height;
  if (rgba.size() != 4 * n || want.rgb.size() != 3 * n) return std::nullopt;
  if (skip && skip->size() != n) return std::nullopt;
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (skip && (*skip)[i]) continue;
    for (int ch = 0; ch < 3; ++ch) {
      const double d = static_cast<double>(rgba[4 * i + ch]) - want.rgb[3 * i + ch];
      sum += d * d;
    }
    count += 3;
  }
  if (count == 0) return std::nullopt;
  if (sum == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * count / sum);
}

}  // namespace vexo::oracle
