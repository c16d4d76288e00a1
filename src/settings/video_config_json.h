#pragma once
// Stored forms of the video and miniature settings of a layout:
//   VideoConfig      path required; 12 more members with defaults (`linked` true)
//   VideoViewConfig  yaw (0.0), pitch (0.0), fov (100.0)
//   MinimapConfig    open (false), transparent (false), rect (null)

#include "base/result.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "settings/layout_config.h"

namespace vexo {

void write_video_config(json::Writer& w, const VideoConfig& v);
Result<VideoConfig> read_video_config(json::Reader& r);

void write_video_view_config(json::Writer& w, const VideoViewConfig& v);
Result<VideoViewConfig> read_video_view_config(json::Reader& r);

void write_minimap_config(json::Writer& w, const MinimapConfig& v);
Result<MinimapConfig> read_minimap_config(json::Reader& r);

}  // namespace vexo
