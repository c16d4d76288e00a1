#pragma once
// Camera metadata from the GPMF block of a GoPro file's user data: identification texts,
// the lenses and stitching geometry of a 360 camera and its projection.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelo-gpmf/klv.h"

namespace kelo::gpmf {

struct GoproGeometry {
  double shift_x = 0.0, shift_y = 0.0, shift_z = 0.0;
  double angle_x = 0.0, angle_y = 0.0, angle_z = 0.0;
  std::uint32_t calib_width = 0, calib_height = 0;
  std::uint32_t capture_width = 0, capture_height = 0;
  double scale_h = 1.0, scale_v = 1.0;
};

struct GoproLens {
  std::string name;
  std::vector<double> klns;
  double ctrx = 0.0, ctry = 0.0, mfov = 0.0;
  double sftr = 1.0;
  FourCC position{};
};

enum class ProjectionKind : std::uint8_t {
  Eaco = 0,
  Eac = 1,
  Equirect = 2,
  Fisheye = 3,
  Other = 4
};

struct GoproProjection {
  ProjectionKind kind = ProjectionKind::Other;
  std::array<std::uint8_t, 4> code{' ', ' ', ' ', ' '};
  std::array<std::uint32_t, 4> pmod{};
  std::uint32_t vres_width = 0, vres_height = 0;
  std::uint32_t vfps_num = 0, vfps_den = 1;
  std::uint32_t soff = 0;
  double srot = 0.0;
};

struct GoproDeviceInfo {
  std::optional<GoproGeometry> geometry;
  std::string minf, fmwr, casn, linf, rfrm;
  std::vector<GoproLens> lenses;
  std::vector<GpmfDevice> devices;
  std::optional<GoproProjection> projection;
  bool is_360 = false;
};

GoproDeviceInfo read_gopro_device_metadata(Bytes gpmf);

struct GoproLensCursor {
  const std::vector<GpmfDevice>* devices = nullptr;
  std::size_t pos = 0;
};
std::optional<GoproLens> next_gopro_lens(GoproLensCursor& cursor);
std::vector<GoproLens> collect_gopro_lenses(const std::vector<GpmfDevice>& devices);

// Text of a property holding numbers: one value in its shortest form, several as a list.
std::string format_property_numbers(const std::vector<double>& values);

}  // namespace kelo::gpmf
