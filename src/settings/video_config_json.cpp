/*
 * Turns a layout's video, video view and miniature settings into JSON objects and back. One
 * templated table per record pairs each member name with a codec and a field, and both directions
 * go through that same table, so they cannot drift apart. Writing hands json::write_record a table
 * over a const record; reading lets json::read_with build it over a mutable one. The video's table
 * splices in its settings and reaches its views through the public view functions defined further
 * down.
 */
#include "settings/video_config_json.h"

#include <tuple>

#include "json/json_record.h"
#include "settings/plot_settings_json.h"  // the rectangle, stored as a window's is

namespace vexo {
namespace {

// The spellings are what stands in saved layouts, so renaming one changes the stored form. The
// array size is fixed: a name too many fails to compile, while one too few leaves an empty name at
// the end.
constexpr std::array<std::string_view, 4> kDecodeQualityNames = {"Auto", "Max", "Balanced",
                                                                 "Smooth"};
constexpr std::array<std::string_view, 3> kLaneDetailNames = {"Auto", "Full", "Light"};
using DecodeQualityCodec = json::UnitEnum<DecodeQuality, kDecodeQualityNames>;
using LaneDetailCodec = json::UnitEnum<LaneDetail, kLaneDetailNames>;

// The settings are members of the video's own flat object: their table is spliced into the
// video's.
template <class Self>
auto video_settings_table(Self& v) {
  using json::Bool;
  using json::Optional;
  using json::with_default;
  // The four optional members keep "not set" apart from a stored false or zero; linked and
  // angle_locked are plain flags without that third state.
  return json::table(with_default<Bool>("linked", v.linked),
                     with_default<Optional<DecodeQualityCodec>>("quality", v.quality),
                     with_default<Optional<Bool>>("level", v.level),
                     with_default<Optional<json::F32>>("mount_deg", v.mount_deg),
                     with_default<Optional<LaneDetailCodec>>("lane_detail", v.lane_detail),
                     with_default<Bool>("angle_locked", v.angle_locked));
}

template <class Self>
auto video_config_table(Self& v) {
  using json::Bool;
  using json::Optional;
  using json::with_default;
  using Views = json::List<json::Codec<read_video_view_config, write_video_view_config>>;
  // Seven members of the video and six of its settings make one flat object of thirteen. They
  // share a single level, so a name added to either table must not occur in the other.
  return std::tuple_cat(
      json::table(json::required<json::Text>("path", v.path),
                  with_default<Bool>("spherical", v.spherical),
                  with_default<json::NullAsDefault<json::F64>>("offset_s", v.offset_s),
                  with_default<Optional<json::F64>>("epoch_utc", v.epoch_utc),
                  with_default<Bool>("open", v.open), with_default<Views>("views", v.views),
                  with_default<Optional<json::F64>>("duration_s", v.duration_s)),
      video_settings_table(v.settings));
}

template <class Self>
auto video_view_config_table(Self& v) {
  using Angle = json::NullAsDefault<json::F32>;
  return json::table(json::with_default<Angle>("yaw", v.yaw),
                     json::with_default<Angle>("pitch", v.pitch),
                     json::with_default<Angle>("fov", v.fov));
}

template <class Self>
auto minimap_config_table(Self& v) {
  using Rect = json::Codec<read_optional_stored_rect, write_optional_stored_rect>;
  return json::table(json::with_default<json::Bool>("open", v.open),
                     json::with_default<json::Bool>("transparent", v.transparent),
                     json::with_default<Rect>("rect", v.rect));
}

}  // namespace

void write_decode_quality(json::Writer& w, DecodeQuality v) {
  DecodeQualityCodec::write(w, v);
}

Result<DecodeQuality> read_decode_quality(json::Reader& r) {
  return json::read_value<DecodeQualityCodec>(r);
}

void write_lane_detail(json::Writer& w, LaneDetail v) {
  LaneDetailCodec::write(w, v);
}

Result<LaneDetail> read_lane_detail(json::Reader& r) {
  return json::read_value<LaneDetailCodec>(r);
}

void write_video_config(json::Writer& w, const VideoConfig& v) {
  json::write_record(w, video_config_table(v));
}

Result<VideoConfig> read_video_config(json::Reader& r) {
  // Naming the record type makes Self non-const, which reading needs in order to fill the fields.
  // The writer lets Self be deduced as const from its argument.
  return json::read_with<VideoConfig>(r, "struct VideoConfig", video_config_table<VideoConfig>);
}

Result<std::optional<VideoConfig>> read_optional_video_config(json::Reader& r) {
  // The record reader is passed as a template argument, so a video that is present obeys the same
  // rules as one read directly, the required path included.
  return json::read_optional<read_video_config>(r);
}

void write_video_view_config(json::Writer& w, const VideoViewConfig& v) {
  json::write_record(w, video_view_config_table(v));
}

Result<VideoViewConfig> read_video_view_config(json::Reader& r) {
  return json::read_with<VideoViewConfig>(r, "struct VideoViewConfig",
                                          video_view_config_table<VideoViewConfig>);
}

void write_minimap_config(json::Writer& w, const MinimapConfig& v) {
  json::write_record(w, minimap_config_table(v));
}

Result<MinimapConfig> read_minimap_config(json::Reader& r) {
  return json::read_with<MinimapConfig>(r, "struct MinimapConfig",
                                        minimap_config_table<MinimapConfig>);
}

}  // namespace vexo
