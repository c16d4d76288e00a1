/*
 * Writes camera recordings to disk and builds a session in memory, so that tests can set one clock
 * against the other.
 */
#include "session/video/camera_files_support.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "kelo-gpmf/gopro_file_builder.h"

namespace vexo::testing {

std::filesystem::path write_camera_log(const std::filesystem::path& dir, bool with_video) {
  const std::filesystem::path log = dir / "run.vbo";
  std::ofstream out(log, std::ios::binary);
  out << "File created on 12/05/2023\n[column names]\n"
         "time lat long velocity avitime avifileindex\n[avi]\nrun_\nmp4\n[data]\n";
  // The bound is inclusive, giving 11 rows. Row 3 reads 100003.00, speed 53, video time 5000; the
  // final 1 matches the number in run_0001.mp4.
  for (int i = 0; i <= static_cast<int>(kCameraLengthS); ++i)
    out << fmt::format("1000{:02}.00 +2700.00 -120.00 {} {} 1\n", i, 50 + i, 2000 + 1000 * i);
  if (with_video) {
    // Overwriting lets a test write the log twice into one directory; otherwise the second copy
    // would fail.
    std::filesystem::copy_file(VEXO_FIXTURES_DIR "/video_clips/h264.mp4", dir / "run_0001.mp4",
                               std::filesystem::copy_options::overwrite_existing);
  }
  return log;
}

std::filesystem::path write_clocked_gopro(const std::filesystem::path& dir) {
  std::ifstream in(VEXO_REALDATA_DIR "/gpmf/gopro2gpx_hero07.bin", std::ios::binary);
  const auto file = kelo::gpmf::test::gopro_file_of_track({std::istreambuf_iterator<char>(in), {}});
  const std::filesystem::path video = dir / "GH010007.MP4";
  // The temporary stream closes at the end of this statement, so the video is flushed before its
  // path is returned.
  std::ofstream(video, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return video;
}

Dataset clocked_session(double start_utc, int length_s, std::string source) {
  Dataset ds;
  ds.source = std::move(source);
  Channel speed;
  speed.name = "speed";
  // Inclusive as well: length_s + 1 samples, so the last one falls exactly at length_s.
  for (int i = 0; i <= length_s; ++i) {
    ds.time.push_back(i);
    speed.values.push_back(10.0 * i);
  }
  ds.channels.push_back(std::move(speed));
  ds.epoch_utc = start_utc;
  return ds;
}

}  // namespace vexo::testing
