/*
 * Proposes fusion inputs by matching a session's channel names against ordered candidate lists.
 * find_imu_channels builds one list per input, and each goes through input_or_none, which takes
 * the first name present along with its conversion factor. The inputs are resolved independently,
 * so a session with bno_ax and acc_y but no other x or y accelerations takes its two axes from
 * different families.
 */
#include "analysis/fusion_setup.h"

#include <algorithm>
#include <numbers>

#include "base/numbers.h"

namespace vexo {
namespace {

constexpr double kG = 9.80665;  // m/s² per g

bool has_channel(const Dataset& ds, std::string_view name) {
  return std::any_of(ds.channels.begin(), ds.channels.end(),
                     [&](const Channel& ch) { return ch.name == name; });
}

// Without a channel the input keeps the first candidate's factor, the one a channel picked
// later by hand most likely needs.
InputRef input_or_none(const Dataset& ds, std::span<const InputCandidate> candidates) {
  // The fallback is built even when a channel was found, so the empty test must come before
  // front(). With no x acceleration channel the input has no name but keeps the factor 9.80665.
  return first_present_input(ds, candidates)
      .value_or(InputRef{std::nullopt, candidates.empty() ? 1.0 : candidates.front().mult});
}

}  // namespace

std::optional<InputRef> first_present_input(const Dataset& ds,
                                            std::span<const InputCandidate> candidates) {
  // List order decides, not the order of the session's channels: bno_ax wins over acc_x when both
  // exist.
  for (const InputCandidate& c : candidates) {
    if (has_channel(ds, c.name)) return InputRef{std::string(c.name), c.mult};
  }
  return std::nullopt;
}

FusionConfig find_imu_channels(const Dataset& ds) {
  // The BNO and QMI channels are in g and °/s, acc_* in m/s², gyr_* in °/s.
  const InputCandidate ax[] = {{"bno_ax", kG}, {"qmi_ax", kG}, {"acc_x", 1.0}};
  const InputCandidate ay[] = {{"bno_ay", kG}, {"qmi_ay", kG}, {"acc_y", 1.0}};
  const InputCandidate az[] = {{"bno_az", kG}, {"qmi_az", kG}, {"acc_z", 1.0}};
  const InputCandidate wx[] = {{"bno_gx", kDegToRad}, {"qmi_gx", kDegToRad}, {"gyr_x", kDegToRad}};
  const InputCandidate wy[] = {{"bno_gy", kDegToRad}, {"qmi_gy", kDegToRad}, {"gyr_y", kDegToRad}};
  const InputCandidate wz[] = {{"bno_gz", kDegToRad}, {"qmi_gz", kDegToRad}, {"gyr_z", kDegToRad}};
  const InputCandidate gps_lat[] = {{"gps_lat", kDegToRad}};
  const InputCandidate gps_lon[] = {{"gps_lng", kDegToRad}};
  const InputCandidate gps_alt[] = {{"gps_alt", 1.0}};
  // From km/h to m/s: 36 km/h becomes 10 m/s.
  const InputCandidate gps_speed[] = {{"gps_speed_kmh", 1.0 / 3.6}};
  const InputCandidate gps_course[] = {{"gps_course", 1.0}};

  FusionConfig cfg;
  cfg.mode = FusionMode::MonoAntenna;
  cfg.ax = input_or_none(ds, ax);
  cfg.ay = input_or_none(ds, ay);
  cfg.az = input_or_none(ds, az);
  cfg.wx = input_or_none(ds, wx);
  cfg.wy = input_or_none(ds, wy);
  cfg.wz = input_or_none(ds, wz);
  cfg.gps_lat = input_or_none(ds, gps_lat);
  cfg.gps_lon = input_or_none(ds, gps_lon);
  cfg.gps_alt = input_or_none(ds, gps_alt);
  cfg.gps_speed = input_or_none(ds, gps_speed);
  cfg.gps_course = input_or_none(ds, gps_course);
  return cfg;
}

}  // namespace vexo
