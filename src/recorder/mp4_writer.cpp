#include "recorder/mp4_writer.h"

namespace vexo {

struct Mp4Writer::State {};

Mp4Writer::Mp4Writer(std::unique_ptr<State> state) : state_(std::move(state)) {}
Mp4Writer::Mp4Writer(Mp4Writer&&) noexcept = default;
Mp4Writer& Mp4Writer::operator=(Mp4Writer&&) noexcept = default;
Mp4Writer::~Mp4Writer() = default;

Result<Mp4Writer> Mp4Writer::start(const std::filesystem::path& path, const Mp4FileType& type,
                                   std::uint32_t movie_timescale, std::size_t buffer_bytes) {
  return Err("MP4");
}
Result<std::uint32_t> Mp4Writer::add_track(const Mp4VideoTrack& track) { return Err("MP4"); }
Result<void> Mp4Writer::write_sample(std::uint32_t track, const Mp4Sample& sample) {
  return Err("MP4");
}
void Mp4Writer::extend_last_sample(std::uint32_t ticks) {}
std::uint64_t Mp4Writer::samples_written() const { return 0; }
Result<void> Mp4Writer::finish() { return Err("MP4"); }

}  // namespace vexo
