#include "data/fusion_config_json.h"

#include "data/filter_json.h"
#include "json/json_record.h"

namespace vexo {
namespace {

constexpr std::array<std::string_view, 3> kFusionModeNames = {"Orientation", "Navigation",
                                                              "MonoAntenna"};

using LeverArm = std::array<double, 3>;

Result<FusionMode> read_fusion_mode(json::Reader& r) {
  return json::read_unit_enum<FusionMode>(r, kFusionModeNames);
}

// A non-finite coordinate is written as null; reading it back as NaN keeps the rest of the
// layout readable.
Result<LeverArm> read_lever_arm(json::Reader& r) {
  return json::read_array<json::read_null_as_nan<json::read_f64>, 3>(r);
}

}  // namespace

void write_input_ref(json::Writer& w, const InputRef& v) {
  w.begin_object();
  w.field_opt_string("channel", v.channel);
  w.field_f64("mult", v.mult);
  w.end_object();
}

Result<InputRef> read_input_ref(json::Reader& r) {
  InputRef v;
  const json::Member members[] = {
      json::with_default<json::read_optional<json::read_text>>("channel", v.channel),
      json::required_null_as_nan<json::read_f64>("mult", v.mult),
  };
  return json::value_or_error(json::read_record(r, "struct InputRef", members), std::move(v));
}

void write_mono_config(json::Writer& w, const MonoConfig& v) {
  w.begin_object();
  w.field_f64("sigma_acc", v.sigma_acc);
  w.field_f64("sigma_gyro", v.sigma_gyro);
  w.field_f64("sigma_acc_bias", v.sigma_acc_bias);
  w.field_f64("sigma_gyro_bias", v.sigma_gyro_bias);
  w.field_f64("sigma_pos_h", v.sigma_pos_h);
  w.field_f64("sigma_pos_v", v.sigma_pos_v);
  w.field_f64("sigma_vel_h", v.sigma_vel_h);
  w.field_f64("sigma_vel_v", v.sigma_vel_v);
  w.field_f64("sigma_nhc_lat", v.sigma_nhc_lat);
  w.field_f64("sigma_nhc_vert", v.sigma_nhc_vert);
  w.field_f64("sigma_zupt", v.sigma_zupt);
  w.field_f64("nhc_lat_accel_gate", v.nhc_lat_accel_gate);
  w.field_f64("nhc_lat_inflate", v.nhc_lat_inflate);
  w.field_f64("gate_chi2", v.gate_chi2);
  w.field_f64("zupt_speed", v.zupt_speed);
  w.field_bool("straight_recal", v.straight_recal);
  w.field_f64("straight_lat_gate", v.straight_lat_gate);
  w.field_f64("straight_speed", v.straight_speed);
  w.field_f64("straight_relax_s", v.straight_relax_s);
  w.field_f64("sigma_straight_yaw_deg", v.sigma_straight_yaw_deg);
  w.field_f64("sigma_straight_roll_deg", v.sigma_straight_roll_deg);
  w.field_bool("roll_gyro_only", v.roll_gyro_only);
  w.end_object();
}

Result<MonoConfig> read_mono_config(json::Reader& r) {
  MonoConfig v;
  const json::Member members[] = {
      json::null_as_default<json::read_f64>("sigma_acc", v.sigma_acc),
      json::null_as_default<json::read_f64>("sigma_gyro", v.sigma_gyro),
      json::null_as_default<json::read_f64>("sigma_acc_bias", v.sigma_acc_bias),
      json::null_as_default<json::read_f64>("sigma_gyro_bias", v.sigma_gyro_bias),
      json::null_as_default<json::read_f64>("sigma_pos_h", v.sigma_pos_h),
      json::null_as_default<json::read_f64>("sigma_pos_v", v.sigma_pos_v),
      json::null_as_default<json::read_f64>("sigma_vel_h", v.sigma_vel_h),
      json::null_as_default<json::read_f64>("sigma_vel_v", v.sigma_vel_v),
      json::null_as_default<json::read_f64>("sigma_nhc_lat", v.sigma_nhc_lat),
      json::null_as_default<json::read_f64>("sigma_nhc_vert", v.sigma_nhc_vert),
      json::null_as_default<json::read_f64>("sigma_zupt", v.sigma_zupt),
      json::null_as_default<json::read_f64>("nhc_lat_accel_gate", v.nhc_lat_accel_gate),
      json::null_as_default<json::read_f64>("nhc_lat_inflate", v.nhc_lat_inflate),
      json::null_as_default<json::read_f64>("gate_chi2", v.gate_chi2),
      json::null_as_default<json::read_f64>("zupt_speed", v.zupt_speed),
      json::with_default<json::read_bool>("straight_recal", v.straight_recal),
      json::null_as_default<json::read_f64>("straight_lat_gate", v.straight_lat_gate),
      json::null_as_default<json::read_f64>("straight_speed", v.straight_speed),
      json::null_as_default<json::read_f64>("straight_relax_s", v.straight_relax_s),
      json::null_as_default<json::read_f64>("sigma_straight_yaw_deg", v.sigma_straight_yaw_deg),
      json::null_as_default<json::read_f64>("sigma_straight_roll_deg", v.sigma_straight_roll_deg),
      json::with_default<json::read_bool>("roll_gyro_only", v.roll_gyro_only),
  };
  return json::value_or_error(json::read_record(r, "struct MonoConfig", members), std::move(v));
}

void write_fusion_config(json::Writer& w, const FusionConfig& v) {
  w.begin_object();
  w.key("mode");
  json::write_unit_enum(w, kFusionModeNames, v.mode);
  const std::pair<std::string_view, const InputRef*> inputs[] = {
      {"ax", &v.ax},
      {"ay", &v.ay},
      {"az", &v.az},
      {"wx", &v.wx},
      {"wy", &v.wy},
      {"wz", &v.wz},
      {"gps_lat", &v.gps_lat},
      {"gps_lon", &v.gps_lon},
      {"gps_alt", &v.gps_alt},
      {"gps_speed", &v.gps_speed},
      {"gps_course", &v.gps_course},
  };
  for (const auto& [name, input] : inputs) {
    w.key(name);
    write_input_ref(w, *input);
  }
  w.key("lever");
  json::write_list(w, v.lever, json::write_f64);
  w.field_f64("gyro_noise", v.gyro_noise);
  w.field_f64("accel_noise", v.accel_noise);
  w.field_f64("gyro_bias_std", v.gyro_bias_std);
  w.field_f64("gyro_bias_tau", v.gyro_bias_tau);
  w.field_f64("accel_bias_std", v.accel_bias_std);
  w.field_f64("accel_bias_tau", v.accel_bias_tau);
  w.field_f64("scale_std", v.scale_std);
  w.field_f64("scale_tau", v.scale_tau);
  w.field_f64("gnss_horiz_std", v.gnss_horiz_std);
  w.field_f64("gnss_vert_std", v.gnss_vert_std);
  w.field_bool("gps_exact", v.gps_exact);
  w.field_f64("gnss_vel_std", v.gnss_vel_std);
  w.field_f64("init_speed_gate", v.init_speed_gate);
  w.field_bool("comp_kinematic", v.comp_kinematic);
  w.field_f64("accel_gate", v.accel_gate);
  w.key("accel_filter");
  write_filter(w, v.accel_filter);
  w.key("gyro_filter");
  write_filter(w, v.gyro_filter);
  w.key("mono");
  write_mono_config(w, v.mono);
  w.end_object();
}

Result<FusionConfig> read_fusion_config(json::Reader& r) {
  // The stored defaults of the members that have one are the struct's own.
  FusionConfig v;
  const json::Member members[] = {
      json::with_default<read_fusion_mode>("mode", v.mode),
      json::required<read_input_ref>("ax", v.ax),
      json::required<read_input_ref>("ay", v.ay),
      json::required<read_input_ref>("az", v.az),
      json::required<read_input_ref>("wx", v.wx),
      json::required<read_input_ref>("wy", v.wy),
      json::required<read_input_ref>("wz", v.wz),
      json::required<read_input_ref>("gps_lat", v.gps_lat),
      json::required<read_input_ref>("gps_lon", v.gps_lon),
      json::required<read_input_ref>("gps_alt", v.gps_alt),
      json::required<read_input_ref>("gps_speed", v.gps_speed),
      json::required<read_input_ref>("gps_course", v.gps_course),
      json::required<read_lever_arm>("lever", v.lever),
      json::required_null_as_nan<json::read_f64>("gyro_noise", v.gyro_noise),
      json::required_null_as_nan<json::read_f64>("accel_noise", v.accel_noise),
      json::required_null_as_nan<json::read_f64>("gyro_bias_std", v.gyro_bias_std),
      json::required_null_as_nan<json::read_f64>("gyro_bias_tau", v.gyro_bias_tau),
      json::required_null_as_nan<json::read_f64>("accel_bias_std", v.accel_bias_std),
      json::required_null_as_nan<json::read_f64>("accel_bias_tau", v.accel_bias_tau),
      json::required_null_as_nan<json::read_f64>("scale_std", v.scale_std),
      json::required_null_as_nan<json::read_f64>("scale_tau", v.scale_tau),
      json::required_null_as_nan<json::read_f64>("gnss_horiz_std", v.gnss_horiz_std),
      json::required_null_as_nan<json::read_f64>("gnss_vert_std", v.gnss_vert_std),
      json::with_default<json::read_bool>("gps_exact", v.gps_exact),
      json::null_as_default<json::read_f64>("gnss_vel_std", v.gnss_vel_std),
      json::required_null_as_nan<json::read_f64>("init_speed_gate", v.init_speed_gate),
      json::with_default<json::read_bool>("comp_kinematic", v.comp_kinematic),
      json::null_as_default<json::read_f64>("accel_gate", v.accel_gate),
      json::with_default<read_filter>("accel_filter", v.accel_filter),
      json::with_default<read_filter>("gyro_filter", v.gyro_filter),
      json::with_default<read_mono_config>("mono", v.mono),
  };
  return json::value_or_error(json::read_record(r, "struct FusionConfig", members), std::move(v));
}

}  // namespace vexo
