/*
 * Opens an MP4 file, has its boxes parsed and fills a VideoProbe from the first usable video
 * track, or returns the failure as a VideoOpenError. The first two video tracks are then tried as
 * one cube-map recording. A misfit there is not an error: the probe carries no layout and lists a
 * single track.
 */
#include "kelo-video/lib.h"

#include <fmt/format.h>

#include "kelo-gpmf/gopro.h"
#include "kelo-video/eac_layout.h"

namespace kelo::video {

namespace {

// A zero width rules a track out even under a video handler, so coded_width is nonzero in a
// successful probe. Height is not tested.
bool is_video_track(const kelo::mp4::Mp4Track& t) {
  return std::holds_alternative<kelo::mp4::HandlerVideo>(t.handler) && t.width != 0;
}

// The cube-map layout of a GoPro 360 file whose two first video tracks are `first` and
// `second`; absent whenever anything does not fit, so the file plays as a plain video.
std::optional<EacLayout> two_track_layout(const kelo::mp4::Mp4Track& first,
                                          const kelo::mp4::Mp4Track& second,
                                          const kelo::mp4::Mp4UserData& user_data) {
  // One EacLayout carries a single frame size, taken from the first track, so it can describe both
  // tracks only if their sizes agree.
  if (first.width != second.width || first.height != second.height) return std::nullopt;
  if (!user_data.gpmf) return std::nullopt;
  const kelo::gpmf::GoproDeviceInfo info = kelo::gpmf::read_gopro_device_metadata(
      kelo::mp4::Bytes{user_data.gpmf->data(), user_data.gpmf->size()});
  if (!info.projection) return std::nullopt;
  return eac_layout_for(first.width, first.height, info.projection->pmod[0],
                        info.projection->pmod[1]);
}

}  // namespace

std::string video_open_error_text(const VideoOpenError& e) {
  // std::visit needs an overload for each alternative, so a new error type in VideoOpenError stops
  // compiling here until it gets a text.
  struct Visitor {
    std::string operator()(const FfmpegFailed& v) const {
      return fmt::format("ffmpeg failed: {}", v.text);
    }
    std::string operator()(const NoVideoTrack& v) const {
      return fmt::format("no video track at index {}", v.index);
    }
    std::string operator()(const kelo::mp4::Mp4Error& v) const {
      return kelo::mp4::mp4_error_text(v);
    }
  };
  return std::visit(Visitor{}, e);
}

VideoTiming video_track_timing(const kelo::mp4::Mp4Track& track) {
  VideoTiming t;
  if (track.timescale != 0) {
    t.duration_s = static_cast<double>(track.duration) / track.timescale;
  }
  // 300 samples over a duration of 10010 at time scale 1000 give 10.01 s and about 29.97 frames a
  // second.
  if (t.duration_s > 0) t.frame_rate = static_cast<double>(track.samples.size()) / t.duration_s;
  return t;
}

std::variant<VideoProbe, VideoOpenError> probe_video_file(const std::filesystem::path& path) {
  VideoProbe probe;
  probe.path = path;
  auto opened = kelo::mp4::FileReader::open(path, 8192);
  if (auto* e = std::get_if<kelo::mp4::IoError>(&opened)) {
    return VideoOpenError{kelo::mp4::Mp4Error{kelo::mp4::err::Io{e->text}}};
  }
  // The reader travels into the probed record, which closes the file when it goes out of
  // scope at the end of this function.
  auto probed = kelo::mp4::probe_mp4_file(std::move(std::get<kelo::mp4::FileReader>(opened)));
  if (auto* e = std::get_if<kelo::mp4::Mp4Error>(&probed)) return VideoOpenError{*e};
  const kelo::mp4::Mp4Info& info = std::get<kelo::mp4::Mp4Info>(probed);

  // Holds positions in info.tracks, not a count among video tracks: audio, video, video gives {1,
  // 2}.
  std::vector<std::uint64_t> video;
  for (std::size_t i = 0; i < info.tracks.size(); ++i) {
    if (is_video_track(info.tracks[i])) video.push_back(i);
  }
  if (video.empty()) return VideoOpenError{NoVideoTrack{0}};

  const kelo::mp4::Mp4Track& first = info.tracks[video[0]];
  probe.coded_width = first.width;
  probe.coded_height = first.height;
  const VideoTiming timing = video_track_timing(first);
  probe.duration_s = timing.duration_s;
  probe.frame_rate = timing.frame_rate;

  if (video.size() >= 2) {
    probe.eac_layout = two_track_layout(first, info.tracks[video[1]], info.user_data);
  }
  // A layout exists only when two video tracks were found, so begin() + 2 stays in range. File
  // order is kept, which is what EacFace::track 0 and 1 refer to; a third video track is not
  // listed.
  probe.video_tracks.assign(video.begin(), video.begin() + (probe.eac_layout ? 2 : 1));
  return probe;
}

}  // namespace kelo::video
