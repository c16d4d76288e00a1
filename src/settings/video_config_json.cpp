#include "settings/video_config_json.h"

#include "json/json_record.h"
#include "settings/plot_settings_json.h"  // the rectangle, stored as a window's is

namespace vexo {
namespace {

constexpr std::array<std::string_view, 4> kDecodeQualityNames = {"Auto", "Max", "Balanced",
                                                                 "Smooth"};
constexpr std::array<std::string_view, 3> kLaneDetailNames = {"Auto", "Full", "Light"};

}  // namespace

void write_decode_quality(json::Writer& w, DecodeQuality v) {
  json::write_unit_enum(w, kDecodeQualityNames, v);
}

Result<DecodeQuality> read_decode_quality(json::Reader& r) {
  return json::read_unit_enum<DecodeQuality>(r, kDecodeQualityNames);
}

Result<std::optional<DecodeQuality>> read_optional_decode_quality(json::Reader& r) {
  return json::read_optional<read_decode_quality>(r);
}

void write_lane_detail(json::Writer& w, LaneDetail v) {
  json::write_unit_enum(w, kLaneDetailNames, v);
}

Result<LaneDetail> read_lane_detail(json::Reader& r) {
  return json::read_unit_enum<LaneDetail>(r, kLaneDetailNames);
}

Result<std::optional<LaneDetail>> read_optional_lane_detail(json::Reader& r) {
  return json::read_optional<read_lane_detail>(r);
}

void write_video_config(json::Writer& w, const VideoConfig& v) {
  w.begin_object();
  w.field_string("path", v.path);
  w.field_bool("spherical", v.spherical);
  w.field_f64("offset_s", v.offset_s);
  w.field_opt_f64("epoch_utc", v.epoch_utc);
  w.field_bool("open", v.open);
  w.key("views");
  json::write_list(w, v.views, write_video_view_config);
  w.field_opt_f64("duration_s", v.duration_s);
  w.field_bool("linked", v.linked);
  w.key("quality");
  json::write_optional(w, v.quality, write_decode_quality);
  w.key("level");
  json::write_optional(w, v.level, json::write_bool);
  w.field_opt_f32("mount_deg", v.mount_deg);
  w.key("lane_detail");
  json::write_optional(w, v.lane_detail, write_lane_detail);
  w.field_bool("angle_locked", v.angle_locked);
  w.end_object();
}

Result<VideoConfig> read_video_config(json::Reader& r) {
  VideoConfig v;
  const json::Member members[] = {
      json::required<json::read_text>("path", v.path),
      json::with_default<json::read_bool>("spherical", v.spherical),
      json::null_as_default<json::read_f64>("offset_s", v.offset_s),
      json::with_default<json::read_optional<json::read_f64>>("epoch_utc", v.epoch_utc),
      json::with_default<json::read_bool>("open", v.open),
      json::with_default<read_video_view_config_list>("views", v.views),
      json::with_default<json::read_optional<json::read_f64>>("duration_s", v.duration_s),
      json::with_default<json::read_bool>("linked", v.linked),
      json::with_default<read_optional_decode_quality>("quality", v.quality),
      json::with_default<json::read_optional<json::read_bool>>("level", v.level),
      json::with_default<json::read_optional<json::read_f32>>("mount_deg", v.mount_deg),
      json::with_default<read_optional_lane_detail>("lane_detail", v.lane_detail),
      json::with_default<json::read_bool>("angle_locked", v.angle_locked),
  };
  return json::value_or_error(json::read_record(r, "struct VideoConfig", members), std::move(v));
}

Result<std::optional<VideoConfig>> read_optional_video_config(json::Reader& r) {
  return json::read_optional<read_video_config>(r);
}

void write_video_view_config(json::Writer& w, const VideoViewConfig& v) {
  w.begin_object();
  w.field_f32("yaw", v.yaw);
  w.field_f32("pitch", v.pitch);
  w.field_f32("fov", v.fov);
  w.end_object();
}

Result<VideoViewConfig> read_video_view_config(json::Reader& r) {
  VideoViewConfig v;
  const json::Member members[] = {
      json::null_as_default<json::read_f32>("yaw", v.yaw),
      json::null_as_default<json::read_f32>("pitch", v.pitch),
      json::null_as_default<json::read_f32>("fov", v.fov),
  };
  return json::value_or_error(json::read_record(r, "struct VideoViewConfig", members),
                              std::move(v));
}

Result<std::vector<VideoViewConfig>> read_video_view_config_list(json::Reader& r) {
  return json::read_list<read_video_view_config>(r);
}

void write_minimap_config(json::Writer& w, const MinimapConfig& v) {
  w.begin_object();
  w.field_bool("open", v.open);
  w.field_bool("transparent", v.transparent);
  w.key("rect");
  write_optional_stored_rect(w, v.rect);
  w.end_object();
}

Result<MinimapConfig> read_minimap_config(json::Reader& r) {
  MinimapConfig v;
  const json::Member members[] = {
      json::with_default<json::read_bool>("open", v.open),
      json::with_default<json::read_bool>("transparent", v.transparent),
      json::with_default<read_optional_stored_rect>("rect", v.rect),
  };
  return json::value_or_error(json::read_record(r, "struct MinimapConfig", members), std::move(v));
}

}  // namespace vexo
