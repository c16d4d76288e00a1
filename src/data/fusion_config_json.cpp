/*
 * Maps FusionConfig and its nested InputRef and MonoConfig records to and from JSON. Each record
 * has one field table, a template that binds member names to the members of the object passed in,
 * and both its writer and its reader go through that table. The top-level table reaches the nested
 * records and the filters through codecs made of their read and write function pairs, so a call
 * for the whole configuration descends into them.
 */
#include "data/fusion_config_json.h"

#include "data/filter_json.h"
#include "json/json_record.h"

namespace vexo {
namespace {

// Names are matched to FusionMode by position: Orientation is 0, Navigation 1 and MonoAntenna 2.
// Reordering either side alone would change the meaning of stored layouts.
constexpr std::array<std::string_view, 3> kFusionModeNames = {"Orientation", "Navigation",
                                                              "MonoAntenna"};

// Self is deduced as const InputRef when writing and is InputRef when reading, so one table serves
// both directions.
template <class Self>
auto input_ref_table(Self& v) {
  // The channel may be absent, which leaves the input unchosen, but the factor may not: a record
  // without "mult" is an error even though the struct starts it at 1.0.
  return json::table(json::with_default<json::Optional<json::Text>>("channel", v.channel),
                     json::required<json::NullAsNan<json::F64>>("mult", v.mult));
}

template <class Self>
auto mono_config_table(Self& v) {
  using json::Bool;
  using json::with_default;
  using Number = json::NullAsDefault<json::F64>;
  // No member is required, so a record holding just "gate_chi2" is accepted and the others keep
  // the values of MonoConfig, such as 0.08 for sigma_acc. Changing an initial value in the struct
  // therefore also changes what stored records lacking that member mean.
  return json::table(with_default<Number>("sigma_acc", v.sigma_acc),
                     with_default<Number>("sigma_gyro", v.sigma_gyro),
                     with_default<Number>("sigma_acc_bias", v.sigma_acc_bias),
                     with_default<Number>("sigma_gyro_bias", v.sigma_gyro_bias),
                     with_default<Number>("sigma_pos_h", v.sigma_pos_h),
                     with_default<Number>("sigma_pos_v", v.sigma_pos_v),
                     with_default<Number>("sigma_vel_h", v.sigma_vel_h),
                     with_default<Number>("sigma_vel_v", v.sigma_vel_v),
                     with_default<Number>("sigma_nhc_lat", v.sigma_nhc_lat),
                     with_default<Number>("sigma_nhc_vert", v.sigma_nhc_vert),
                     with_default<Number>("sigma_zupt", v.sigma_zupt),
                     with_default<Number>("nhc_lat_accel_gate", v.nhc_lat_accel_gate),
                     with_default<Number>("nhc_lat_inflate", v.nhc_lat_inflate),
                     with_default<Number>("gate_chi2", v.gate_chi2),
                     with_default<Number>("zupt_speed", v.zupt_speed),
                     with_default<Bool>("straight_recal", v.straight_recal),
                     with_default<Number>("straight_lat_gate", v.straight_lat_gate),
                     with_default<Number>("straight_speed", v.straight_speed),
                     with_default<Number>("straight_relax_s", v.straight_relax_s),
                     with_default<Number>("sigma_straight_yaw_deg", v.sigma_straight_yaw_deg),
                     with_default<Number>("sigma_straight_roll_deg", v.sigma_straight_roll_deg),
                     with_default<Bool>("roll_gyro_only", v.roll_gyro_only));
}

// The codecs named here take functions declared in the header and defined further down, which is
// why those functions sit outside the unnamed namespace. Required and Defaulted differ in how they
// treat null: a required noise figure that was written as null because it was not finite comes
// back as NaN. Eight members may be missing: the mode, gps_exact, gnss_vel_std, comp_kinematic,
// accel_gate, both filters and mono. Of the two gates, init_speed_gate must be present, while a
// missing accel_gate gives 0.1. A member added as required would make layouts saved without it
// unreadable.
template <class Self>
auto fusion_config_table(Self& v) {
  using json::Bool;
  using json::required;
  using json::with_default;
  using Input = json::Codec<read_input_ref, write_input_ref>;
  using FilterCodec = json::Codec<read_filter, write_filter>;
  using Mono = json::Codec<read_mono_config, write_mono_config>;
  using Required = json::NullAsNan<json::F64>;
  using Defaulted = json::NullAsDefault<json::F64>;
  // A non-finite lever coordinate is written as null; reading it back as NaN keeps the rest
  // of the layout readable.
  using LeverArm = json::Array<json::NullAsNan<json::F64>, 3>;
  // The stored defaults of the members that have one are the struct's own.
  return json::table(
      with_default<json::UnitEnum<FusionMode, kFusionModeNames>>("mode", v.mode),
      required<Input>("ax", v.ax), required<Input>("ay", v.ay), required<Input>("az", v.az),
      required<Input>("wx", v.wx), required<Input>("wy", v.wy), required<Input>("wz", v.wz),
      required<Input>("gps_lat", v.gps_lat), required<Input>("gps_lon", v.gps_lon),
      required<Input>("gps_alt", v.gps_alt), required<Input>("gps_speed", v.gps_speed),
      required<Input>("gps_course", v.gps_course), required<LeverArm>("lever", v.lever),
      required<Required>("gyro_noise", v.gyro_noise),
      required<Required>("accel_noise", v.accel_noise),
      required<Required>("gyro_bias_std", v.gyro_bias_std),
      required<Required>("gyro_bias_tau", v.gyro_bias_tau),
      required<Required>("accel_bias_std", v.accel_bias_std),
      required<Required>("accel_bias_tau", v.accel_bias_tau),
      required<Required>("scale_std", v.scale_std), required<Required>("scale_tau", v.scale_tau),
      required<Required>("gnss_horiz_std", v.gnss_horiz_std),
      required<Required>("gnss_vert_std", v.gnss_vert_std),
      with_default<Bool>("gps_exact", v.gps_exact),
      with_default<Defaulted>("gnss_vel_std", v.gnss_vel_std),
      required<Required>("init_speed_gate", v.init_speed_gate),
      with_default<Bool>("comp_kinematic", v.comp_kinematic),
      with_default<Defaulted>("accel_gate", v.accel_gate),
      with_default<FilterCodec>("accel_filter", v.accel_filter),
      with_default<FilterCodec>("gyro_filter", v.gyro_filter), with_default<Mono>("mono", v.mono));
}

}  // namespace

void write_input_ref(json::Writer& w, const InputRef& v) {
  json::write_record(w, input_ref_table(v));
}

// The table is passed as a function instantiated for the mutable type, so that the reader can
// apply it to the object being filled.
Result<InputRef> read_input_ref(json::Reader& r) {
  return json::read_with<InputRef>(r, "struct InputRef", input_ref_table<InputRef>);
}

void write_mono_config(json::Writer& w, const MonoConfig& v) {
  json::write_record(w, mono_config_table(v));
}

Result<MonoConfig> read_mono_config(json::Reader& r) {
  return json::read_with<MonoConfig>(r, "struct MonoConfig", mono_config_table<MonoConfig>);
}

void write_fusion_config(json::Writer& w, const FusionConfig& v) {
  json::write_record(w, fusion_config_table(v));
}

Result<FusionConfig> read_fusion_config(json::Reader& r) {
  return json::read_with<FusionConfig>(r, "struct FusionConfig", fusion_config_table<FusionConfig>);
}

}  // namespace vexo
