#pragma once
// Stored forms of the video and miniature settings of a layout:
//   VideoConfig      path required; 12 more members with defaults (`linked` true)
//   VideoViewConfig  yaw (0.0), pitch (0.0), fov (100.0)
//   MinimapConfig    open (false), transparent (false), rect (null)

#include <optional>
#include <vector>

#include "base/result.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "settings/layout_config.h"

namespace vexo {

// The enumerations, by variant name: "Auto", "Max", "Balanced", "Smooth" and "Auto",
// "Full", "Light".
void write_decode_quality(json::Writer& w, DecodeQuality v);
Result<DecodeQuality> read_decode_quality(json::Reader& r);
void write_lane_detail(json::Writer& w, LaneDetail v);
Result<LaneDetail> read_lane_detail(json::Reader& r);

void write_video_config(json::Writer& w, const VideoConfig& v);
Result<VideoConfig> read_video_config(json::Reader& r);
// The layout's `video`: null is no video.
Result<std::optional<VideoConfig>> read_optional_video_config(json::Reader& r);

void write_video_view_config(json::Writer& w, const VideoViewConfig& v);
Result<VideoViewConfig> read_video_view_config(json::Reader& r);

// A `rect` holding a null (a non-finite number when written) reads as no rectangle: the
// miniature then takes its default place rather than the layout being lost.
void write_minimap_config(json::Writer& w, const MinimapConfig& v);
Result<MinimapConfig> read_minimap_config(json::Reader& r);

}  // namespace vexo
