#include "recorder/mp4_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>

#include "base/atomic_file.h"
#include "base/child_process.h"
#include "i18n/i18n.h"
#include "recorder/mp4_boxes.h"

namespace vexo {

namespace {

std::filesystem::path partial_name(const std::filesystem::path& path) {
  auto name = path.filename();
  name += ".part";
  return path.parent_path() / name;
}

// Creates the temporary afresh. A name already there (a file left by a crash, or a link put
// in the way) is removed first, never opened: a link's target is never written.
Result<UniqueFd> create_partial(const std::filesystem::path& tmp) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return UniqueFd(fd);
    if (errno != EEXIST || attempt > 0) return Err(system_error_text(errno));
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return Err(system_error_text(errno));
  }
  return Err(system_error_text(EEXIST));
}

// Writes the whole span at `at`; 0 or the system's error. `done` counts what reached the
// file either way.
int write_at(int fd, std::span<const std::uint8_t> data, std::uint64_t at, std::uint64_t& done) {
  std::size_t put = 0;
  while (put < data.size()) {
    const ssize_t n =
        ::pwrite(fd, data.data() + put, data.size() - put, static_cast<off_t>(at + put));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    put += static_cast<std::size_t>(n);
    done += static_cast<std::uint64_t>(n);
  }
  return 0;
}

}  // namespace

struct Mp4Writer::State {
  std::filesystem::path target;
  std::filesystem::path tmp;
  UniqueFd fd;
  std::uint32_t movie_timescale = 1000;
  std::vector<std::uint8_t> buffer;  // reserved once at the buffer's size
  std::size_t buffer_capacity = 0;
  std::uint64_t on_disk = 0;  // bytes that reached the file, from its start
  std::uint64_t mdat_start = 0;
  std::optional<Mp4VideoTrack> track;
  std::vector<Mp4SampleEntry> samples;
  std::uint64_t next_start = 0;  // in track ticks: where the next sample begins
  bool write_failed = false;
  int write_error = 0;  // the first failed write's, given again to every later write
  bool closed = false;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (closed) return;
    if (samples.empty()) {
      discard();
    } else {
      (void)complete();
    }
  }

  std::uint64_t position() const { return on_disk + buffer.size(); }

  Result<void> fail(int err) {
    write_failed = true;
    write_error = err;
    buffer.clear();
    return Err(system_error_text(err));
  }

  Result<void> flush() {
    if (buffer.empty()) return Ok();
    const int err = write_at(fd.get(), buffer, on_disk, on_disk);
    if (err != 0) return fail(err);
    buffer.clear();
    return Ok();
  }

  Result<void> append(std::span<const std::uint8_t> data) {
    if (write_failed) return Err(system_error_text(write_error));
    if (data.size() <= buffer_capacity - buffer.size()) {
      buffer.insert(buffer.end(), data.begin(), data.end());
      return Ok();
    }
    if (auto r = flush(); !r) return r;
    if (data.size() < buffer_capacity) {
      buffer.insert(buffer.end(), data.begin(), data.end());
      return Ok();
    }
    const int err = write_at(fd.get(), data, on_disk, on_disk);
    if (err != 0) return fail(err);
    return Ok();
  }

  void discard() {
    closed = true;
    fd.reset();
    ::unlink(tmp.c_str());
  }

  // Writes the movie header after the samples that reached the file whole and renames the
  // file over the target; on failure nothing is left but the target as it was.
  Result<void> complete() {
    if (closed) return Err(translate("fichier déjà fermé", "file already closed"));
    if (!write_failed) (void)flush();
    if (write_failed) {
      // Only the samples whose bytes all reached the file; the rest are cut off.
      while (!samples.empty() && samples.back().offset + samples.back().size > on_disk) {
        samples.pop_back();
      }
    }
    if (samples.empty()) {
      discard();
      return Err(translate("aucun échantillon écrit", "no sample written"));
    }
    // Cuts whatever a failed write left after the last whole sample.
    const std::uint64_t media_end = samples.back().offset + samples.back().size;
    const auto moov = build_moov(movie_timescale, *track, samples);
    const auto mdat = build_mdat_header(media_end - mdat_start - 16);
    int err = 0;
    std::uint64_t put = 0;
    if (::ftruncate(fd.get(), static_cast<off_t>(media_end)) != 0) err = errno;
    if (err == 0) err = write_at(fd.get(), moov, media_end, put);
    if (err == 0) err = write_at(fd.get(), mdat, mdat_start, put);
    if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
    if (err == 0 && ::close(fd.release()) != 0) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
      discard();
      return Err(system_error_text(err));
    }
    closed = true;
    return Ok();
  }
};

Mp4Writer::Mp4Writer(std::unique_ptr<State> state) : state_(std::move(state)) {}
Mp4Writer::Mp4Writer(Mp4Writer&&) noexcept = default;
Mp4Writer& Mp4Writer::operator=(Mp4Writer&&) noexcept = default;
Mp4Writer::~Mp4Writer() = default;

Result<Mp4Writer> Mp4Writer::start(const std::filesystem::path& path, const Mp4FileType& type,
                                   std::uint32_t movie_timescale, std::size_t buffer_bytes) {
  if (path.empty() || !path.has_filename()) return Err(system_error_text(ENOENT));
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return Err(system_error_text(EISDIR));
  }
  if (movie_timescale == 0) return Err(translate("échelle de temps nulle", "zero timescale"));
  auto state = std::make_unique<State>();
  state->target = path;
  state->tmp = partial_name(path);
  state->movie_timescale = movie_timescale;
  state->buffer_capacity = buffer_bytes;
  state->buffer.reserve(buffer_bytes);
  auto fd = create_partial(state->tmp);
  if (!fd) {
    state->closed = true;  // nothing of ours to remove
    return std::move(fd).take_error();
  }
  state->fd = std::move(*fd);
  const auto ftyp = build_ftyp(type);
  state->mdat_start = ftyp.size();
  if (auto r = state->append(ftyp); !r) return std::move(r).take_error();
  if (auto r = state->append(build_mdat_header(0)); !r) return std::move(r).take_error();
  return Mp4Writer(std::move(state));
}

Result<std::uint32_t> Mp4Writer::add_track(const Mp4VideoTrack& track) {
  if (!state_ || state_->closed) return Err(translate("fichier déjà fermé", "file already closed"));
  if (state_->track) return Err(translate("une seule piste possible", "only one track allowed"));
  if (auto r = check_track(track); !r) return std::move(r).take_error();
  state_->track = track;
  return 1u;
}

Result<void> Mp4Writer::write_sample(std::uint32_t track, const Mp4Sample& sample) {
  if (!state_ || state_->closed) return Err(translate("fichier déjà fermé", "file already closed"));
  if (track != 1 || !state_->track) return Err(translate("piste inconnue", "unknown track"));
  auto& s = *state_;
  if (sample.data.empty() || sample.data.size() > std::numeric_limits<std::uint32_t>::max()) {
    return Err(translate("taille d'échantillon invalide", "invalid sample size"));
  }
  // A sample may start later than the last one ends (frames that gave none): the last one
  // lasts until it. Never earlier, and the first at 0, since no edit shifts the track.
  if (sample.start < s.next_start || (s.samples.empty() && sample.start > 0) ||
      sample.start - s.next_start > std::numeric_limits<std::uint32_t>::max() -
                                        (s.samples.empty() ? 0 : s.samples.back().duration)) {
    return Err(translate("début d'échantillon inattendu", "unexpected sample start"));
  }
  if (sample.start > s.next_start) {
    s.samples.back().duration += static_cast<std::uint32_t>(sample.start - s.next_start);
  }
  const std::uint64_t offset = s.position();
  if (auto r = s.append(sample.data); !r) return r;
  s.samples.push_back(Mp4SampleEntry{.offset = offset,
                                     .size = static_cast<std::uint32_t>(sample.data.size()),
                                     .duration = sample.duration,
                                     .composition_offset = sample.composition_offset,
                                     .sync = sample.sync});
  s.next_start = sample.start + sample.duration;
  return Ok();
}

void Mp4Writer::extend_last_sample(std::uint32_t ticks) {
  if (!state_ || state_->closed || state_->samples.empty()) return;
  auto& last = state_->samples.back().duration;
  const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - last;
  const std::uint32_t added = ticks < room ? ticks : room;
  last += added;
  state_->next_start += added;
}

std::uint64_t Mp4Writer::samples_written() const {
  return state_ ? state_->samples.size() : 0;
}

Result<void> Mp4Writer::finish() {
  if (!state_) return Err(translate("fichier déjà fermé", "file already closed"));
  return state_->complete();
}

}  // namespace vexo
